// Fixtures of the shell tests: the window tests' repos, stores, dialogs and
// clock, with a delegate built on them.
#pragma once

#include "model/repo_lists.h"
#include "shell/app_delegate.h"
#include "window_fixtures.h"

#include <memory>

namespace agendo::ui::test {

class ShellFixture : public WindowFixture {
public:
    ~ShellFixture() { closeDelegate(); }

    int panelsShown() const { return panelsShown_; }

    // A fresh delegate (the last one gone first), launched with `args` after the program name.
    AppDelegate& launch(const QStringList& args = {}, std::optional<QString> windowVariable = std::nullopt)
    {
        closeDelegate();
        LaunchFlags flags{QStringList{QStringLiteral("agendo-scoutry")} + args};
        delegate_ = std::make_unique<AppDelegate>(ShellContext{defaults(), settings(), lists_, asking(), clock(), flags,
                                                               windowVariable, [this] {
                                                                   ++panelsShown_;
                                                                   return chosenFolder_;
                                                               }});
        delegate_->finishLaunching();
        return *delegate_;
    }
    AppDelegate& delegate() { return *delegate_; }
    void chooseInPanel(std::optional<QString> folder) { chosenFolder_ = std::move(folder); }

    // The delegate and its windows are gone, deferred deletions included.
    void closeDelegate()
    {
        delegate_.reset();
        flushDeletions();
    }

private:
    RepoLists lists_{defaults()};
    std::optional<QString> chosenFolder_;
    int panelsShown_ = 0;
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace agendo::ui::test
