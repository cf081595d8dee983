// Item lists and lookups of AgendoRepo on small fixture repos: the list
// order, the folder an item belongs to, ids, duplicates and search scopes.
#include "repo/repo.h"

#include "fixtures.h"
#include "repo/planning/instructions.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Joins the parts with nothing between them, so `lines` must end in its own line break or the
// closing `---` sticks to the last key. with_front("title: beta\n") gives "---\ntitle:
// beta\n---\n".
std::string with_front(std::string_view lines, std::string_view body = "")
{
    return "---\n" + std::string(lines) + "---\n" + std::string(body);
}

// Writes neither a type nor a status, so in these fixtures an item's type has to come from its id
// or its folder. An empty `created` leaves the key out altogether instead of writing an empty
// value, which is how the undated items are made.
std::string item_text(std::string_view id, std::string_view title, std::string_view created = "")
{
    std::string lines = "id: " + std::string(id) + "\ntitle: " + std::string(title) + "\n";
    if (!created.empty()) lines += "created: " + std::string(created) + "\n";
    return with_front(lines);
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which items
// are there.
std::vector<std::string> titles(const std::vector<ItemSummary>& items)
{
    std::vector<std::string> out;
    for (const ItemSummary& item : items) out.push_back(item.title);
    return out;
}

std::vector<std::string> md_paths(const std::vector<ItemSummary>& items)
{
    std::vector<std::string> out;
    for (const ItemSummary& item : items) out.push_back(item.md_path);
    return out;
}

// Sets only what scopes and default_folder_among are given to work with here; kind, parent and the
// other fields keep their defaults. The name is read from rel_path before the string is moved
// away, so those two lines can't be swapped.
FolderNode agendo_node(std::string rel_path, std::uint32_t depth)
{
    FolderNode node;
    node.name = fs::path(rel_path).filename();
    node.rel_path = std::move(rel_path);
    node.depth = depth;
    node.is_agendo = true;
    return node;
}

}  // namespace

// The file names run from a to i in an order unlike the expected one, so a list left in path order
// would fail.
TEST(Listing, SortsByIdTypeNumberCreatedThenTitle)
{
    test::TempFolder folder;
    const std::string marker = instructions::marker_text(FolderKind::Mixed);
    folder.put("plans/.agendo.toml", marker);
    folder.put("plans/a.md", item_text("BUG-0001", "bug one"));
    folder.put("plans/b.md", with_front("title: beta\n"));
    folder.put("plans/c.md", item_text("FEAT-calm-heron-2X9A", "calm"));
    folder.put("plans/d.md", with_front("title: Alpha\n"));
    // An item can also be a folder with a README.md, and it sorts among the single files by its id
    // like the rest.
    folder.put("plans/e/README.md", item_text("FEAT-brave-otter-7K2M", "brave", "2024-05-01"));
    folder.put("plans/f.md", item_text("FEAT-0010", "ten"));
    folder.put("plans/g.md", item_text("FEAT-nope", "Alpine"));  // not a valid id: sorted by title
    folder.put("plans/h.md", item_text("feat-2", "two"));
    folder.put("plans/i.md", item_text("TASK-0001", "task"));
    const auto repo = AgendoRepo::open(folder.path().string());

    // Features come first, then bugs, then tasks, then items without a valid id. Within the
    // features, numbers compare as numbers (2 before 10) and come before the ids made of words. Of
    // those two, the dated "brave" precedes the undated "calm". The last three have no usable id
    // and go by title, which puts "Alpine" from g.md between "Alpha" and "beta".
    EXPECT_EQ(titles(repo->list_items("plans")),
              (std::vector<std::string>{"two", "ten", "brave", "calm", "bug one", "task", "Alpha", "Alpine", "beta"}));
}

