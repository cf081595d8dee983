// The repo's caches of item files, folder listings, status answers and walks:
// a change made behind the repo's back is seen at the next call, whatever
// its times say, whether the repo goes by status stamps or by change notices.
#include "repo/repo.h"
#include "repo/planning/instructions.h"
#include "repo/scan/item_headers.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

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
    // Every reader four times: from the fourth call on walks are kept, and
    // answers given again while the change journal vouches for them.
    ByJournal,
};

std::string warmed_name(const ::testing::TestParamInfo<Warmed>& info)
{
    return info.param == Warmed::ByStamps ? "ByStamps" : "ByJournal";
}

void warm_up(Warmed warmed, const fs::path& root, const std::function<void()>& every_reader)
{
    for (int round = 0; round < (warmed == Warmed::ByJournal ? 4 : 1); ++round) every_reader();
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
        warm_up(GetParam(), folder.path(), [&] { call_everything(); });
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
    warm_up(GetParam(), folder.path(), [&] { call_everything(); });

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
