// The isolated environment of a UI-test launch, prepared before any core call
// and before the application object exists, so the core reads the changed
// environment.
#pragma once

#include "shell/launch_flags.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace agendo::ui {

class DefaultsStore;

// A private folder for a UI test's configuration: `preferred` when it can be made
// or already is a folder of this user that no one else can enter (not a link);
// otherwise a fresh private folder beside it with a random suffix. Nothing when
// neither can be made. The preferred name is predictable, so anyone could
// create it first in a shared temporary folder: a folder not ours is never used.
std::optional<std::filesystem::path> privateConfigFolder(const std::filesystem::path& preferred);

// With "--ui-test": AGENDO_SCOUTRY_CONFIG_DIR, when unset or empty, becomes a
// private folder named after the process in the temporary folder;
// AGENDO_SCOUTRY_KEYRING becomes "off"; unless "--keep-defaults", the
// assistant's composer height is dropped from `defaults`. Without "--ui-test"
// nothing changes. Answers a message for the user when no private configuration
// folder could be made (the launch must not go on then).
std::optional<QString> prepareUiTestEnvironment(const LaunchFlags& flags, DefaultsStore& defaults);

}  // namespace agendo::ui
