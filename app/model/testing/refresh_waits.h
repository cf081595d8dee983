// Waits of the tests for what a refresh brings. A refresh under way when the files
// changed answers first, with what it read before, so "the next refreshed()" after
// a change proves nothing: these wait for a refresh asked for after it.
#pragma once

#include <QtGlobal>

namespace agendo::ui {

class Workspace;

// How long a wait for a worker's answer (a refresh, with the upkeep's reread and the watcher's
// after it, a folder's items, the assistant's reply) gives it: on a busy machine under the
// sanitizers it may take many seconds. A wait ends as soon as the answer is there, and one this
// late is hung.
inline constexpr int workerLimitMs = 60'000;

// Runs the event loop until refresh request `request` is answered.
bool waitForRefresh(Workspace& workspace, quint64 request, int limitMs = workerLimitMs);
// Asks for a refresh and waits until it is answered.
bool refreshAndWait(Workspace& workspace, int limitMs = workerLimitMs);
// Waits until every refresh asked for so far (by the opening, an operation) is answered.
bool waitForRefreshes(Workspace& workspace, int limitMs = workerLimitMs);
// Waits until the repo watcher has reported everything written to the repo so far and
// the refreshes it started are applied: a marker folder made now shows up, then,
// removed, goes again. The watcher reports in order, 300 ms after the last event.
bool waitForWatcher(Workspace& workspace, int limitMs = workerLimitMs);

}  // namespace agendo::ui
