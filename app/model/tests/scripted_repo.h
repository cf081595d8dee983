// A repo in a temporary folder and what a workspace over it is opened with, for
// tests: the test environment, settings over a defaults file of their own, the
// dialogs scripted and a clock that moves only when told.
#pragma once

#include "model/app_settings.h"
#include "model_fixtures.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"

#include <memory>

namespace agendo::ui::test {

struct ScriptedRepo {
    TestEnvironment environment_;
    TempFolder repo_;
    DefaultsFile defaults_;
    std::unique_ptr<DefaultsStore> store_ = defaults_.open();
    AppSettings settings_{*store_};
    ScriptedDialogs dialogs;
    ManualClock clock_;
};

}  // namespace agendo::ui::test
