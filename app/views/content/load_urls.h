// The files carried by a drop or a paste: the file URLs of the data, or,
// for files copied in a GNOME-style file manager, those of its
// "x-special/gnome-copied-files" list. The data is read at once (a drop's
// data dies with the event); the completion runs once, later, on the main
// thread, also with an empty list, unless `context` is gone by then.
#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QMimeData;

namespace agendo::ui {

// Whether the data carries any local file.
bool carriesFiles(const QMimeData& data);
QList<QUrl> fileURLs(const QMimeData& data);
void loadURLs(const QMimeData& data, QObject* context, std::function<void(const QList<QUrl>&)> completion);

// Local paths of the URLs.
QStringList localPaths(const QList<QUrl>& urls);

}  // namespace agendo::ui
