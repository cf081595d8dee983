// The user's style sheet for the preview, kept in memory so that a render
// reads no file. The file is read on a pool thread when its path is set and
// again when it or its folder changes (an editor that saves by renaming
// replaces the file); a file whose modification time and size are those of
// the last read is not read again.
#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <optional>

namespace agendo::ui {

class CustomCss : public QObject {
    Q_OBJECT

public:
    explicit CustomCss(QObject* parent = nullptr);

    // The path as the user typed it; "" for none.
    void setPath(const QString& path);
    // The file's text; "" while there is none, it is unreadable or not yet read.
    const QString& text() const { return text_; }

    // The path with a leading "~" made the home folder.
    static QString expanded(const QString& path);

    // What a read saw of the file; a missing file has no time.
    struct Stamp {
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };

signals:
    void changed();

private:
    void load();
    void loaded(quint64 generation, const Stamp& stamp, const QString& text);
    void watch();

    QString path_;
    QString text_;
    // What the last read saw; none before the first read of this path.
    std::optional<Stamp> stamp_;
    quint64 generation_ = 0;
    QFileSystemWatcher watcher_;
};

}  // namespace agendo::ui
