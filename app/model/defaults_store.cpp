/*
 * Keeps the preferences as one JSON object in memory, loaded at construction and written out whole
 * when a value is set. The typed getters look up a key and leave it to a converter to accept the
 * value; the setters all go through setJson, which changes memory first and then the file. The
 * stamp and text of the file as last read or written let write() skip a save that would change
 * nothing. Failures to read, parse or save are turned into messages for the user instead of
 * exceptions.
 */
#include "model/defaults_store.h"

#include <scrivlet/atomic_file.h>
#include "model/app_paths.h"
#include "model/json_values.h"

#include <QFile>
#include <QtDebug>

#include <filesystem>

namespace agendo::ui {
namespace {

// Uses the encoding Qt applies to file names, so that the standard library reaches the same file
// as QFile.
std::filesystem::path nativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The first of "name.damaged", "name.damaged-2", ... that is free.
QString freeDamagedName(const QString& filePath)
{
    const QString base = filePath + QStringLiteral(".damaged");
    QString candidate = base;
    // Earlier damaged copies stay: with "defaults.json.damaged" and "defaults.json.damaged-2"
    // present, the next is "defaults.json.damaged-3".
    for (int n = 2; QFile::exists(candidate); ++n) candidate = base + u'-' + QString::number(n);
    return candidate;
}

}  // namespace

DefaultsStore::DefaultsStore(QString filePath, QObject* parent) : QObject(parent), filePath_(std::move(filePath))
{
    load();
}

DefaultsStore& DefaultsStore::standard()
{
    // The path is settled by the first call; later calls return the same store.
    static DefaultsStore store(AppPaths::support() + QStringLiteral("/defaults.json"));
    return store;
}

void DefaultsStore::load()
{
    QFile file(filePath_);
    // A missing file is an ordinary first start, so no problem is reported.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        loadProblem_ = QStringLiteral("The preferences file “%1” couldn't be read (%2), so the defaults apply.")
                           .arg(filePath_, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    try {
        nlohmann::json parsed = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size());
        // A list or a number is valid JSON and parses without an error, but it has no keys to look
        // up, so it is treated like a damaged file.
        if (!parsed.is_object()) return keepDamagedFile(QStringLiteral("it holds no JSON object"));
        // Replaced only after the whole text has parsed, so a damaged file leaves values_
        // untouched.
        values_ = std::move(parsed);
        fileStamp_ = readFileStamp(nativePath(filePath_));
        fileText_ = bytes.toStdString();
    } catch (const nlohmann::json::parse_error& error) {
        keepDamagedFile(QString::fromUtf8(error.what()));
    }
}

void DefaultsStore::keepDamagedFile(const QString& reason)
{
    const QString aside = freeDamagedName(filePath_);
    // Moved out of the way because the next write() would otherwise replace the damaged file and
    // whatever could still be recovered from it.
    if (QFile::rename(filePath_, aside)) {
        loadProblem_ = QStringLiteral("The preferences file “%1” was damaged (%2). It was kept as “%3” and the defaults apply.")
                           .arg(filePath_, reason, aside);
    } else {
        loadProblem_ = QStringLiteral("The preferences file “%1” was damaged (%2) and couldn't be renamed to “%3”; the defaults apply.")
                           .arg(filePath_, reason, aside);
    }
    // The text also stays in loadProblem_, since load() runs in the constructor, before a receiver
    // could be connected to a signal.
    qWarning().noquote() << loadProblem_;
}

// The pointer leads into values_ itself, so use it before the next set; it is null when the key is
// missing.
const nlohmann::json* DefaultsStore::jsonValue(const QString& key) const
{
    const auto found = values_.find(key.toStdString());
    return found == values_.end() ? nullptr : &*found;
}

namespace {

// A missing key and a value the converter turns down both come back as nothing, so the caller's
// value_or default covers both.
template <class Value>
std::optional<Value> convertedValue(const nlohmann::json* value, std::optional<Value> (*convert)(const nlohmann::json&))
{
    if (!value) return std::nullopt;
    return convert(*value);
}

}  // namespace

std::optional<bool> DefaultsStore::boolValue(const QString& key) const
{
    return convertedValue(jsonValue(key), exactBool);
}

std::optional<int> DefaultsStore::intValue(const QString& key) const
{
    return convertedValue(jsonValue(key), exactInt);
}

std::optional<double> DefaultsStore::doubleValue(const QString& key) const
{
    return convertedValue(jsonValue(key), exactDouble);
}

std::optional<QString> DefaultsStore::stringValue(const QString& key) const
{
    return convertedValue(jsonValue(key), exactString);
}

std::optional<QStringList> DefaultsStore::stringListValue(const QString& key) const
{
    return convertedValue(jsonValue(key), exactStringList);
}

void DefaultsStore::setBool(const QString& key, bool value)
{
    setJson(key, value);
}

void DefaultsStore::setInt(const QString& key, int value)
{
    setJson(key, value);
}

void DefaultsStore::setDouble(const QString& key, double value)
{
    setJson(key, value);
}

void DefaultsStore::setString(const QString& key, const QString& value)
{
    setJson(key, value.toStdString());
}

void DefaultsStore::setStringList(const QString& key, const QStringList& value)
{
    // Starting from array() makes an empty list save as []; a default-made json value would save
    // as null.
    nlohmann::json list = nlohmann::json::array();
    for (const QString& entry : value) list.push_back(entry.toStdString());
    setJson(key, std::move(list));
}

void DefaultsStore::setJson(const QString& key, nlohmann::json value)
{
    // The new value stays in memory even when the write fails. As write() puts out the whole
    // object, the next set tries to save this value again too.
    values_[key.toStdString()] = std::move(value);
    write();
}

void DefaultsStore::write()
{
    std::string text = values_.dump(2) + '\n';
    // Skips the save only if the text is the one last read or written and the file still carries
    // the stamp noted then. Setting a value it already has therefore costs no write, while a file
    // changed or removed by another program is written again. A file formatted by hand differs
    // from dump(2) and is rewritten once.
    if (fileStamp_ && text == fileText_ && readFileStamp(nativePath(filePath_)) == fileStamp_) return;
    try {
        scrivlet::writeFileAtomically(nativePath(filePath_), QByteArray::fromStdString(text));
        // Taken after the write, which changes the stamp. Both fields move on only when the write
        // succeeded, so a failed save is never taken for a finished one.
        fileStamp_ = readFileStamp(nativePath(filePath_));
        fileText_ = std::move(text);
    } catch (const std::filesystem::filesystem_error& error) {
        const QString message = QStringLiteral("Couldn't save the preferences to “%1”: %2.")
                                    .arg(filePath_, QString::fromLocal8Bit(error.code().message()));
        qWarning().noquote() << message;
        emit writeFailed(message);
    }
}

}  // namespace agendo::ui
