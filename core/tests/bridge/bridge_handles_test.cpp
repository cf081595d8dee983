// Handles of the core's objects and listener cells: their exported clone and
// free functions, the counts they keep and when the object goes.
#include "agendo_core.h"
#include "ai/listener.h"
#include "bridge/handles.h"
#include "fixtures.h"
#include "repo/repo.h"
#include "watcher/watcher.h"

#include <gtest/gtest.h>

#include <thread>

using namespace agendo;
using namespace agendo::bridge;

namespace {

// The text is copied out before its buffer is freed. The buffer is then zeroed so that the status
// doesn't point at freed memory, but the code stays as it was.
std::string take_message(CallStatus& status)
{
    std::string message(reinterpret_cast<const char*>(status.errorBuf.data), status.errorBuf.len);
    CallStatus free_status{};
    ffi_agendo_core_buffer_free(status.errorBuf, &free_status);
    status.errorBuf = {};
    return message;
}

// `adopt` takes over a reference and drops it when the temporary goes, so it is given a fresh
// clone; otherwise counting would use up the caller's own reference. The 1 taken off is that
// clone: a handle held once counts 2 in here and gives 1.
std::size_t references(void* handle)
{
    return Shared<AgendoRepo>::adopt(Shared<AgendoRepo>::clone(handle)).strong_count() - 1;
}

class PathsListener : public RepoChangeListener {
public:
    // Adds up paths, not calls: one call with two paths makes 2.
    void changed(std::vector<std::string> paths) override { calls += int(paths.size()); }
    int calls = 0;
};

// Ignores its events, as the test only looks at how many references to it are left.
class EventListener : public AssistantListener {
public:
    void on_event(AssistantEvent) override {}
};

}  // namespace

TEST(BridgeHandles, CloneKeepsTheAddressAndFreeReleasesTheObject)
{
    const test::TempFolder folder;
    std::shared_ptr<AgendoRepo> repo = AgendoRepo::open(folder.path().string());
    // Shows whether the object is gone without keeping it alive.
    const std::weak_ptr<AgendoRepo> watch = repo;
    // Moved in, so the handle holds the only strong reference. With a copy, the local pointer
    // would keep the object alive past the last free.
    void* handle = lower_object(std::move(repo));
    EXPECT_EQ(references(handle), 1u);

    CallStatus status{};
    void* clone = agendo_core_fn_clone_agendorepo(handle, &status);
    EXPECT_EQ(status.code, 0);
    // A clone is the same address with a higher count, so the two can't be told apart, yet each
    // needs its own free.
    EXPECT_EQ(clone, handle);
    EXPECT_EQ(references(handle), 2u);

    agendo_core_fn_free_agendorepo(clone, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(references(handle), 1u);
    EXPECT_FALSE(watch.expired());
    agendo_core_fn_free_agendorepo(handle, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(watch.expired());
}

TEST(BridgeHandles, FreeingTheLastWatcherHandleEndsTheWatch)
{
    const test::TempFolder folder;
    std::shared_ptr<RepoWatcher> watcher = RepoWatcher::start(folder.path().string(), std::make_shared<PathsListener>());
    const std::weak_ptr<RepoWatcher> watch = watcher;
    void* handle = lower_object(std::move(watcher));
    CallStatus status{};
    agendo_core_fn_free_repowatcher(handle, &status);
    EXPECT_EQ(status.code, 0);
    // The watcher must be gone by the time the free returns, not at some later moment.
    EXPECT_TRUE(watch.expired());
}

TEST(BridgeHandles, FreeRefusesNullAndReleasesNothing)
{
    using Free = void (*)(void*, CallStatus*);
    // Object handles and listener cells have different free functions but must refuse null with
    // the same message.
    for (Free free : {agendo_core_fn_free_agendorepo, agendo_core_fn_free_repowatcher,
                      agendo_core_fn_free_assistantlistener, agendo_core_fn_free_repochangelistener}) {
        CallStatus status{};
        free(nullptr, &status);
        EXPECT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
        EXPECT_EQ(take_message(status), "assertion failed: !ptr.is_null()");
    }
}

// A method dereferenced a null handle; it now fails as a free does, and the
// argument buffers it was given are still released (the sanitizer build sees a leak).
TEST(BridgeHandles, MethodsRefuseNull)
{
    const std::string path = "a.md";
    CallStatus status{};
    const ByteBuffer argument = ffi_agendo_core_buffer_from_bytes(
        {int32_t(path.size()), reinterpret_cast<const uint8_t*>(path.data())}, &status);
    ASSERT_EQ(status.code, 0);
    // The call takes over `argument` even though it fails, so freeing it here would be a second
    // free.
    const ByteBuffer text = agendo_core_fn_method_agendorepo_read_text(nullptr, argument, &status);
    EXPECT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
    EXPECT_EQ(take_message(status), "assertion failed: !ptr.is_null()");
    EXPECT_EQ(text.data, nullptr);

    // `take_message` leaves the error code in place, and without this reset the next check could
    // pass on the old one.
    status = {};
    const ByteBuffer root = agendo_core_fn_method_agendorepo_root(nullptr, &status);
    EXPECT_EQ(status.code, CALL_STATUS_UNEXPECTED_ERROR);
    EXPECT_EQ(take_message(status), "assertion failed: !ptr.is_null()");
    EXPECT_EQ(root.data, nullptr);
}

TEST(BridgeHandles, ConcurrentClonesAndFreesKeepTheCount)
{
    const test::TempFolder folder;
    void* handle = lower_object(AgendoRepo::open(folder.path().string()));
    std::vector<std::thread> threads;
    // Four threads make 20000 balanced pairs each, 80000 in all. The handle's own reference is
    // held throughout, so the count can't reach 0 midway, and a lost update would show as a final
    // count other than 1.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([handle] {
            for (int i = 0; i < 20000; ++i) {
                CallStatus status{};
                agendo_core_fn_free_agendorepo(agendo_core_fn_clone_agendorepo(handle, &status), &status);
            }
        });
    }
    // The count is steady only once the threads have ended.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(references(handle), 1u);
    // Gives up the reference made by `lower_object`, the last one.
    Shared<AgendoRepo>::free(handle);
}

