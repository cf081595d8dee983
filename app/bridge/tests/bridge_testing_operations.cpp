/*
 * Hands values back unchanged, throws errors of different types, or builds numbered sample
 * records, so that tests can drive values and failures through the bridge. Apart from the plain
 * functions there are three pieces with state. A gate under one mutex holds a gated call until a
 * releasing call opens it, and the releaser then waits for that call to pass. An atomic count
 * follows construction and destruction of Counter objects, and Relay owns a thread that takes
 * texts from a queue and hands them to a listener.
 */
#include "bridge_testing_operations.h"

#include "base/error.h"

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace agendo::bridge_testing {

std::string testing_echo(std::string text)
{
    return text;
}

std::optional<std::string> testing_echo_optional(std::optional<std::string> value)
{
    return value;
}

std::vector<std::string> testing_echo_strings(std::vector<std::string> values)
{
    return values;
}

std::vector<std::uint32_t> testing_echo_numbers(std::vector<std::uint32_t> values)
{
    return values;
}

// Prints the flag as a word and the numbers in decimal, so true, 7, 18446744073709551615, -5 and
// 0.5 give "true 7 18446744073709551615 -5 0.5".
std::string testing_describe(bool flag, std::uint32_t small, std::uint64_t big, std::int64_t signed_value, double real)
{
    return fmt::format("{} {} {} {} {}", flag, small, big, signed_value, real);
}

bool testing_negate(bool flag)
{
    return !flag;
}

// Zero bytes count like others because the view carries its own length: three of them give 3.
std::uint64_t testing_byte_count(std::string_view data)
{
    return data.size();
}

void testing_fail(std::uint32_t kind, std::string status)
{
    throw AgendoError(AgendoError::Kind(kind), std::move(status));
}

std::string testing_fail_undeclared(std::string message)
{
    throw AgendoError::invalid(std::move(message));
}

std::string testing_panic(std::string message)
{
    throw std::runtime_error(message);
}

// An int has no what(), so whoever catches it has no message to pass on.
void testing_panic_without_text()
{
    throw 42;
}

namespace {

std::mutex gate_mutex;
// Signals both directions: gated calls wait on it for an open gate, the releaser for a closed one.
// Because the two kinds of waiter share it, both sides use notify_all; notify_one could wake a
// waiter whose condition is still false and leave the right one asleep.
std::condition_variable gate_changed;
bool gate_open = false;

}  // namespace

// The gate closes again under the same lock that saw it open, so one release lets one call through
// even when several wait. The text "fail" throws only after the gate was closed and the releaser
// notified, so testing_release_gate returns for a failing call as well.
std::string testing_gated_echo(std::string text)
{
    {
        std::unique_lock lock(gate_mutex);
        gate_changed.wait(lock, [] { return gate_open; });
        gate_open = false;
    }
    gate_changed.notify_all();
    if (text == "fail") throw AgendoError(AgendoError::Kind::Invalid, "gated failure");
    return text;
}

void testing_release_gate()
{
    // The wait below gives up this lock, which is what allows the gated call to take the mutex and
    // close the gate.
    std::unique_lock lock(gate_mutex);
    gate_open = true;
    gate_changed.notify_all();
    // Until a call went through: a release left open would let a later
    // test's call through at once, or be taken from the call it was for.
    gate_changed.wait(lock, [] { return !gate_open; });
}

Samples testing_echo_samples(Samples samples)
{
    return samples;
}

// An item whose `done` is unset counts as not finished.
bool testing_item_is_finished(ItemSummary item)
{
    return item.done.value_or(false);
}

// For i = 12 the id is FEAT-brave-otter-0012, the folder
// .plans/features/FEAT-brave-otter-0012-item-number-12, done_count 5 and attachment_count 0. The
// remainder by 7 keeps done_count below task_count. A count of 0 gives an empty list.
std::vector<ItemSummary> testing_item_summaries(std::uint32_t count)
{
    std::vector<ItemSummary> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string id = fmt::format("FEAT-brave-otter-{:04}", i);
        const std::string dir = fmt::format(".plans/features/{}-item-number-{}", id, i);
        items.push_back({
            .md_path = dir + "/README.md",
            .item_dir = dir,
            .folder = ".plans/features",
            .id = id,
            .item_type = ItemType::Feature,
            .title = fmt::format("Item number {} with a title of usual length", i),
            .status = "in-progress",
            .priority = "high",
            .created = "2025-01-31",
            .updated = "2025-02-14",
            .done_count = i % 7,
            .task_count = 7,
            .attachment_count = i % 3,
            .has_front_matter = true,
            .implementation = "partial",
            .fix = std::nullopt,
            .verified = std::nullopt,
            .done = std::nullopt,
            .approved = true,
            .approved_on = "2025-02-01",
        });
    }
    return items;
}

