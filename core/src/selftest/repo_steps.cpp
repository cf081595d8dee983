// Steps 1 to 7: the life of a new repo through the repository core.
#include "base/clock_random.h"
#include "base/files.h"
#include "selftest/scenario.h"
#include "selftest/testdata.h"

#include <fmt/format.h>

#include <algorithm>
#include <regex>

namespace agendo::selftest {

namespace fs = std::filesystem;

namespace {

// Returns a reference into the optional it was given, so the result lasts only as long as that
// optional keeps its value; don't pass a temporary.
const ItemSummary& need(const std::optional<ItemSummary>& item, const char* reason)
{
    check(item.has_value(), reason);
    return *item;
}

// Compares paths, not ids, so an item counts as listed only under the exact `md_path` it was
// created with.
bool lists(const std::vector<ItemSummary>& items, const std::string& md_path)
{
    return std::any_of(items.begin(), items.end(), [&](const ItemSummary& item) { return item.md_path == md_path; });
}

}  // namespace

// Has to run before the other steps, which work on the spec and the type folders it sets up.
// Checks the result on the disk instead of asking the repo.
void set_up_creates_spec_and_plans(Ctx& ctx)
{
    ctx.repo->initialize(std::nullopt);
    const fs::path spec = ctx.root / "spec.md";
    check(fs::is_regular_file(spec), "spec.md missing");
    const std::string text = util::read(spec);
    for (const char* heading : {"## Purpose", "## Users", "## Requirements", "## Architecture", "## Milestones"})
        check(text.find(heading) != std::string::npos, fmt::format("spec.md has no {} heading", heading));
    for (const char* folder : {"features", "bugs", "tasks"}) {
        for (const char* file : {"AGENTS.md", "CLAUDE.md", ".agendo.toml"}) {
            const std::string rel = fmt::format(".plans/{}/{}", folder, file);
            check(fs::is_regular_file(ctx.root / rel), rel + " missing");
        }
    }
    // The marker is left unclosed on purpose of the search: whatever follows the version on that
    // line is accepted.
    check(util::read(ctx.root / ".plans/features/AGENTS.md").find("<!-- agendo:begin v6") != std::string::npos,
          "AGENTS.md lacks the agendo:begin v6 block");
}

// Creates one item of each type and keeps the summaries in `ctx`, where the later steps find their
// feature, bug and task.
void new_items_land_in_type_folders(Ctx& ctx)
{
    struct Row {
        ItemType type;
        const char* expected_folder;
        // A pointer to the member of `Ctx` that receives the item, so that one loop can fill three
        // different fields.
        std::optional<ItemSummary> Ctx::*field;
    };
    for (const Row& row : {Row{ItemType::Feature, ".plans/features", &Ctx::feature},
                           Row{ItemType::Bug, ".plans/bugs", &Ctx::bug},
                           Row{ItemType::Task, ".plans/tasks", &Ctx::task}}) {
        const std::string_view word = type_word(row.type);
        ItemSummary item = ctx.repo->create_item_for(row.type, fmt::format("Self-test {}", word), "src").item;
        check(item.folder == row.expected_folder,
              fmt::format("the {} went to {} instead of {}", word, item.folder, row.expected_folder));
        // Comes after the folder check, because the move empties `item`.
        ctx.*row.field = std::move(item);
    }
}

// Checks the ids in three ways: their form, their difference from one another, and the repo's own
// search for duplicates.
void ids_are_unique(Ctx& ctx)
{
    std::vector<std::string> ids;
    for (const auto* item : {&ctx.feature, &ctx.bug, &ctx.task}) {
        // Skips an item that wasn't created or has no id; the count below turns either case into a
        // failure.
        if (*item && (*item)->id) ids.push_back(*(*item)->id);
    }
    check(ids.size() == 3, "an item has no id");
    static const std::regex id_format("^(FEAT|BUG|TASK)-[a-z]{2,12}-[a-z]{2,12}-[A-Z0-9]{4}$");
    for (const std::string& id : ids) {
        check(std::regex_match(id, id_format), id + " doesn't match the id format");
        // The part after the last hyphen: `A1B2` for `BUG-red-fox-A1B2`.
        const std::string code = id.substr(id.rfind('-') + 1);
        // A separate test because the pattern alone would let a code of letters only, such as
        // `ABCD`, through.
        check(std::any_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }),
              id + ": the code has no digit");
    }
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    // `std::unique` only notices equal neighbours, hence the sorted copy.
    check(std::unique(sorted.begin(), sorted.end()) == sorted.end(), "duplicate ids");
    check(ctx.repo->duplicate_ids().empty(), "the repo reports duplicate ids");
}

// Approves the feature and revokes it again, so it ends the step unapproved. The summary in `ctx`
// isn't updated on the way; only its id and path are used here.
void approve_and_revoke(Ctx& ctx)
{
    const ItemSummary& feature = need(ctx.feature, "no feature");
    const std::vector<std::string> ids = {feature.id.value()};
    const ItemSummary approved = ctx.repo->approve(ids).at(0);
    check(approved.approved == true, "approved isn't yes");
    check(approved.approved_on == util::today(), "approved-on isn't today");
    const ItemSummary revoked = ctx.repo->revoke(ids).at(0);
    check(revoked.approved == false, "approved isn't no after revoke");
    check(!revoked.approved_on, "approved-on is still there after revoke");
    // Searches the file as well, since a summary without the date doesn't prove that the line is
    // gone from the text.
    check(ctx.repo->read_text(feature.md_path).find("approved-on") == std::string::npos, "approved-on is still in the file");
}

