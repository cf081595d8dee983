// The repo's caches of item files, folder listings, status answers and walks:
// a change made behind the repo's back is seen at the next call, whatever
// its times say, whether the repo goes by status stamps or by change notices.
#include "repo/repo.h"
#include "repo/planning/instructions.h"
#include "repo/scan/item_headers.h"

#include "fixtures.h"
#include "support/lowered_watch_cap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>
#include <optional>
#include <tuple>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view alpha = "plans/FEAT-0001-alpha/README.md";
constexpr std::string_view beta = "plans/FEAT-0002-beta/README.md";

// Old enough for the cache to keep what it reads.
void date_back(const fs::path& file)
{
    const timespec may_2024{1714521600, 123456789};
    const timespec times[2] = {may_2024, may_2024};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// How the repo object had last seen its folder when it changed.
enum class Warmed {
    // Every reader once, then the root moved away and back: the change
    // journal forgets every watch, and the next call goes by status stamps.
    ByStamps,
    // Every reader four times: walks are kept, and kept answers given again
    // while the change journal vouches for them.
    ByJournal,
    // As ByJournal, but the process may watch the root alone: the stamps the
    // kept walks took vouch for the rest.
    PastTheWatchCap,
};

std::string warmed_name(const ::testing::TestParamInfo<Warmed>& info)
{
    switch (info.param) {
    case Warmed::ByStamps: return "ByStamps";
    case Warmed::ByJournal: return "ByJournal";
    case Warmed::PastTheWatchCap: return "PastTheWatchCap";
    }
    return "";
}

void warm_up(Warmed warmed, const fs::path& root, const std::function<void()>& every_reader)
{
    for (int round = 0; round < (warmed == Warmed::ByStamps ? 1 : 4); ++round) every_reader();
    if (warmed == Warmed::ByStamps) {
        const fs::path away = root.native() + "-away";
        fs::rename(root, away);
        fs::rename(away, root);
    }
}

class ItemHeadersTest : public ::testing::TestWithParam<Warmed> {
protected:
    void SetUp() override
    {
        folder.put("plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
        date_back(folder.put(alpha, "---\nid: FEAT-0001\ntype: feature\ntitle: Alpha\n---\n"));
        date_back(folder.put(beta, "---\nid: FEAT-0002\ntype: feature\ntitle: Betas\n---\n"));
        repo = AgendoRepo::open(folder.path().string());
        warm_up(GetParam(), folder.path(), [&] {
            call_everything();
            repo->finish_arming();
        });
    }

    // Every reader of item files, so that each has filled the cache.
    void call_everything() const
    {
        repo->scan();
        repo->list_items("plans");
        repo->all_items(ItemFilter::All);
        repo->find_item("FEAT-0001");
        repo->duplicate_ids();
    }

    std::vector<std::string> titles() const
    {
        std::vector<std::string> found;
        for (const ItemSummary& item : repo->list_items("plans")) found.push_back(item.md_path + " " + item.title);
        return found;
    }

    test::TempFolder folder;
    std::shared_ptr<AgendoRepo> repo;
};

TEST_P(ItemHeadersTest, AFileEditedInPlaceUnderTheSameTimesIsReadAgain)
{
    // Same size, same inode, and the modification time put back to the
    // nanosecond: only the status-change time tells.
    const fs::path file = folder.put(beta, "---\nid: FEAT-0001\ntype: bug    \ntitle: Gamma\n---\n");
    date_back(file);

    const RepoScan scan = repo->scan();
    ASSERT_EQ(scan.folders.size(), 1u);
    EXPECT_EQ(scan.folders[0].feature_count, 1u);
    EXPECT_EQ(scan.folders[0].bug_count, 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{std::string(alpha) + " Alpha", std::string(beta) + " Gamma"}));
    const auto all = repo->all_items(ItemFilter::All);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].item_type, ItemType::Bug);
    EXPECT_FALSE(repo->find_item("FEAT-0002"));
    EXPECT_EQ(repo->duplicate_ids(),
              (std::vector<DuplicateId>{{"FEAT-0001", {std::string(alpha), std::string(beta)}}}));
}

