// Walks kept past the process's watch cap: the stamps a walk took vouch for
// the folders no journal watches, so that it is given again while nothing
// changed there, and walked again at the first call after any change.
#include "repo/planning/instructions.h"
#include "repo/scan/change_journal.h"
#include "repo/scan/discover.h"
#include "repo/scan/item_listing.h"
#include "repo/scan/scan.h"
#include "repo/scan/walk_context.h"

#include "fixtures.h"
#include "support/date_back.h"
#include "support/lowered_watch_cap.h"
#include "support/repo_caches.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace agendo;
using namespace agendo::scan;
namespace fs = std::filesystem;

namespace {

std::string item_text(std::string_view id, std::string_view title)
{
    return fmt::format("---\nid: {}\ntype: feature\ntitle: {}\n---\n", id, title);
}

// plans: an agendo folder of two item folders, and a third two grouping folders down.
fs::path put_repo(const test::TempFolder& folder)
{
    folder.put("repo/plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    folder.put("repo/plans/FEAT-0001-alpha/README.md", item_text("FEAT-0001", "Alpha"));
    folder.put("repo/plans/FEAT-0002-beta/README.md", item_text("FEAT-0002", "Beta"));
    folder.put("repo/plans/group/sub/FEAT-0003-gamma/README.md", item_text("FEAT-0003", "Gamma"));
    const fs::path root = fs::canonical(folder.path() / "repo");
    test::date_back_tree(root);
    return root;
}

// One repo object's caches and kept walks, called as the object's calls walk.
class Walks {
public:
    explicit Walks(fs::path root) : root_(std::move(root)), journal_(root_.native()) {}

    // What the folder walk, the item list of plans and the id collection
    // say, each in a call of its own; `given` counts those given again whole.
    std::string call(int* given = nullptr)
    {
        std::string said;
        int kept = 0;
        std::vector<FolderNode> agendo;
        {
            WalkContext walk = context();
            for (const Detected& found : detect_folders(root_, &walk)) {
                said += fmt::format("folder {} {}\n", found.node.rel_path, found.node.is_agendo);
                if (found.node.is_agendo) agendo.push_back(found.node);
            }
            kept += walk.took_kept;
        }
        {
            WalkContext walk = context();
            Detected plans = detect_folder(root_, root_ / "plans", std::nullopt, 0, &walk);
            for (const ItemSummary& item : listing::list_folder(root_, root_ / "plans", plans, &walk)) {
                said += fmt::format("item {} {}\n", item.md_path, item.title);
            }
            kept += walk.took_kept;
        }
        {
            WalkContext walk = context();
            for (const auto& ids : items::collect_ids_by_folder(root_, agendo, walk)) {
                for (const auto& entry : ids->entries) said += fmt::format("id {}\n", entry.id);
            }
            kept += walk.took_kept;
        }
        journal_.finish_arming();
        if (given) *given = kept;
        return said;
    }

    const ChangeJournal& journal() const { return journal_; }

private:
    WalkContext context() { return caches_.call(journal_); }

    fs::path root_;
    ChangeJournal journal_;
    test::RepoCaches caches_;
};

struct Change {
    std::string name;
    std::function<void(const fs::path& root)> make;
};

TEST(KeptWalks, PastTheWatchCapStampsVouchAndEveryChangeIsSeenAtTheNextCall)
{
    const std::vector<Change> changes = {
        {"item added",
         [](const fs::path& root) {
             fs::create_directory(root / "plans/FEAT-0004-delta");
             std::ofstream(root / "plans/FEAT-0004-delta/README.md") << item_text("FEAT-0004", "Delta");
         }},
        {"item removed", [](const fs::path& root) { fs::remove_all(root / "plans/FEAT-0002-beta"); }},
        {"item renamed",
         [](const fs::path& root) { fs::rename(root / "plans/FEAT-0002-beta", root / "plans/FEAT-0005-beta"); }},
        {"header edited to the same size",
         [](const fs::path& root) {
             std::ofstream(root / "plans/FEAT-0002-beta/README.md") << item_text("FEAT-0001", "Bets");
         }},
        {"folder added deep down",
         [](const fs::path& root) {
             fs::create_directory(root / "plans/group/sub/FEAT-0006-deep");
             std::ofstream(root / "plans/group/sub/FEAT-0006-deep/README.md") << item_text("FEAT-0006", "Deep");
         }},
        {"folder removed deep down",
         [](const fs::path& root) { fs::remove_all(root / "plans/group/sub/FEAT-0003-gamma"); }},
        {"marker added deep down",
         [](const fs::path& root) {
             std::ofstream(root / "plans/group/sub/.agendo.toml") << instructions::marker_text(FolderKind::Bugs);
         }},
    };
    // The root watched alone, or with plans and one more folder: the stamps vouch for the rest.
    for (const std::size_t cap : {1, 3}) {
        const test::LoweredWatchCap lowered(cap);
        for (const Change& change : changes) {
            SCOPED_TRACE(fmt::format("{} with {} watches", change.name, cap));
            test::TempFolder folder("kept");
            const fs::path root = put_repo(folder);
            Walks walks(root);
            for (int round = 0; round < 3; ++round) walks.call();
            int given = 0;
            const std::string before = walks.call(&given);
            ASSERT_EQ(given, 3) << "not every walk was given again";
            ASSERT_LE(walks.journal().watched(), cap);

            change.make(root);
            // Only the status-change times tell.
            test::date_back_tree(root);
            const std::string seen = walks.call();
            const std::string now = Walks(root).call();
            ASSERT_NE(now, before);
            EXPECT_EQ(seen, now);
        }
    }
}

}  // namespace
