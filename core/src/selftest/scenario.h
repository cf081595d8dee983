// The ten steps of the self-test and the state they share. A step ends with
// success by returning; it fails by throwing StepFailure (a check's text) or
// AgendoError (a core operation's message); anything else it throws is an
// abort, reported as "panicked".
#pragma once

#include "model/model.h"
#include "repo/repo.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace agendo::selftest {

struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fails the step with `message` unless `condition` holds.
inline void check(bool condition, const std::string& message)
{
    if (!condition) throw StepFailure(message);
}

struct Ctx {
    std::filesystem::path root;
    std::filesystem::path scratch;
    std::optional<ItemSummary> feature;
    std::optional<ItemSummary> bug;
    std::optional<ItemSummary> task;
    std::shared_ptr<AgendoRepo> repo;
};

struct Step {
    const char* name;
    void (*run)(Ctx& ctx);
};

void set_up_creates_spec_and_plans(Ctx& ctx);
void new_items_land_in_type_folders(Ctx& ctx);
void ids_are_unique(Ctx& ctx);
void approve_and_revoke(Ctx& ctx);
void done_filter_hides_finished_items(Ctx& ctx);
void attachments_and_reconciling(Ctx& ctx);
void pasting_image_bytes(Ctx& ctx);
void mock_ai_run(Ctx& ctx);
void auto_model_choice(Ctx& ctx);
void web_toggle_off(Ctx& ctx);

inline constexpr std::array<Step, 10> steps = {{
    {"Set Up creates spec.md and .plans/{features,bugs,tasks}", set_up_creates_spec_and_plans},
    {"New items land in .plans/<type> with src/ selected", new_items_land_in_type_folders},
    {"Ids are unique and match the id format", ids_are_unique},
    {"Approve and Revoke", approve_and_revoke},
    {"The done filter hides a done feature and a fixed bug", done_filter_hides_finished_items},
    {"Attachments of an item and of spec.md, and reconciling", attachments_and_reconciling},
    {"Pasting image bytes creates images/pasted-*.png", pasting_image_bytes},
    {"Mock AI run: staged diff, partial accept, approval protection", mock_ai_run},
    {"Auto model choice and the 24-hour price cache", auto_model_choice},
    {"Web toggle off removes the web plugin", web_toggle_off},
}};

}  // namespace agendo::selftest