TEST_P(ItemHeadersTest, RenamedAndDeletedItemsAreSeenAtTheNextCall)
{
    // The folder renamed: the same file, times and inode under a new path.
    fs::rename(folder.path() / "plans/FEAT-0002-beta", folder.path() / "plans/FEAT-0003-gamma");
    EXPECT_EQ(titles(), (std::vector<std::string>{std::string(alpha) + " Alpha",
                                                  "plans/FEAT-0003-gamma/README.md Betas"}));

    // Another file, dated as the old one, moved into the path of one deleted.
    fs::remove(folder.path() / alpha);
    const fs::path other = folder.put("elsewhere.md", "---\nid: FEAT-0002\ntype: feature\ntitle: Delta\n---\n");
    date_back(other);
    fs::rename(other, folder.path() / alpha);
    EXPECT_EQ(titles(), (std::vector<std::string>{std::string(alpha) + " Delta",
                                                  "plans/FEAT-0003-gamma/README.md Betas"}));
    EXPECT_EQ(repo->duplicate_ids(), (std::vector<DuplicateId>{{"FEAT-0002", {std::string(alpha),
                                                                               "plans/FEAT-0003-gamma/README.md"}}}));
    EXPECT_EQ(repo->find_item("FEAT-0002")->title, "Delta");

    fs::remove_all(folder.path() / "plans/FEAT-0003-gamma");
    EXPECT_EQ(repo->all_items(ItemFilter::All).size(), 1u);
    EXPECT_TRUE(repo->duplicate_ids().empty());
    EXPECT_EQ(repo->scan().folders[0].feature_count, 1u);
}

