/*
 * Keeps a style sheet's text in step with its file. setPath and the watcher's signals lead to
 * load, which hands copies of the path and stamp to a pool job, so the job itself touches no
 * member. Its result is posted to the main thread, where loaded stores it, renews the watches and
 * emits changed if the text differs.
 */
#include "preview/custom_css.h"

#include "bridge/main_thread.h"
#include "model/disk_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace agendo::ui {

QString CustomCss::expanded(const QString& path)
{
    if (!path.startsWith(u'~')) return path;
    return QDir::homePath() + path.mid(1);
}

CustomCss::CustomCss(QObject* parent) : QObject(parent)
{
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &CustomCss::load);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &CustomCss::load);
}

void CustomCss::setPath(const QString& path)
{
    path_ = expanded(path);
    stamp_ = {};
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    load();
}

void CustomCss::load()
{
    // Each load outdates those before it: if two start in a row as 1 and 2, the counter stands at
    // 2 and loaded drops the result of 1, whichever job ends last.
    const quint64 generation = ++generation_;
    if (path_.isEmpty()) return loaded(generation, {}, {});
    QThreadPool::globalInstance()->start([self = QPointer<CustomCss>(this), path = path_, last = stamp_, generation] {
        const QFileInfo info(path);
        const Stamp stamp = info.isFile() ? Stamp{info.lastModified(), info.size()} : Stamp{};
        std::optional<QString> text;
        // Without a stamp the path was just set, so even a missing file goes through here and its
        // empty text replaces the previous file's.
        if (!last || stamp != *last) {
            const std::optional<DiskText> disk = readDiskText(QFile::encodeName(path).toStdString());
            text = disk ? disk->text : QString();
        }
        postToMainThread(self, [generation, stamp, text = std::move(text)](CustomCss& css) {
            if (text) css.loaded(generation, stamp, *text);
        });
    });
}

void CustomCss::loaded(quint64 generation, const Stamp& stamp, const QString& text)
{
    if (generation != generation_) return;
    stamp_ = stamp;
    watch();
    if (text == text_) return;
    text_ = text;
    emit changed();
}

void CustomCss::watch()
{
    if (path_.isEmpty()) return;
    // A file replaced by a rename drops out of the watch; its folder tells when it comes back.
    if (watcher_.files().isEmpty() && QFileInfo::exists(path_)) watcher_.addPath(path_);
    const QString folder = QFileInfo(path_).absolutePath();
    if (watcher_.directories().isEmpty() && QFileInfo::exists(folder)) watcher_.addPath(folder);
}

}  // namespace agendo::ui
