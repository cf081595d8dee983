// Core functions behind the test-only entry points of bridge_testing.api.
#pragma once

#include "bridge/handles.h"
#include "bridge/operations.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace agendo::bridge_testing {

std::string testing_echo(std::string text);
std::optional<std::string> testing_echo_optional(std::optional<std::string> value);
std::vector<std::string> testing_echo_strings(std::vector<std::string> values);
std::vector<std::uint32_t> testing_echo_numbers(std::vector<std::uint32_t> values);
// "<flag> <small> <big> <signed_value> <real>"
std::string testing_describe(bool flag, std::uint32_t small, std::uint64_t big, std::int64_t signed_value, double real);
bool testing_negate(bool flag);
std::uint64_t testing_byte_count(std::string_view data);
// Throws AgendoError of the kind at that position of its declaration, with the message `status`.
void testing_fail(std::uint32_t kind, std::string status);
// Throws AgendoError, which this entry point does not declare.
std::string testing_fail_undeclared(std::string message);
// Throws std::runtime_error with the message.
std::string testing_panic(std::string message);
// Throws an int.
void testing_panic_without_text();
std::string testing_gated_echo(std::string text);
// Lets one waiting (or the next) gated call through; returns once it went.
void testing_release_gate();

struct Samples {
    std::vector<ItemSummary> item_summaries;
    std::vector<FolderNode> folder_nodes;
    std::vector<FrontMatterInfo> front_matter_infos;
    std::vector<std::optional<FrontMatterEdit>> front_matter_edits;
    std::vector<SpecFile> spec_files;
    std::vector<RepoScan> repo_scans;
    std::vector<InitResult> init_results;
    std::vector<NewItemTarget> new_item_targets;
    std::vector<NewItemResult> new_item_results;
    std::vector<DuplicateId> duplicate_ids;
    std::vector<std::optional<ItemType>> item_types;
    std::vector<std::optional<FolderKind>> folder_kinds;
    std::vector<ItemFilter> item_filters;
    std::vector<AttachmentInfo> attachment_infos;
    std::vector<AddedAttachment> added_attachments;
    std::vector<AttachmentSync> attachment_syncs;
    std::vector<ImageTarget> image_targets;
    std::vector<AttachmentKind> attachment_kinds;
    std::vector<HighlightSpan> highlight_spans;
    std::vector<ModelInfo> model_infos;
    std::vector<std::optional<ModelHeader>> model_headers;
    std::vector<KeyInfo> key_infos;
    std::vector<AiErrorInfo> ai_error_infos;
    std::vector<AskQuestion> ask_questions;
    std::vector<TranscriptEntry> transcript_entries;
    std::vector<std::optional<Review>> reviews;
    std::vector<FileDecision> file_decisions;
    std::vector<ApplyResult> apply_results;
    std::vector<AssistantEvent> assistant_events;
    std::vector<AiSettings> ai_settings;
    std::vector<RepoPrefs> repo_prefs;
    std::vector<KeyStatus> key_statuses;
    std::vector<SelftestStep> selftest_steps;
};

Samples testing_echo_samples(Samples samples);
// Whether the item's `done` is true.
bool testing_item_is_finished(ItemSummary item);
// `count` items with every field set, titles and paths numbered.
std::vector<ItemSummary> testing_item_summaries(std::uint32_t count);
// `count` spans of every kind in turn, as a long document would give them.
std::vector<HighlightSpan> testing_highlight_spans(std::uint32_t count);

// A core object that counts its live instances.
class Counter {
public:
    explicit Counter(std::uint32_t start);
    ~Counter();
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    // Throws AgendoError Invalid with the message.
    static std::shared_ptr<Counter> refused(std::string message);

    // The value after adding `amount`.
    std::uint32_t add(std::uint32_t amount);
    // Throws AgendoError Invalid with the message.
    void fail(std::string message);
    std::string title_of(ItemSummary item);

private:
    std::atomic<std::uint32_t> value_;
};

std::shared_ptr<Counter> testing_counter(std::uint32_t start);
std::uint64_t testing_reference_count(bridge::Shared<Counter> counter);
std::uint64_t testing_live_counters();

class TestingEventListener {
public:
    virtual ~TestingEventListener() = default;
    virtual void on_event(AssistantEvent event) = 0;
};

// One long-lived thread that delivers the passed texts in order.
class Relay {
public:
    explicit Relay(std::shared_ptr<TestingEventListener> listener);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    void pass(std::string text);

private:
    void deliver();

    const std::shared_ptr<TestingEventListener> listener_;
    std::mutex mutex_;
    std::condition_variable passed_;
    std::deque<std::string> texts_;  // under `mutex_`
    bool ending_ = false;            // under `mutex_`
    std::thread thread_;             // last: it starts once the rest exists
};

// The references of the repo other than the one this call holds.
std::uint64_t testing_repo_reference_count(bridge::Shared<AgendoRepo> repo);

}  // namespace agendo::bridge_testing