// The finished status has a different word for each type, `done` for a feature and `fixed` for a
// bug, and the filters must treat both alike.
void done_filter_hides_finished_items(Ctx& ctx)
{
    const ItemSummary& feature = need(ctx.feature, "no feature");
    const ItemSummary& bug = need(ctx.bug, "no bug");
    ctx.repo->set_status(feature.md_path, "done");
    ctx.repo->set_status(bug.md_path, "fixed");
    const std::vector<ItemSummary> open = ctx.repo->all_items(ItemFilter::Open);
    check(!lists(open, feature.md_path), "the done feature is still listed under Open");
    check(!lists(open, bug.md_path), "the fixed bug is still listed under Open");
    const std::vector<ItemSummary> done = ctx.repo->all_items(ItemFilter::Done);
    check(lists(done, feature.md_path) && lists(done, bug.md_path), "Done doesn't list them");
    // More than the two finished items: the task from the earlier step has to be there too.
    check(ctx.repo->all_items(ItemFilter::All).size() > 2, "All lost items");
    // Takes both items off their finished status, so that the steps after this one don't inherit
    // it.
    ctx.repo->set_status(feature.md_path, "proposed");
    ctx.repo->set_status(bug.md_path, "open");
}

// Runs the same round on an item and on spec.md: add four files, delete one behind the repo's
// back, reconcile, and expect three.
void attachments_and_reconciling(Ctx& ctx)
{
    const std::vector<std::pair<std::string, std::string>> samples = {
        {"report.pdf", testdata::pdf("Self-test PDF")},
        {"screen.png", testdata::png()},
        {"notes.docx", testdata::docx("Self-test document")},
        {"logs.zip", testdata::zip({{"a.txt", "hello"}})},
    };
    for (const auto& [name, bytes] : samples) util::write_atomic(ctx.scratch / name, bytes);
    const ItemSummary& task = need(ctx.task, "no task");

    for (const std::string& target : {task.md_path, std::string("spec.md")}) {
        for (const auto& [name, bytes] : samples) {
            const AddedAttachment added = ctx.repo->add_attachment(target, (ctx.scratch / name).string());
            // Images go to a folder of their own: `images/screen.png`, but
            // `attachments/report.pdf`. Both targets expect these plain names, so the files of one
            // must not clash with those of the other.
            const std::string expected = (name.ends_with(".png") ? "images/" : "attachments/") + name;
            check(added.info.file == expected,
                  fmt::format("{} was stored as {} for {}", name, added.info.file, target));
            check(fs::is_regular_file(added.absolute_path), name + " isn't on disk");
        }
        const std::size_t count = ctx.repo->list_attachments(target).size();
        check(count == 4, fmt::format("{} lists {} attachments, expected 4", target, count));
        // Deleted directly on the disk and not through the repo, so that the attachment list still
        // names a file that is gone.
        fs::remove(ctx.repo->attachment_path(target, "attachments/logs.zip"));
        const std::vector<AttachmentInfo> kept = ctx.repo->reconcile_attachments(target);
        check(kept.size() == 3 && std::none_of(kept.begin(), kept.end(),
                                               [](const AttachmentInfo& info) { return info.file.ends_with("logs.zip"); }),
              target + ": reconciling didn't drop the deleted file");
    }
    check(fs::is_regular_file(ctx.root / "spec-assets/attachments.yaml"), "spec-assets/attachments.yaml missing");
    // The picture outlives the reconciling, as only logs.zip was deleted.
    check(fs::is_regular_file(ctx.root / "spec-assets/images/screen.png"), "spec-assets/images/screen.png missing");
}

// Pasted bytes come without a file name, so the repo has to make one up; the step checks its
// folder, its form and the Markdown returned with it.
void pasting_image_bytes(Ctx& ctx)
{
    const ItemSummary& task = need(ctx.task, "no task");
    const AddedAttachment pasted = ctx.repo->paste_image(task.md_path, testdata::png());
    const std::string& file = pasted.info.file;
    const std::size_t slash = file.rfind('/');
    // Drops the folder, because the pattern below is anchored at both ends and covers the bare
    // name only.
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    check(file.starts_with("images/pasted-") && name.ends_with(".png"), "pasted image saved as " + file);
    check(pasted.markdown.starts_with("![](images/pasted-"), "the inserted Markdown isn't an inline image");
    // Eight digits, a hyphen and six digits; the optional group also accepts a number at the end,
    // such as `-2`.
    static const std::regex pasted_name(R"(^pasted-\d{8}-\d{6}(-\d+)?\.png$)");
    check(std::regex_match(name, pasted_name), name + ", doesn't follow pasted-<yyyyMMdd-HHmmss>.png");
}

}  // namespace agendo::selftest
