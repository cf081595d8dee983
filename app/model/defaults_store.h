// The user-defaults store: the application's preferences and lists as one
// JSON object in a file of the data folder. Values keep their JSON type, so a
// boolean reads back as a boolean, an integer as an integer and a list as a
// list. Every change rewrites the whole file atomically, unless the file is still
// the one last read or written and holds the same text: the session is stored at
// every quit and deactivation, mostly unchanged, and each write waits for the
// disk. Main thread only.
#pragma once

#include "model/disk_file.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace agendo::ui {

class DefaultsStore : public QObject {
    Q_OBJECT
public:
    // Reads `filePath`. A file that is not a JSON object is renamed aside with
    // the suffix ".damaged" (then ".damaged-2", ...), never overwritten, and
    // the store starts empty; loadProblem() then says what happened. An absent
    // file is an empty store and is not created until the first change.
    explicit DefaultsStore(QString filePath, QObject* parent = nullptr);

    // The process's store, "defaults.json" in AppPaths::support(); created on first use.
    static DefaultsStore& standard();

    // Empty when the file was read or absent; else a message for the user.
    const QString& loadProblem() const { return loadProblem_; }

    // A stored value is answered only when it converts exactly to the asked
    // type; a value of another type counts as absent.
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<int> intValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QStringList> stringListValue(const QString& key) const;
    // The raw value for structured entries, or null when absent.
    const nlohmann::json* jsonValue(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInt(const QString& key, int value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setJson(const QString& key, nlohmann::json value);

signals:
    // A change could not be written; the value still applies until the process ends.
    void writeFailed(const QString& message);

private:
    void load();
    void keepDamagedFile(const QString& reason);
    void write();

    QString filePath_;
    QString loadProblem_;
    nlohmann::json values_ = nlohmann::json::object();
    // Which file was last read or written, as it was then, and its text.
    std::optional<FileStamp> fileStamp_;
    std::string fileText_;
};

}  // namespace agendo::ui
