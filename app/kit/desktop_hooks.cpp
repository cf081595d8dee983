/*
 * Holds the process-wide set of desktop calls and the rules for what may be handed out. For files
 * the rule is applied inside the default hook, so a replacement is called without it; for web
 * addresses openWebAddress applies it before calling the hook.
 */
#include "kit/desktop_hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace agendo::ui {
namespace {

// Opens each parent folder once, in order of first appearance: /a/x, /a/y and /b/z open /a, then
// /b.
void openFolders(const QStringList& paths)
{
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder)) folders.append(folder);
    }
    for (const QString& folder : folders) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Asked without waiting: a file manager that is slow to start must not hold the window.
void revealInFileManager(const QStringList& paths)
{
    QStringList uris;
    for (const QString& path : paths) uris.append(QUrl::fromLocalFile(path).toString());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolders(paths);
        return;
    }
    // The watcher belongs to the application until the reply comes, then deletes itself. The
    // lambda copies the paths because the caller's list may be gone by then.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [paths](QDBusPendingCallWatcher* done) {
        if (done->isError()) openFolders(paths);
        done->deleteLater();
    });
}

bool openWithDefaultApplication(const QString& path)
{
    if (!mayOpenWithDefaultApplication(path)) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

DesktopHooks defaults()
{
    return {[] { QApplication::beep(); }, revealInFileManager, openWithDefaultApplication,
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
            [](const QUrl& url) { QDesktopServices::openUrl(url); }};
}

}  // namespace

DesktopHooks& desktopHooks()
{
    static DesktopHooks hooks = defaults();
    return hooks;
}

void resetDesktopHooks()
{
    // Assigns into the same object, so references from desktopHooks() stay valid.
    desktopHooks() = defaults();
}

bool mayOpenWithDefaultApplication(const QString& path)
{
    // QFileInfo follows symbolic links: a link to a program is a program.
    const QFileInfo file(path);
    if (!file.exists()) return false;
    // Comes before the executable check, since a folder's execute permission only means it can be
    // entered.
    if (file.isDir()) return true;
    if (file.suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0) return false;
    // The first check sees the link's own name, this one its target's: "notes.txt" linking to
    // "tool.desktop" passes the first and is refused here.
    if (QFileInfo(file.canonicalFilePath()).suffix().compare(QStringLiteral("desktop"), Qt::CaseInsensitive) == 0)
        return false;
    return !file.isExecutable();
}

bool mayLeaveApplication(const QUrl& url)
{
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https") return !url.host().isEmpty();
    // A mailto address has no host; its recipient is the path, so a bare "mailto:" is refused.
    return scheme == u"mailto" && !url.path().isEmpty();
}

bool openWebAddress(const QUrl& url)
{
    if (!mayLeaveApplication(url)) return false;
    desktopHooks().openInBrowser(url);
    return true;
}

}  // namespace agendo::ui