TEST(BridgeHandles, ListenerCellsAreClonedIntoNewCells)
{
    auto listener = std::make_shared<PathsListener>();
    void* cell = ListenerCell<RepoChangeListener>::lower(listener);
    CallStatus status{};
    void* first = agendo_core_fn_clone_repochangelistener(cell, &status);
    void* second = agendo_core_fn_clone_repochangelistener(cell, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_NE(first, cell);
    EXPECT_NE(second, first);
    // The local pointer and three cells hold one reference each. Unlike an object's handle, a
    // cloned cell has its own address and shares only the listener.
    EXPECT_EQ(listener.use_count(), 4);

    agendo_core_fn_free_repochangelistener(first, &status);
    agendo_core_fn_free_repochangelistener(cell, &status);
    EXPECT_EQ(status.code, 0);
    // With two cells freed, the original among them, the local pointer and `second` remain: 4 - 2
    // = 2. A clone doesn't depend on the cell it came from.
    EXPECT_EQ(listener.use_count(), 2);
    // `take` uses up the cell and hands out its listener for this statement, so `second` needs no
    // free and must not be used again.
    ListenerCell<RepoChangeListener>::take(second)->changed({"a", "b"});
    EXPECT_EQ(listener->calls, 2);
    EXPECT_EQ(listener.use_count(), 1);

    auto events = std::make_shared<EventListener>();
    void* event_cell = ListenerCell<AssistantListener>::lower(events);
    void* event_clone = agendo_core_fn_clone_assistantlistener(event_cell, &status);
    EXPECT_NE(event_clone, event_cell);
    // The original goes before its clone, which must still be valid to free.
    agendo_core_fn_free_assistantlistener(event_cell, &status);
    agendo_core_fn_free_assistantlistener(event_clone, &status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(events.use_count(), 1);
}
