#include "model/document.h"
#include "shell/single_instance.h"
#include "shell_fixtures.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace agendo::ui::test {
namespace {

// How long a wait for what must come gives it: a busy machine may be slow to deliver it, and one
// this late is hung.
constexpr int eventLimitMs = 60'000;

// A socket file whose process has gone: bound, never listened on, closed.
void leaveStaleSocket(const std::filesystem::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(SingleInstance, ALaterLaunchHandsItsPathsToTheRunningOne)
{
    TempFolder folder;
    const QString socket = qPath(folder.path() / "app.sock");
    SingleInstance running(socket);
    ASSERT_FALSE(running.forwardOrServe({}));
    ASSERT_TRUE(running.isServing());

    QSignalSpy received(&running, &SingleInstance::pathsReceived);
    // The later launch blocks on its answer, so it runs beside this event loop.
    std::future<bool> later =
        std::async(std::launch::async, [socket] { return SingleInstance(socket).forwardOrServe({"/a", "/b c"}); });
    ASSERT_TRUE(received.wait(eventLimitMs));
    EXPECT_TRUE(later.get());
    EXPECT_EQ(received.at(0).at(0).toStringList(), (QStringList{"/a", "/b c"}));
}

// Opening a handed-over file saves the tab it leaves, and that save asks whether to keep the
// edits over a file changed on disk. Meanwhile the later launch, answered, ends and its
// connection is deleted; answering the question must not take the process down with it.
TEST(SingleInstance, AQuestionAskedWhileAHandedOverFileOpensOutlivesTheLaterLaunchsConnection)
{
    ShellFixture shell;
    TestRepo repo;
    repo.folder.put("notes/other.md", "# Other\n");
    TempFolder folder;
    const QString socket = qPath(folder.path() / "app.sock");
    SingleInstance running(socket);
    ASSERT_FALSE(running.forwardOrServe({}));
    AppDelegate& delegate = shell.launch({repo.file("notes/idea.md")});
    QObject::connect(&running, &SingleInstance::pathsReceived, &delegate, &AppDelegate::openPaths);
    WorkspaceWindowController* window = delegate.controllers().first();
    window->selectedDocument()->setText("# Mine\n");
    repo.folder.put("notes/idea.md", "# Theirs\n");

    bool connectionWentDuringTheQuestion = false;
    bool connectionsSignalOver = false;
    shell.dialogs().whileAsking([&] {
        EXPECT_TRUE(connectionsSignalOver) << "the question's loop runs inside the signal of a connection it may delete";
        QPointer<QLocalSocket> connection = running.findChild<QLocalSocket*>();
        if (connection) {
            QEventLoop questionLoop;
            QObject::connect(connection, &QObject::destroyed, &questionLoop, &QEventLoop::quit);
            QTimer::singleShot(eventLimitMs, &questionLoop, &QEventLoop::quit);
            questionLoop.exec();
        }
        connectionWentDuringTheQuestion = !connection;
    });
    shell.dialogs().answerAlert(0);  // Keep Mine
    QSignalSpy received(&running, &SingleInstance::pathsReceived);
    // The later launch writes once its connection is taken, so that the paths arrive in that
    // connection's own signal, as they do when the running process is busy.
    std::promise<void> taken;
    QLocalServer* server = running.findChild<QLocalServer*>();
    QObject::connect(server, &QLocalServer::newConnection, server, [&] {
        // Connected after the running process's own handler, so called once that has returned.
        QLocalSocket* connection = server->findChild<QLocalSocket*>();
        QObject::connect(connection, &QLocalSocket::readyRead, connection, [&] { connectionsSignalOver = true; });
        taken.set_value();
    });
    std::future<bool> later = std::async(std::launch::async, [socket, path = repo.file("notes/other.md"),
                                                              whenTaken = taken.get_future()] {
        QLocalSocket launch;
        launch.connectToServer(socket);
        if (!launch.waitForConnected(eventLimitMs)) return false;
        whenTaken.wait();
        launch.write(QJsonDocument(QJsonArray{path}).toJson(QJsonDocument::Compact) + '\n');
        if (!launch.waitForBytesWritten(eventLimitMs)) return false;
        while (!launch.canReadLine()) {
            if (!launch.waitForReadyRead(eventLimitMs)) return false;
        }
        return launch.readLine() == "ok\n";
    });
    // The paths come once the question's own wait is over.
    ASSERT_TRUE(received.wait(2 * eventLimitMs));
    EXPECT_TRUE(later.get());
    EXPECT_TRUE(connectionWentDuringTheQuestion);
    ASSERT_EQ(shell.dialogs().shownAlerts().size(), 1);
    EXPECT_TRUE(shell.dialogs().shownAlerts()[0].message.endsWith("changed on disk"));
    EXPECT_EQ(window->selectedDocument()->path(), "notes/other.md");
    EXPECT_EQ(agendo::test::slurp(repo.folder.path() / "notes/idea.md"), "# Mine\n");
}

TEST(SingleInstance, AStaleSocketIsTakenOverAndAnythingElseOfThatNameIsLeftAlone)
{
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "app.sock";
    leaveStaleSocket(path);
    SingleInstance next(qPath(path));
    EXPECT_FALSE(next.forwardOrServe({"/a"}));
    EXPECT_TRUE(next.isServing());

    TempFolder other;
    other.put("app.sock", "not a socket");
    SingleInstance alone(qPath(other.path() / "app.sock"));
    EXPECT_FALSE(alone.forwardOrServe({"/a"}));
    EXPECT_FALSE(alone.isServing()) << "it runs on its own";
    EXPECT_EQ(agendo::test::slurp(other.path() / "app.sock"), "not a socket");
}

}  // namespace
}  // namespace agendo::ui::test
