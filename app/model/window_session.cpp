/*
 * Turns window sessions into a JSON array and back. Writing leaves out optional fields that are
 * empty. Reading goes entry by entry through helpers that throw a private exception, which the
 * loop in sessionsFromJson catches, so one bad entry costs only itself.
 */
#include "model/window_session.h"

#include "model/json_values.h"

#include <QtDebug>

namespace agendo::ui {
namespace {

using Json = nlohmann::json;

// Thrown for an entry that cannot be read; it stays inside this file.
struct MalformedEntry {};

// Value follows from the converter: exactInt makes this return an int. A missing key and a failed
// conversion end the same way, by rejecting the entry.
template <class Value>
Value required(const Json& entry, const char* key, std::optional<Value> (*convert)(const Json&))
{
    const auto found = entry.find(key);
    if (found == entry.end()) throw MalformedEntry{};
    std::optional<Value> value = convert(*found);
    if (!value) throw MalformedEntry{};
    return *value;
}

// Absent and null both read as empty, but a value of the wrong type, such as a number for "frame",
// rejects the whole entry instead of being ignored.
std::optional<QString> optionalString(const Json& entry, const char* key)
{
    const auto found = entry.find(key);
    if (found == entry.end() || found->is_null()) return std::nullopt;
    std::optional<QString> value = exactString(*found);
    if (!value) throw MalformedEntry{};
    return value;
}

WindowSession sessionFromJson(const Json& entry)
{
    if (!entry.is_object()) throw MalformedEntry{};
    WindowSession session;
    session.root = required(entry, "root", exactString);
    session.tabs = required(entry, "tabs", exactStringList);
    session.selectedIndex = required(entry, "selectedIndex", exactInt);
    session.selectedFolder = optionalString(entry, "selectedFolder");
    session.sidebarVisible = required(entry, "sidebarVisible", exactBool);
    session.chatVisible = required(entry, "chatVisible", exactBool);
    // A name is looked up only if one is stored; otherwise the mode stays empty.
    if (const std::optional<QString> mode = optionalString(entry, "mode")) session.mode = editorModeNamed(*mode);
    session.frame = optionalString(entry, "frame");
    return session;
}

Json sessionToJson(const WindowSession& session)
{
    Json tabs = Json::array();
    for (const QString& tab : session.tabs) tabs.push_back(tab.toStdString());
    Json entry = {
        {"root", session.root.toStdString()},
        {"tabs", std::move(tabs)},
        {"selectedIndex", session.selectedIndex},
        {"sidebarVisible", session.sidebarVisible},
        {"chatVisible", session.chatVisible},
    };
    if (session.selectedFolder) entry["selectedFolder"] = session.selectedFolder->toStdString();
    if (session.mode) entry["mode"] = editorModeName(*session.mode).toStdString();
    if (session.frame) entry["frame"] = session.frame->toStdString();
    return entry;
}

}  // namespace

nlohmann::json toJson(const QList<WindowSession>& sessions)
{
    Json list = Json::array();
    for (const WindowSession& session : sessions) list.push_back(sessionToJson(session));
    return list;
}

QList<WindowSession> sessionsFromJson(const nlohmann::json* stored)
{
    QList<WindowSession> sessions;
    // The pointer is tested first, so null gives an empty list just as a non-array does.
    if (!stored || !stored->is_array()) return sessions;
    for (const Json& entry : *stored) {
        // The try sits inside the loop: if the second of three entries is unreadable, the first
        // and third are kept, in order.
        try {
            sessions.append(sessionFromJson(entry));
        } catch (const MalformedEntry&) {
            qWarning().noquote() << "Skipped an unreadable window session entry:" << QString::fromStdString(entry.dump());
        }
    }
    return sessions;
}

}  // namespace agendo::ui
