// Fixture of the tests of the workspace's repo operations (moves, creation,
// attachments, the plans migration): the workspace over the fixture repo with
// its watcher stopped, so that only the operations' own refreshes run, and
// the confirmations it flashes recorded.
#pragma once

#include "model/document.h"
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {

class OperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        workspace = fixture.openUnwatched();
        flashes = std::make_unique<QSignalSpy>(workspace.get(), &Workspace::flash);
    }

    QStringList flashed() const
    {
        QStringList messages;
        for (const QList<QVariant>& call : *flashes) messages.append(call[0].toString());
        return messages;
    }
    QString lastFlash() const { return flashes->isEmpty() ? QString() : flashes->last()[0].toString(); }

    bool exists(const std::string& rel) const { return std::filesystem::exists(fixture.repoFolder().path() / rel); }
    std::string read(const std::string& rel) const { return agendo::test::slurp(fixture.repoFolder().path() / rel); }

    // Files put into the repo after opening become known.
    void rescan() { ASSERT_TRUE(refreshAndWait(*workspace)); }

    // Waits until the refreshes the operation asked for are applied.
    bool settled() { return waitForRefreshes(*workspace); }

    // A tab on `path` whose text is edited and not saved.
    Document& openEdited(const QString& path, const QString& appended)
    {
        Document* document = workspace->open(path, true);
        EXPECT_NE(document, nullptr) << path.toStdString();
        document->setText(document->text() + appended);
        return *document;
    }

    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<QSignalSpy> flashes;
};

}  // namespace agendo::ui::test