TEST(Listing, ItemsTakeTheFolderKindAsASingleSummaryDoes)
{
    test::TempFolder folder;
    // A type written past the first 8 KiB doesn't count for the folder's kind,
    // which stays "tasks" from its name and so types the item that says nothing.
    folder.put("tasks/late.md", with_front("note: \"" + std::string(9000, 'x') + "\"\ntype: bug\n"));
    folder.put("tasks/notes.md", "Nothing to tell its type.\n");
    folder.put("tasks/done.md", with_front("type: task\nstatus: done\n"));
    folder.put("plain/notes.md", "Nothing either.\n");
    const auto repo = AgendoRepo::open(folder.path().string());

    // Two ways to the same summaries are compared: list_items works out the folder's kind for a
    // whole list, item() for one file. If they judged the kind differently, an item would change
    // its type depending on how it was opened.
    const std::vector<ItemSummary> listed = repo->list_items("tasks");
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(md_paths(listed), (std::vector<std::string>{"tasks/done.md", "tasks/late.md", "tasks/notes.md"}));
    for (const ItemSummary& item : listed) EXPECT_EQ(item, repo->item(item.md_path));
    // The late type line is still read for the item itself, so late.md is a bug inside a folder of
    // kind "tasks". notes.md has no type of its own and takes the folder's.
    EXPECT_EQ(listed[1].item_type, ItemType::Bug);
    EXPECT_EQ(listed[2].item_type, ItemType::Task);
    EXPECT_EQ(repo->folder("tasks").kind, FolderKind::Tasks);

    // Only done.md has a status. The two files without one count as open, so they must not drop
    // out of both filters.
    EXPECT_EQ(md_paths(repo->items("tasks", ItemFilter::Done)), (std::vector<std::string>{"tasks/done.md"}));
    EXPECT_EQ(md_paths(repo->items("tasks", ItemFilter::Open)),
              (std::vector<std::string>{"tasks/late.md", "tasks/notes.md"}));
    // Any folder can be listed; an ordinary one gives no type.
    const std::vector<ItemSummary> plain = repo->list_items("plain");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].item_type, std::nullopt);
}

// Three files must be skipped without failing the whole list: one whose name isn't valid UTF-8,
// one whose content isn't, and a README.md that is a link to a file outside the repo.
TEST(Listing, LeavesOutFilesItCantReadOrName)
{
    test::TempFolder outside;
    // The same id as good.md, on purpose: if the link were followed, duplicate_ids would report
    // BUG-0001 for two files.
    outside.put("secret.md", item_text("BUG-0001", "secret"));
    test::TempFolder folder;
    folder.put("bugs/good.md", item_text("BUG-0001", "good"));
    folder.put("bugs/bad\xFF.md", item_text("BUG-0002", "bad name"));
    folder.put("bugs/binary.md", "\xFF\xFE");
    // The folder's name holds an id of its own, BUG-0003, and even that doesn't make an item of it
    // while its README.md leads out of the repo.
    fs::create_directories(folder.path() / "bugs/BUG-0003-linked");
    fs::create_symlink(outside.path() / "secret.md", folder.path() / "bugs/BUG-0003-linked/README.md");
    const auto repo = AgendoRepo::open(folder.path().string());

    EXPECT_EQ(md_paths(repo->list_items("bugs")), (std::vector<std::string>{"bugs/good.md"}));
    EXPECT_EQ(md_paths(repo->all_items(ItemFilter::All)), (std::vector<std::string>{"bugs/good.md"}));
    EXPECT_EQ(repo->duplicate_ids(), std::vector<DuplicateId>{});  // the linked file's id isn't read
}