TEST_P(ItemHeadersTest, AFolderChangedBehindTheRepoIsListedAgain)
{
    // The folders dated back too, so that their listings are kept.
    for (const char* dated : {"plans", "plans/FEAT-0001-alpha", "plans/FEAT-0002-beta"}) date_back(folder.path() / dated);
    warm_up(GetParam(), folder.path(), [&] {
        call_everything();
        repo->finish_arming();
    });

    // A marker makes beta's folder an agendo folder of its own. Its
    // modification time is put back: only its status-change time tells.
    folder.put("plans/FEAT-0002-beta/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    date_back(folder.path() / "plans/FEAT-0002-beta");

    const RepoScan scan = repo->scan();
    ASSERT_EQ(scan.folders.size(), 2u);
    EXPECT_EQ(scan.folders[1].rel_path, "plans/FEAT-0002-beta");
    EXPECT_EQ(scan.folders[0].feature_count, 1u);
    EXPECT_EQ(titles(), (std::vector<std::string>{std::string(alpha) + " Alpha"}));
    EXPECT_EQ(repo->all_items(ItemFilter::All).size(), 1u);
    EXPECT_FALSE(repo->find_item("FEAT-0002"));
}

INSTANTIATE_TEST_SUITE_P(ItemHeaders, ItemHeadersTest, ::testing::Values(Warmed::ByStamps, Warmed::ByJournal),
                         warmed_name);

// A change to a repo that its object has read: every reader's answer, the
// first call after the change included, is a fresh repo object's answer.
std::string item_text(std::string_view id, std::string_view type, std::string_view title)
{
    return fmt::format("---\nid: {}\ntype: {}\ntitle: {}\n---\n", id, type, title);
}

// plans: an agendo folder by its marker, with instructions, two item folders,
// a grouping folder and a nested agendo folder; linked: an agendo folder
// whose AGENTS.md links into library, and whose items the journal can't
// vouch for, one hard-linked from outside the repo and one whose file links
// into library, so that plans' walks are kept apart from them; refs: an
// ordinary folder but for a link to an item folder deep in library; bugs: an
// agendo folder by its name; notes: an ordinary folder with an empty
// AGENTS.md. All dated back, so that every cache keeps what it reads.
void put_repo(const test::TempFolder& folder)
{
    folder.put("repo/plans/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    folder.put("repo/plans/AGENTS.md", instructions::agents_text(std::nullopt, FolderKind::Mixed));
    folder.put("repo/plans/FEAT-0001-alpha/README.md", item_text("FEAT-0001", "feature", "Alpha"));
    folder.put("repo/plans/FEAT-0002-beta/README.md", item_text("FEAT-0002", "feature", "Beta"));
    folder.put("repo/plans/group/BUG-0003-gamma.md", item_text("BUG-0003", "bug", "Gamma"));
    folder.put("repo/plans/FEAT-0005-nested/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    folder.put("repo/plans/FEAT-0005-nested/README.md", item_text("FEAT-0005", "feature", "Nested"));
    folder.put("repo/library/shared.txt", item_text("FEAT-0006", "feature", "Shared"));
    folder.put("repo/library/agents.md", "");
    folder.put("repo/library/a/b/c/deep/README.md", item_text("TASK-0012", "task", "Deep"));
    folder.put("repo/linked/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
    fs::create_symlink("../library/agents.md", folder.path() / "repo/linked/AGENTS.md");
    folder.put("repo/linked/FEAT-0004-linked/README.md", item_text("FEAT-0004", "feature", "Linked"));
    fs::create_hard_link(folder.path() / "repo/linked/FEAT-0004-linked/README.md", folder.path() / "outside.md");
    fs::create_directories(folder.path() / "repo/linked/FEAT-0006-shared");
    fs::create_symlink("../../library/shared.txt", folder.path() / "repo/linked/FEAT-0006-shared/README.md");
    fs::create_directories(folder.path() / "repo/refs");
    fs::create_directory_symlink("../library/a/b/c/deep", folder.path() / "repo/refs/deep");
    folder.put("repo/bugs/overview.md", "# Overview\n");
    folder.put("repo/notes/AGENTS.md", "");
    folder.put("repo/notes/idea.md", "# Idea\n");
    date_back(folder.path() / "repo");
    for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "repo")) {
        if (!entry.is_symlink()) date_back(entry.path());
    }
}

std::string describe(const FolderNode& node)
{
    return fmt::format("{} in {} at {}: agendo {} by \"{}\", kind {}, {}/{}/{}/{} items, instructions {}",
                       node.rel_path, node.parent.value_or("-"), node.depth, node.is_agendo, node.detected_by,
                       int(node.kind), node.feature_count, node.bug_count, node.task_count, node.unknown_count,
                       node.has_instructions);
}

std::string describe(const ItemSummary& item)
{
    return fmt::format("{} in {} ({}): {} {} \"{}\"", item.md_path, item.folder, item.item_dir.value_or("-"),
                       item.id.value_or("-"), item.item_type ? int(*item.item_type) : -1, item.title);
}

std::string describe(const std::vector<ItemSummary>& items)
{
    std::string out;
    for (const ItemSummary& item : items) out += "\n  " + describe(item);
    return out;
}

// The answer of a call that may fail.
std::string answer(const std::function<std::string()>& call)
{
    try {
        return call();
    } catch (const AgendoError& error) {
        return "error: " + error.msg();
    }
}

struct Reader {
    std::string name;
    std::function<std::string(const AgendoRepo&)> read;
};

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = {
        {"scan",
         [](const AgendoRepo& repo) {
             const RepoScan scan = repo.scan();
             std::string out;
             for (const FolderNode& node : scan.folders) out += "\n  " + describe(node);
             for (const SpecFile& spec : scan.specs) {
                 out += fmt::format("\n  spec {} in {}: \"{}\", agendo folder {}", spec.md_path, spec.dir, spec.title,
                                    spec.has_agendo_folder);
             }
             return out;
         }},
        {"folder", [](const AgendoRepo& repo) { return answer([&] { return describe(repo.folder("plans")); }); }},
        {"list_items",
         [](const AgendoRepo& repo) { return answer([&] { return describe(repo.list_items("plans")); }); }},
        {"all_items", [](const AgendoRepo& repo) { return describe(repo.all_items(ItemFilter::All)); }},
        {"find_item",
         [](const AgendoRepo& repo) {
             std::string out;
             for (const char* id : {"FEAT-0004", "FEAT-0001", "FEAT-0002", "BUG-0003", "FEAT-0005", "FEAT-0006",
                                    "TASK-0009", "TASK-0011"}) {
                 const auto found = repo.find_item(id);
                 out += "\n  " + (found ? describe(*found) : fmt::format("no {}", id));
             }
             return out;
         }},
        {"duplicate_ids",
         [](const AgendoRepo& repo) {
             std::string out;
             for (const DuplicateId& duplicate : repo.duplicate_ids()) {
                 out += fmt::format("\n  {}: {}", duplicate.id, fmt::join(duplicate.md_paths, ", "));
             }
             return out;
         }},
        // The ids `next_id` draws around.
        {"ids_in_use",
         [](const AgendoRepo& repo) { return fmt::format("{}", fmt::join(repo.ids_in_use(), ", ")); }},
    };
    return all;
}

// Every reader's answer, asked from `first` on, said in the readers' order.
std::string answers(const AgendoRepo& repo, std::size_t first = 0)
{
    std::vector<std::string> said(readers().size());
    for (std::size_t asked = 0; asked < said.size(); ++asked) {
        const Reader& reader = readers()[(first + asked) % said.size()];
        said[(first + asked) % said.size()] = reader.name + ":" + reader.read(repo);
    }
    return fmt::format("{}", fmt::join(said, "\n"));
}

struct Change {
    std::string name;
    std::function<void(const test::TempFolder&)> make;
};

void PrintTo(const Change& change, std::ostream* out)
{
    *out << change.name;
}

const std::vector<Change>& changes()
{
    static const std::vector<Change> all = {
        {"AgendoFolderRenamed",
         [](const test::TempFolder& folder) {
             fs::rename(folder.path() / "repo/plans", folder.path() / "repo/roadmap");
         }},
        {"ItemFolderRenamed",
         [](const test::TempFolder& folder) {
             fs::rename(folder.path() / "repo/plans/FEAT-0002-beta", folder.path() / "repo/plans/FEAT-0006-delta");
         }},
        {"ItemFolderMovedOutEditedAndMovedBack",
         [](const test::TempFolder& folder) {
             fs::rename(folder.path() / "repo/plans/FEAT-0001-alpha", folder.path() / "parked");
             folder.put("parked/README.md", item_text("FEAT-0001", "feature", "Parked"));
             fs::rename(folder.path() / "parked", folder.path() / "repo/plans/FEAT-0001-alpha");
         }},
        {"ItemFoldersSwapped",
         [](const test::TempFolder& folder) {
             const fs::path alpha = folder.path() / "repo/plans/FEAT-0001-alpha";
             const fs::path beta = folder.path() / "repo/plans/FEAT-0002-beta";
             ASSERT_EQ(::renameat2(AT_FDCWD, alpha.c_str(), AT_FDCWD, beta.c_str(), RENAME_EXCHANGE), 0);
         }},
        {"MarkerAddedToAnItemFolder",
         [](const test::TempFolder& folder) {
             folder.put("repo/plans/FEAT-0001-alpha/.agendo.toml", instructions::marker_text(FolderKind::Mixed));
         }},
        {"MarkerRemovedFromAnItemFolder",
         [](const test::TempFolder& folder) {
             fs::remove(folder.path() / "repo/plans/FEAT-0005-nested/.agendo.toml");
         }},
        {"MarkerKindEdited",
         [](const test::TempFolder& folder) {
             folder.put("repo/plans/FEAT-0005-nested/.agendo.toml", instructions::marker_text(FolderKind::Bugs));
         }},
        {"InstructionsEmptied", [](const test::TempFolder& folder) { folder.put("repo/plans/AGENTS.md", ""); }},
        {"InstructionsFilled",
         [](const test::TempFolder& folder) {
             folder.put("repo/notes/AGENTS.md", instructions::agents_text(std::nullopt, FolderKind::Mixed));
         }},
        // A copy, so that the id is carried twice.
        {"ItemFileAddedToAGroupingFolder",
         [](const test::TempFolder& folder) {
             folder.put("repo/plans/group/FEAT-0001-copy.md", item_text("FEAT-0001", "bug", "Copy"));
         }},
        {"ItemEditedThroughAHardLinkFromOutside",
         [](const test::TempFolder& folder) { folder.put("outside.md", item_text("FEAT-0004", "bug", "Relinked")); }},
        {"LinkedItemFileEditedAtItsTarget",
         [](const test::TempFolder& folder) {
             folder.put("repo/library/shared.txt", item_text("FEAT-0006", "bug", "Reshared"));
         }},
        {"LinkedInstructionsFilledAtTheirTarget",
         [](const test::TempFolder& folder) {
             folder.put("repo/library/agents.md", instructions::agents_text(std::nullopt, FolderKind::Mixed));
         }},
        {"LinkedItemFolderLosesItsIdAtItsTarget",
         [](const test::TempFolder& folder) { folder.put("repo/library/a/b/c/deep/README.md", "# Deep\n"); }},
        {"SourceFileAddedToAFolderNamedForAKind",
         [](const test::TempFolder& folder) { folder.put("repo/bugs/main.py", "print()\n"); }},
        {"IdWrittenIntoAFileOfAnOrdinaryFolder",
         [](const test::TempFolder& folder) {
             folder.put("repo/notes/idea.md", item_text("TASK-0011", "task", "Idea"));
         }},
        {"RootRenamedAndAnotherRepoPutAtItsPath",
         [](const test::TempFolder& folder) {
             fs::rename(folder.path() / "repo", folder.path() / "away");
             folder.put("repo/plans/.agendo.toml", instructions::marker_text(FolderKind::Tasks));
             folder.put("repo/plans/TASK-0009-other/README.md", item_text("TASK-0009", "task", "Other"));
         }},
    };
    return all;
}

class ChangedBehindTheRepo : public ::testing::TestWithParam<std::tuple<Warmed, Change>> {};

std::string change_name(const ::testing::TestParamInfo<std::tuple<Warmed, Change>>& info)
{
    return std::get<Change>(info.param).name + "_" + warmed_name({std::get<Warmed>(info.param), 0});
}

TEST_P(ChangedBehindTheRepo, IsSeenByTheVeryNextCall)
{
    const auto& [warmed, change] = GetParam();
    std::optional<test::LoweredWatchCap> root_alone;
    if (warmed == Warmed::PastTheWatchCap) root_alone.emplace(1);
    for (std::size_t first = 0; first < readers().size(); ++first) {
        SCOPED_TRACE(readers()[first].name + " called first");
        test::TempFolder folder("changed");
        put_repo(folder);
        const fs::path root = folder.path() / "repo";
        const auto repo = AgendoRepo::open(root.native());
        warm_up(warmed, root, [&] {
            answers(*repo);
            repo->finish_arming();
        });
        const std::string before = answers(*AgendoRepo::open(root.native()));

        change.make(folder);
        const std::string seen = answers(*repo, first);
        const std::string now = answers(*AgendoRepo::open(root.native()));
        ASSERT_NE(now, before);
        EXPECT_EQ(seen, now);
    }
}

INSTANTIATE_TEST_SUITE_P(ItemHeaders, ChangedBehindTheRepo,
                         ::testing::Combine(::testing::Values(Warmed::ByStamps, Warmed::ByJournal,
                                                              Warmed::PastTheWatchCap),
                                            ::testing::ValuesIn(changes())),
                         change_name);

TEST(ItemHeaders, KeepsOnlySettledFilesAndForgetsWhatAFullWalkDidNotAskFor)
{
    test::TempFolder folder;
    const fs::path root = fs::canonical(folder.path());
    const fs::path old_file = folder.put("a.md", "# A\n");
    date_back(old_file);
    const fs::path new_file = folder.put("b.md", "# B\n");

    scan::ItemHeaders headers;
    headers.get(root, items::ItemFile(old_file, false));
    headers.get(root, items::ItemFile(new_file, false));
    EXPECT_EQ(headers.size(), 1u);  // b.md was modified just now

    const std::uint64_t walk = headers.begin_walk();
    headers.forget_unseen(walk);
    EXPECT_EQ(headers.size(), 0u);
}

}  // namespace

// A folder moved away between the status of its item file and the read, and
// back: the file comes back with the stamp it had, and is read again.
TEST(ItemHeaders, AFileNotReadBecauseItsFolderMovedIsReadOnceTheFolderIsBack)
{
    test::TempFolder folder;
    const fs::path root = fs::canonical(folder.path());
    const fs::path file = folder.put("plans/alpha/README.md", "---\ntitle: Alpha\n---\n");
    date_back(file);
    struct stat info;
    ASSERT_EQ(::lstat(file.c_str(), &info), 0);

    scan::ItemHeaders headers;
    const items::ItemFile item(file, true);
    fs::rename(root / "plans/alpha", root / "plans/away");
    EXPECT_FALSE(headers.read(headers.names()->intern(file.native()), root, item, scan::Stamp(info), {})->text());
    fs::rename(root / "plans/away", root / "plans/alpha");

    const auto header = headers.get(root, item);
    ASSERT_TRUE(header->text());
    EXPECT_EQ(header->text()->summary.title, "Alpha");
}