std::vector<HighlightSpan> testing_highlight_spans(std::uint32_t count)
{
    std::vector<HighlightSpan> spans;
    spans.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Span 1 is {40, 65, 38, 62} with kind 1. Both pairs rise without overlapping the span
        // before, and the kind returns to 0 at span 20.
        spans.push_back({40 * i, 40 * i + 25, 38 * i, 38 * i + 24, SpanKind(i % 20)});
    }
    return spans;
}

namespace {

// Atomic because the last reference to a Counter may be dropped on another thread than the one
// that reads the count.
std::atomic<std::uint64_t> live_counters{0};

}  // namespace

Counter::Counter(std::uint32_t start) : value_(start)
{
    ++live_counters;
}

Counter::~Counter()
{
    --live_counters;
}

// Throws before a Counter exists, so the live count stays as it was.
std::shared_ptr<Counter> Counter::refused(std::string message)
{
    throw AgendoError::invalid(std::move(message));
}

// Adds and reads in one atomic step, so concurrent callers each get the sum their own addition
// produced. The sum wraps past the 32-bit maximum.
std::uint32_t Counter::add(std::uint32_t amount)
{
    return value_ += amount;
}

void Counter::fail(std::string message)
{
    throw AgendoError::invalid(std::move(message));
}

std::string Counter::title_of(ItemSummary item)
{
    return item.title;
}

std::shared_ptr<Counter> testing_counter(std::uint32_t start)
{
    return std::make_shared<Counter>(start);
}

// The reference held by `counter` itself is included, whereas testing_repo_reference_count
// subtracts its own.
std::uint64_t testing_reference_count(bridge::Shared<Counter> counter)
{
    return counter.strong_count();
}

std::uint64_t testing_live_counters()
{
    return live_counters;
}

std::uint64_t testing_repo_reference_count(bridge::Shared<AgendoRepo> repo)
{
    return repo.strong_count() - 1;
}

Relay::Relay(std::shared_ptr<TestingEventListener> listener)
    : listener_(std::move(listener)), thread_([this] { deliver(); })
{
}

// Texts still queued are dropped, because deliver checks `ending_` before it takes the next one. A
// delivery already running is waited for. This must not run on the relay's own thread, which
// cannot join itself.
Relay::~Relay()
{
    {
        // Setting the flag under the mutex keeps deliver from missing it between its check and its
        // sleep. The lock has to be gone before the join, since deliver needs it to wake up and
        // return.
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    passed_.notify_one();
    thread_.join();
}

void Relay::pass(std::string text)
{
    {
        std::lock_guard lock(mutex_);
        texts_.push_back(std::move(text));
    }
    passed_.notify_one();
}

void Relay::deliver()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        passed_.wait(lock, [&] { return ending_ || !texts_.empty(); });
        if (ending_) return;
        std::string text = std::move(texts_.front());
        texts_.pop_front();
        // The listener runs without the lock, so it or other threads can call pass meanwhile. The
        // text was moved out and removed beforehand, as the queue may change during the call.
        lock.unlock();
        listener_->on_event({AssistantEvent::Notice{std::move(text)}});
        lock.lock();
    }
}

}  // namespace agendo::bridge_testing
