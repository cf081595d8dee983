// The windows of the last session, under "session.v1" in the defaults store.
// Nothing is cached: every load reads the store, every save rewrites the list.
#pragma once

#include "model/defaults_store.h"
#include "model/window_session.h"

namespace agendo::ui {

class SessionStore {
public:
    explicit SessionStore(DefaultsStore& store) : store_(store) {}

    // The stored windows; unreadable entries are left out.
    QList<WindowSession> load() const;
    void save(const QList<WindowSession>& sessions);

private:
    DefaultsStore& store_;
};

}  // namespace agendo::ui