TEST(Lookups, FolderNodesAndTheAgendoFolderOfAnItem)
{
    test::TempFolder folder;
    folder.put("outer/.agendo.toml", "kind = \"mixed\"\n");
    // This item folder carries a marker itself, so it could be taken for the folder of its own
    // README.md. The item still belongs to "outer", the folder that holds the item folder.
    folder.put("outer/FEAT-0001-x/.agendo.toml", "kind = \"tasks\"\n");
    folder.put("outer/FEAT-0001-x/README.md", item_text("FEAT-0001", "x"));
    folder.put("outer/bugs/b.md", with_front("type: bug\n"));
    folder.put("loose.md", "x");
    folder.put("plain/deep/x.md", "x");
    const auto repo = AgendoRepo::open(folder.path().string());

    EXPECT_EQ(repo->item("outer/FEAT-0001-x/README.md").folder, "outer");
    // outer/bugs has no marker but counts as an agendo folder, and as the nearest one it wins over
    // the marked "outer".
    EXPECT_EQ(repo->item("outer/bugs/b.md").folder, "outer/bugs");
    EXPECT_EQ(test::caught([&] { repo->item("loose.md"); }).msg(), "loose.md isn't inside an agendo folder.");
    // The kind of error tells the cases apart: a file outside every agendo folder is NotFound,
    // while a missing file below an agendo folder gets as far as being read and fails with Io.
    EXPECT_EQ(test::caught([&] { repo->item("plain/deep/x.md"); }).kind(), AgendoError::Kind::NotFound);
    EXPECT_EQ(test::caught([&] { repo->item("outer/gone.md"); }).kind(), AgendoError::Kind::Io);

    // A trailing slash is accepted and dropped, so the node has the same rel_path as one asked for
    // without it.
    const FolderNode bugs = repo->folder("outer/bugs/");
    EXPECT_EQ(bugs.rel_path, "outer/bugs");
    EXPECT_EQ(bugs.parent, "outer");
    EXPECT_EQ(bugs.depth, 1u);
    EXPECT_EQ(bugs.kind, FolderKind::Bugs);
    // A folder at the top of the repo has no parent at all, not an empty string.
    EXPECT_EQ(repo->folder("outer").parent, std::nullopt);
    const AgendoError missing = test::caught([&] { repo->list_items("missing"); });
    EXPECT_EQ(missing.kind(), AgendoError::Kind::NotFound);
    EXPECT_EQ(missing.msg(), "The folder “missing” doesn't exist.");
    // An existing file asked for as a folder is NotFound, like a missing folder. A path that
    // climbs out of the repo is Invalid instead, whether or not anything exists there.
    EXPECT_EQ(test::caught([&] { repo->folder("loose.md"); }).kind(), AgendoError::Kind::NotFound);
    EXPECT_EQ(test::caught([&] { repo->folder("../x"); }).kind(), AgendoError::Kind::Invalid);
}

TEST(Lookups, FindsAndResolvesItemsByIdOrPath)
{
    test::TempFolder folder;
    folder.put("plans/.agendo.toml", "kind = \"features\"\n");
    folder.put("plans/x.md", item_text("FEAT-0007", "seven"));
    const auto repo = AgendoRepo::open(folder.path().string());

    // Ids match by type and number, not by their spelling: letter case and leading zeros don't
    // count, so "feat-7" finds the item written as FEAT-0007.
    ASSERT_TRUE(repo->find_item("feat-0007"));
    EXPECT_EQ(repo->find_item("feat-7")->md_path, "plans/x.md");
    EXPECT_FALSE(repo->find_item("FEAT-0008"));

    // A path that names a file comes back exactly as it was given, "./" included; only an id is
    // turned into the item's path. Callers that compare paths can't rely on a normalized result.
    EXPECT_EQ(repo->resolve_item("plans/x.md"), "plans/x.md");
    EXPECT_EQ(repo->resolve_item("./plans/x.md"), "./plans/x.md");
    EXPECT_EQ(repo->resolve_item("FEAT-0007"), "plans/x.md");
    // No x.md lies at the top of the repo, so the text is looked up as an id and the message
    // speaks of an id. A path with ".." is refused as a path and never reported as an unknown id.
    EXPECT_EQ(test::caught([&] { repo->resolve_item("x.md"); }).msg(), "No item has the id “x.md”.");
    EXPECT_EQ(test::caught([&] { repo->resolve_item("../x.md"); }).msg(), "“../x.md” isn't a path inside the repo");
}

