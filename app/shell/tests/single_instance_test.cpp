#include "model_fixtures.h"
#include "shell/single_instance.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace agendo::ui::test {
namespace {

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
    ASSERT_TRUE(received.wait(10'000));
    EXPECT_TRUE(later.get());
    EXPECT_EQ(received.at(0).at(0).toStringList(), (QStringList{"/a", "/b c"}));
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
