// Fixtures of the assistant tests: a copy of the demo repo, the application's
// seams scripted, the mock service with a chosen script, a workspace over the
// repo and its assistant model; events fed as the workspace's handle sends them.
#pragma once

#include "agendo_core_wrappers.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "scripted_repo.h"
#include "testing/refresh_waits.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace agendo::ui::test {

using agendo::test::ScopedEnv;

inline const QString featurePath = QStringLiteral(".plans/features/FEAT-quiet-lynx-8RT3.md");

inline std::string fixtureScript(const char* name)
{
    return std::string(ASSISTANT_FIXTURES) + "/" + name;
}

class AssistantFixture : public testing::Test, protected ScriptedRepo {
protected:
    AssistantFixture()
    {
        std::filesystem::copy(std::filesystem::path(AGENDO_DEMO_REPO), repo_.path(),
                              std::filesystem::copy_options::recursive);
        settings_.setAutoAssignIDs(false);
    }
    ~AssistantFixture() override
    {
        // The key is read on a worker, which reads the environment the scopes below restore.
        QThreadPool::globalInstance()->waitForDone();
    }

    // The workspace over the repo with its first refresh applied, and its model.
    AssistantModel& open(const char* script = "complete_with_review.json")
    {
        mock_.emplace("AGENDO_SCOUTRY_AI_MOCK", fixtureScript(script));
        workspace = Workspace::open(qPath(repo_.path()), {settings_, dialogs, clock_});
        EXPECT_TRUE(waitForRefreshes(*workspace));
        assistant = std::make_unique<AssistantModel>(*workspace, [this] { ++beeps; }, [this] { ++paneShows; });
        return *assistant;
    }

    // As the core's events reach the model: through the workspace's handle.
    void feed(const AssistantEvent& event) { emit workspace->assistantHandle().eventArrived(event); }
    void feed(decltype(AssistantEvent::value) value) { feed(AssistantEvent{std::move(value)}); }

    // Runs the event loop until the model's run has finished.
    void waitUntilIdle()
    {
        QSignalSpy running(assistant.get(), &AssistantModel::isRunningChanged);
        while (assistant->isRunning()) ASSERT_TRUE(running.wait(10'000)) << "the run never finished";
    }

    std::filesystem::path file(const QString& rel) const { return repo_.path() / rel.toStdString(); }
    std::string read(const QString& rel) const { return agendo::test::slurp(file(rel)); }

    std::optional<ScopedEnv> mock_;
    int beeps = 0;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<AssistantModel> assistant;
    // How often the model asked its window to open the assistant pane.
    int paneShows = 0;
};

}  // namespace agendo::ui::test