TEST(Lookups, DuplicateIdsOldestFirstAcrossFolders)
{
    test::TempFolder folder;
    folder.put("a/.agendo.toml", "kind = \"mixed\"\n");
    folder.put("b/.agendo.toml", "kind = \"mixed\"\n");
    folder.put("a/x.md", item_text("BUG-0001", "x", "2024-01-02"));
    // Spelled differently from the id in a/x.md but the same one, so both files end up in one
    // entry under the normal form BUG-0001.
    folder.put("b/y.md", item_text("bug-1", "y"));
    folder.put("a/FEAT-0003.md", item_text("FEAT-0003", "f", "2024-01-01"));
    folder.put("b/FEAT-0003-z/README.md", "# An id only in its folder's name\n");
    // Used once, so it must not show up in the result.
    folder.put("b/u.md", item_text("TASK-0001", "unique", "2024-01-01"));
    folder.put("b/v.md", item_text("TASK-0002", "v", "2024-01-01"));
    folder.put("a/w.md", item_text("TASK-0002", "w", "2024-01-01"));
    const auto repo = AgendoRepo::open(folder.path().string());

    // Entries are in the order of their ids. Within an entry, a file without a date counts as the
    // oldest: b/y.md precedes a/x.md of 2024-01-02, and the README.md whose id is only in its
    // folder's name precedes the dated file. Equal dates fall back to the path, so a/w.md precedes
    // b/v.md.
    EXPECT_EQ(repo->duplicate_ids(), (std::vector<DuplicateId>{{"BUG-0001", {"b/y.md", "a/x.md"}},
                                                              {"FEAT-0003", {"b/FEAT-0003-z/README.md", "a/FEAT-0003.md"}},
                                                              {"TASK-0002", {"a/w.md", "b/v.md"}}}));
}

// Many ids, some used two or three times across folders, against a map of every id's files.
TEST(Lookups, DuplicateIdsAreThoseAMapOfEveryIdFinds)
{
    test::TempFolder folder;
    folder.put("a/.agendo.toml", "kind = \"mixed\"\n");
    folder.put("b/.agendo.toml", "kind = \"mixed\"\n");
    std::map<std::string, std::vector<std::string>> files_by_id;
    for (int i = 0; i < 240; ++i) {
        // 37 and 170 share no factor, so i from 0 to 169 gives each id once and the remaining 70
        // values give an id a second time. For example, i = 0 and i = 170 both give TASK-0000, in
        // b/item-000.md and b/item-170.md. The ids don't come in rising order, so the result needs
        // real sorting.
        const std::string id = fmt::format("TASK-{:04}", (i * 37) % 170);
        const std::string md = fmt::format("{}/item-{:03}.md", i % 2 ? "a" : "b", i);
        folder.put(md, item_text(id, "t", "2024-01-01"));
        files_by_id[id].push_back(md);
    }
    std::vector<DuplicateId> expected;
    // The map walks its ids in text order, which equals number order because they are padded to
    // four digits. The files all have the same date, so sorting them by path gives the order
    // duplicate_ids falls back to.
    for (auto& [id, files] : files_by_id) {
        std::sort(files.begin(), files.end());
        if (files.size() >= 2) expected.push_back({id, files});
    }
    const auto repo = AgendoRepo::open(folder.path().string());
    EXPECT_EQ(repo->duplicate_ids(), expected);
}

TEST(Lookups, AllItemsOnceUnderTheirNearestFolder)
{
    test::TempFolder folder;
    folder.put("outer/.agendo.toml", "kind = \"mixed\"\n");
    folder.put("outer/a.md", with_front("type: feature\nstatus: done\n"));
    folder.put("outer/bugs/b.md", with_front("type: bug\n"));
    folder.put("Zeta/.agendo.toml", "kind = \"tasks\"\n");
    folder.put("Zeta/c.md", "x");
    folder.put("plain/d.md", "x");
    const auto repo = AgendoRepo::open(folder.path().string());

    const std::vector<ItemSummary> all = repo->all_items(ItemFilter::All);
    // b.md lies below both "outer" and "outer/bugs" but is listed once, under the nearer one.
    // "outer" comes before "Zeta" although capitals sort first by byte, so letter case is ignored
    // in the folder order. plain/d.md isn't in an agendo folder and is left out.
    EXPECT_EQ(md_paths(all), (std::vector<std::string>{"outer/a.md", "outer/bugs/b.md", "Zeta/c.md"}));
    EXPECT_EQ(all[1].folder, "outer/bugs");
    // c.md holds no type; it gets one from the kind in Zeta's marker.
    EXPECT_EQ(all[2].item_type, ItemType::Task);
    EXPECT_EQ(md_paths(repo->all_items(ItemFilter::Open)), (std::vector<std::string>{"outer/bugs/b.md", "Zeta/c.md"}));
}

