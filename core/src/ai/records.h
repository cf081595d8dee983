// The assistant's values that cross the call interface: its events, the model
// catalogue and header, the key test, the transcript, and the review of
// proposed changes with what applying it did. Money is in US dollars.
// Field order is declaration order and also the wire order: never reorder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace agendo {

struct ModelInfo {
    std::string id;    // the service's model id, e.g. "openai/gpt-6.1-sol"
    std::string name;  // display name; the id when the service gives none
    std::int64_t created = 0;         // Unix seconds; 0 when unknown
    double prompt_price = 0.0;        // per prompt token; 0 when unknown
    double completion_price = 0.0;    // per completion token; 0 when unknown
    std::uint64_t context_length = 0; // tokens; 0 when unknown
    bool image_input = false;
    bool file_input = false;

    bool operator==(const ModelInfo&) const = default;
};

// What the assistant panel's header shows about the chosen model.
struct ModelHeader {
    bool auto_mode = false;
    std::string model_id;
    std::string model_name;
    std::optional<double> blended_per_million;  // absent when neither price is above zero
    std::string label;
    std::string explanation;
    bool image_input = false;
    bool file_input = false;
    std::optional<std::string> cached_notice;  // set when a stale cached choice is used

    bool operator==(const ModelHeader&) const = default;
};

// What the service's key endpoint reports about a key.
struct KeyInfo {
    std::string label;
    std::optional<double> limit_remaining;  // absent when the key has no limit
    double usage = 0.0;
    bool is_free_tier = false;

    bool operator==(const KeyInfo&) const = default;
};

enum class AiErrorKind { KeyRejected, OutOfCredit, RateLimited, Network, NoKey, NotApproved, Other };

// A failure of a run, shown to the user unchanged.
struct AiErrorInfo {
    AiErrorKind kind = AiErrorKind::Other;
    std::string message;
    bool retryable = false;
    std::string link;  // a page the user can open; empty when none helps

    bool operator==(const AiErrorInfo&) const = default;
};

struct AskQuestion {
    std::string question;
    std::vector<std::string> options;  // two to four answers offered

    bool operator==(const AskQuestion&) const = default;
};

struct TranscriptEntry {
    std::string role;  // "user", "assistant", "tool", "notice", "error" or "break"
    std::string text;

    bool operator==(const TranscriptEntry&) const = default;
};

struct DiffLine {
    std::string tag;   // " " context, "-" removed, "+" added
    std::string text;  // without its line ending

    bool operator==(const DiffLine&) const = default;
};

struct Hunk {
    std::uint32_t index = 0;  // among its file's hunks, from 0
    std::string header;       // "@@ -a,b +c,d @@"
    std::vector<DiffLine> lines;

    bool operator==(const Hunk&) const = default;
};

struct FileReview {
    std::string path;
    bool is_new = false;
    bool changed_on_disk = false;  // writing it would lose changes made after the run started
    std::vector<Hunk> hunks;
    std::string proposed;  // the whole proposed text

    bool operator==(const FileReview&) const = default;
};

struct Review {
    std::vector<FileReview> files;  // in path order

    bool operator==(const Review&) const = default;
};

// The hunks the user accepted for one file of the review.
struct FileDecision {
    std::string path;
    std::vector<std::uint32_t> accepted_hunks;

    bool operator==(const FileDecision&) const = default;
};

struct RefusedFile {
    std::string path;
    std::string reason;  // which rule the accepted hunks break

    bool operator==(const RefusedFile&) const = default;
};

struct ApplyResult {
    std::vector<std::string> written;
    std::vector<std::string> skipped;
    std::vector<std::string> conflicts;
    std::vector<std::string> created_items;  // Markdown paths; also in `written`
    std::vector<RefusedFile> refused;

    bool operator==(const ApplyResult&) const = default;
};

// What happens during a run, in the order the listener receives it.
struct AssistantEvent {
    struct Started {
        std::string action;  // "chat", "complete", "expand", "check-progress", "check-folder" or "retry"
        bool operator==(const Started&) const = default;
    };
    struct ModelSelected {
        ModelHeader header;
        bool operator==(const ModelSelected&) const = default;
    };
    // The model setting changed before any model was chosen.
    struct ModelCleared {
        bool auto_mode = false;
        std::string label;
        bool operator==(const ModelCleared&) const = default;
    };
    struct Notice {
        std::string text;
        bool operator==(const Notice&) const = default;
    };
    struct TextDelta {
        std::string text;
        bool operator==(const TextDelta&) const = default;
    };
    struct ToolActivity {
        std::string summary;
        bool operator==(const ToolActivity&) const = default;
    };
    // Answered through the assistant's `answer` with this request id.
    struct Questions {
        std::uint64_t request_id = 0;
        std::vector<AskQuestion> questions;
        bool operator==(const Questions&) const = default;
    };
    struct Cost {
        double total_usd = 0.0;  // the running total, not an increment
        bool operator==(const Cost&) const = default;
    };
    struct ReviewReady {
        Review review;
        bool operator==(const ReviewReady&) const = default;
    };
    struct Error {
        AiErrorInfo error;
        bool operator==(const Error&) const = default;
    };
    struct Finished {
        bool stopped = false;  // the user stopped the run
        bool operator==(const Finished&) const = default;
    };

    // Alternatives in wire order.
    std::variant<Started, ModelSelected, ModelCleared, Notice, TextDelta, ToolActivity, Questions, Cost, ReviewReady,
                 Error, Finished>
        value;

    bool operator==(const AssistantEvent&) const = default;
};

}  // namespace agendo
