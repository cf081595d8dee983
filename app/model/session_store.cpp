/*
 * Passes the window list to and from the defaults store as one JSON value, converted on each call.
 */
#include "model/session_store.h"

namespace agendo::ui {
namespace {

const QString sessionKey = QStringLiteral("session.v1");

}  // namespace

QList<WindowSession> SessionStore::load() const
{
    return sessionsFromJson(store_.jsonValue(sessionKey));
}

void SessionStore::save(const QList<WindowSession>& sessions)
{
    store_.setJson(sessionKey, toJson(sessions));
}

}  // namespace agendo::ui