TEST(Lookups, ScopesAndTheDefaultFolder)
{
    const std::vector<FolderNode> folders = {agendo_node(".plans", 0), agendo_node("a", 0), agendo_node("a/b", 1)};
    // The scopes are the agendo folders around the path, nearest first, followed by the default
    // folder. The item folder FEAT-1-x isn't among the nodes and adds nothing.
    EXPECT_EQ(AgendoRepo::scopes(folders, "a/b/FEAT-1-x/README.md"), (std::vector<std::string>{"a/b", "a", ".plans"}));
    // The default folder contains this path itself and must not be named twice.
    EXPECT_EQ(AgendoRepo::scopes(folders, ".plans"), (std::vector<std::string>{".plans"}));
    // With the leading slash it doesn't match the folder "a", so only the default folder is left,
    // just as when no path is given.
    EXPECT_EQ(AgendoRepo::scopes(folders, "/a"), (std::vector<std::string>{".plans"}));
    EXPECT_EQ(AgendoRepo::scopes(folders, std::nullopt), (std::vector<std::string>{".plans"}));
    EXPECT_EQ(AgendoRepo::scopes({}, "a/b"), (std::vector<std::string>{}));

    const auto default_of = [](std::vector<FolderNode> nodes) { return AgendoRepo::default_folder_among(nodes); };
    // The name decides before the position: ".plans" wins over "Plans" and "Plans" over other
    // names, wherever they stand in the list. With none of these names, the first folder is taken,
    // and an empty list gives no default.
    EXPECT_EQ(default_of({agendo_node("Plans", 0), agendo_node(".plans", 0)}), ".plans");
    EXPECT_EQ(default_of({agendo_node("docs", 0), agendo_node("Plans", 0)}), "Plans");
    EXPECT_EQ(default_of({agendo_node("docs", 0), agendo_node("work", 0)}), "docs");
    EXPECT_EQ(default_of({agendo_node("docs/.plans", 1)}), "docs/.plans");
    EXPECT_EQ(default_of({}), std::nullopt);
}

TEST(Lookups, WritesInstructionsOnlyForAgendoFolders)
{
    test::TempFolder folder;
    folder.put("bugs/a.md", "x");
    folder.put("plain/main.c", "x");
    const auto repo = AgendoRepo::open(folder.path().string());

    // The refusal has to come before anything is written; otherwise the new marker would turn an
    // ordinary folder into an agendo folder.
    const AgendoError refused = test::caught([&] { repo->write_instructions("plain"); });
    EXPECT_EQ(refused.kind(), AgendoError::Kind::Invalid);
    EXPECT_EQ(refused.msg(), "“plain” isn't an agendo folder.");
    EXPECT_FALSE(fs::exists(folder.path() / "plain" / ".agendo.toml"));

    repo->write_instructions("bugs");
    // Nobody passes a kind here. The one found for the unmarked folder is written down, so it no
    // longer depends on how the folder was detected.
    EXPECT_EQ(test::slurp(folder.path() / "bugs" / ".agendo.toml"), instructions::marker_text(FolderKind::Bugs));
    // The same repo object sees the new files without being opened again.
    EXPECT_TRUE(repo->folder("bugs").has_instructions);
    EXPECT_EQ(repo->folder("bugs").detected_by, "marker");
}
