/*
 * Blocks a test on a condition by running nested event loops, testing it again after each
 * refreshed() until it holds or the limit passes. The public waits differ in the condition they
 * hand over: one request answered, all of them answered, or a marker folder seen and then gone.
 */
#include "testing/refresh_waits.h"

#include "model/workspace.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace agendo::ui {
namespace {

bool waitUntilRefreshed(Workspace& workspace, const std::function<bool()>& done, int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QObject::connect(&workspace, &Workspace::refreshed, &loop, &QEventLoop::quit);
        // Ends the loop when no refresh comes; each round gets only the time the earlier ones
        // left.
        QTimer::singleShot(deadline.remainingTime(), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace

bool waitForRefresh(Workspace& workspace, quint64 request, int limitMs)
{
    return waitUntilRefreshed(workspace, [&] { return workspace.hasRefreshed(request); }, limitMs);
}

bool refreshAndWait(Workspace& workspace, int limitMs)
{
    return waitForRefresh(workspace, workspace.refresh(), limitMs);
}

bool waitForRefreshes(Workspace& workspace, int limitMs)
{
    return waitUntilRefreshed(workspace, [&] { return workspace.isRefreshed(); }, limitMs);
}

bool waitForWatcher(Workspace& workspace, int limitMs)
{
    static const QString marker = QStringLiteral("watcher-marker");
    const std::filesystem::path path = workspace.absolutePath(marker);
    const auto shown = [&] { return workspace.isRefreshed() && workspace.folder(marker) != nullptr; };
    const auto gone = [&] { return workspace.isRefreshed() && workspace.folder(marker) == nullptr; };
    std::filesystem::create_directory(path);
    const bool arrived = waitUntilRefreshed(workspace, shown, limitMs);
    // Removed even when it never showed up, so the repo doesn't keep it. The second wait starts a
    // limit of its own, so the whole call may take twice limitMs.
    std::filesystem::remove(path);
    return arrived && waitUntilRefreshed(workspace, gone, limitMs);
}

}  // namespace agendo::ui
