/*
 * Pins the text written to a folder's AGENTS.md, CLAUDE.md and .agendo.toml, and when those files
 * are rewritten or left alone. The first tests work on strings: managed_block builds the rules
 * block, agents_text and claude_text fit it or a pointer into existing text, and marker_text and
 * parse_marker are each other's counterpart. The next ones call write on temporary folders; it
 * does the marker first, then AGENTS.md, then CLAUDE.md, so a failure leaves the earlier files in
 * place. The last group goes through AgendoRepo, which adds path checks and decides whether a
 * write is needed. Expected file contents there are built with the string functions, so a failure
 * in those tests should be looked at first.
 */
#include "repo/planning/instructions.h"

#include "base/error.h"
#include "fixtures.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>
#include <string>

using namespace agendo;
using namespace agendo::instructions;
using agendo::test::caught;
using agendo::test::slurp;
using agendo::test::TempFolder;

namespace {

// Kept apart because it serves twice: as the expected text for the bugs folder, and as the
// replacement that turns another kind's block into the bugs block.
constexpr std::string_view bugs_paragraph = "This folder holds **bug reports** only (`type: bug`, ids `BUG-…`). Feature specs and tasks belong in their own or a mixed agendo folder.";

// A fresh AGENTS.md: the block, an empty line and the line that invites the owners' notes.
std::string fresh_agents_md(FolderKind kind)
{
    return managed_block(kind) +
           "\n<!-- Add your team's own notes for agents below this line. The Agendo never changes them. -->\n";
}

// A file replaced atomically gets a new inode; one left alone keeps its own.
ino_t inode(const fs::path& path)
{
    // Zeroed beforehand, so a path that doesn't exist gives inode 0. stat follows links, so for a
    // link this is the inode of its target.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

}  // namespace

// The rules prose is written once, in the block's template; what is checked here is what varies:
// the version, the folder's kind and the value lists taken from the model.
TEST(ManagedBlock, CarriesTheVersionTheKindAndTheModelsValues)
{
    // Shared by Mixed and Other: a folder without a definite kind gets the rules that allow all
    // three types.
    const std::string mixed = "This folder can hold **feature specs** (`type: feature`, ids `FEAT-…`), **bug reports** (`type: bug`, ids `BUG-…`) and **tasks** (`type: task`, ids `TASK-…`: work that is neither a feature nor a bug).";
    const struct {
        FolderKind kind;
        std::string paragraph;
    } cases[] = {
        {FolderKind::Features, "This folder holds **feature specs** only (`type: feature`, ids `FEAT-…`). Bug reports and tasks belong in their own or a mixed agendo folder."},
        {FolderKind::Bugs, std::string(bugs_paragraph)},
        {FolderKind::Tasks, "This folder holds **tasks** only (`type: task`, ids `TASK-…`): work that needs doing but is neither a feature nor a bug, such as upgrading a dependency or setting up CI. Features and bugs belong in their own or a mixed agendo folder."},
        {FolderKind::Mixed, mixed},
        {FolderKind::Other, mixed},
    };
    const std::string bugs_block = managed_block(FolderKind::Bugs);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(to_text(c.kind)));
        EXPECT_EQ(kind_paragraph(c.kind), c.paragraph);
        const std::string block = managed_block(c.kind);
        // The paragraph must sit exactly between the heading and the general rules, with one empty
        // line on each side. The version in this text has to be raised together with the one the
        // block is written with.
        EXPECT_TRUE(block.starts_with("<!-- agendo:begin v6 — written by the Agendo app; edits inside this block are "
                                      "replaced on upgrade -->\n# Agendo folder: rules for agents\n\n" +
                                      c.paragraph + "\n\nFollow these rules exactly."))
            << block;
        EXPECT_TRUE(block.ends_with(".\n<!-- agendo:end -->\n")) << block;
        std::string with_bugs_paragraph = block;
        // The position is looked up in the untouched block and used on its copy. If the paragraph
        // were missing, find would return npos and replace would throw.
        with_bugs_paragraph.replace(block.find(c.paragraph), c.paragraph.size(), bugs_paragraph);
        EXPECT_EQ(with_bugs_paragraph, bugs_block) << "the kind changes its paragraph alone";
        EXPECT_EQ(agents_text(std::nullopt, c.kind), fresh_agents_md(c.kind));
    }
    // Each text begins and ends with a line break, so it matches only a whole line; an additional
    // value at the end of a list would fail.
    for (const char* line : {
             "\nfix: none               # bugs: none | in-progress | fixed | wont-fix\n",
             "\npriority: medium        # low | medium | high | critical\n",
             "\n- Features have `implementation: none | partial | done` instead of `fix` and `verified`.\n",
             "\nFeature `status` values, in order: `proposed`, `planned`, `in-progress`, `partial`, `done`, `dropped`.\n",
             "\nBug `status` values, in order: `open`, `confirmed`, `in-progress`, `fixed`, `verified`, `wont-fix`, "
             "`duplicate`.\n",
             "\nTask `status` values, in order: `todo`, `in-progress`, `done`, `dropped`.\n",
         }) {
        EXPECT_NE(bugs_block.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(bugs_block.find("{}"), std::string::npos) << "every placeholder is filled";
}

TEST(AgentsText, ReplacesOnlyTheBlockAndKeepsTheOwnersText)
{
    const std::string block = managed_block(FolderKind::Tasks);
    // Ends in a line break just as the current block does, so the cases below can swap one for the
    // other without a change in the text around them.
    const std::string old_block =
        "<!-- agendo:begin v5 — written by the Agendo app -->\nold rules\n<!-- agendo:end -->\n";
    const std::string above = "# Team notes\n\nKeep  two spaces\tand a tab.\n\n";
    const std::string below = "\nNotes below — ü, no final line break";
    // The new block brings its own final line break, so one after the old end marker, LF or CRLF,
    // is swallowed; without that, each upgrade would add an empty line. A block counts only if its
    // end marker follows its begin marker; anything else is the owner's text and the new block
    // goes on top, after a byte-order mark if there is one. An empty file counts as existing text
    // and doesn't get the line inviting notes that a missing file gets.
    const struct {
        const char* name;
        std::string existing;
        std::string expected;
    } cases[] = {
        {"older block between notes", above + old_block + below, above + block + below},
        {"current block rewritten in place", block + "\nmine\n", block + "\nmine\n"},
        {"only one line break after the end marker is dropped", old_block + "\nx", block + "\nx"},
        {"a CRLF line break after the end marker is one line break", "a\r\n" + old_block.substr(0, old_block.size() - 1) + "\r\nb\r\n",
         "a\r\n" + block + "b\r\n"},
        {"text right after the end marker", "<!-- agendo:begin v1 --><!-- agendo:end -->tail", block + "tail"},
        {"only the first block is replaced", old_block + "mid\n" + old_block, block + "mid\n" + old_block},
        {"no block: new block on top", "# Ours\n", block + "\n# Ours\n"},
        {"no block: a byte-order mark stays first", "\xEF\xBB\xBF# Ours\n", "\xEF\xBB\xBF" + block + "\n# Ours\n"},
        {"empty file", "", block + "\n"},
        {"end marker before begin marker", "<!-- agendo:end -->\n<!-- agendo:begin v5\n",
         block + "\n<!-- agendo:end -->\n<!-- agendo:begin v5\n"},
        {"begin marker without end", "<!-- agendo:begin v5\nhalf\n", block + "\n<!-- agendo:begin v5\nhalf\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(agents_text(c.existing, FolderKind::Tasks), c.expected);
    }
}

TEST(AgentsText, OutdatedUnlessTheFirstBlockCarriesTheCurrentVersion)
{
    // Versions compare as numbers, so v12 is newer than v6 and v06 equals it. The number has to
    // fit in 32 bits: 4294967295 still does, 4294967296 counts as no version. A missing or
    // unreadable version means outdated, and so does a text without a block. Only the first block
    // is looked at, as only the first one gets replaced.
    const struct {
        std::string_view text;
        bool outdated;
    } cases[] = {
        {"<!-- agendo:begin v5 — x -->", true},
        {"<!-- agendo:begin v6 — x -->", false},
        {"<!-- agendo:begin v7", false},
        {"notes\n<!-- agendo:begin v12 -->", false},
        {"<!-- agendo:begin \n\t v06", false},
        {"<!-- agendo:begin -->", true},
        {"<!-- agendo:begin v -->", true},
        {"<!-- agendo:begin V6", true},
        {"<!-- agendo:begin v-6", true},
        {"<!-- agendo:begin v4294967296", true},
        {"<!-- agendo:begin v4294967295", false},
        {"<!-- agendo:begin", true},
        {"no block at all", true},
        {"", true},
        {"<!-- agendo:begin v5 --> <!-- agendo:begin v6 -->", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(is_outdated_text(c.text), c.outdated);
    }
    // Ties the version that managed_block writes to the one is_outdated_text asks for. If they
    // drifted apart, a fresh file would be outdated at once and be rewritten time after time.
    EXPECT_FALSE(is_outdated_text(managed_block(FolderKind::Bugs)));
}

TEST(ClaudeText, PointsAtAgentsMdOnce)
{
    const std::string fresh =
        "<!-- Written by the Agendo app. Claude Code loads the agendo rules from AGENTS.md. -->\n@AGENTS.md\n";
    // The argument nullopt means there is no file, while the result nullopt means there is nothing
    // to write. A mention of @AGENTS.md anywhere in the text is enough for the latter, which is
    // what stops a second write from adding the header again.
    EXPECT_EQ(claude_text(std::nullopt), fresh);
    EXPECT_EQ(claude_text("Our own rules.\nSee @AGENTS.md too.\n"), std::nullopt);
    EXPECT_EQ(claude_text("Our own rules.\n"), fresh + "\nOur own rules.\n");
    EXPECT_EQ(claude_text(""), fresh + "\n");
    EXPECT_EQ(claude_text("\xEF\xBB\xBFOur own rules.\n"), "\xEF\xBB\xBF" + fresh + "\nOur own rules.\n")
        << "a byte-order mark stays first";
}

TEST(Marker, TextHasFourLinesAndReadsBack)
{
    EXPECT_EQ(marker_text(FolderKind::Bugs),
              "# This folder is managed by the Agendo app. See AGENTS.md for the rules.\n"
              "# kind: features | bugs | tasks | mixed\n"
              "kind = \"bugs\"\n"
              "format = 6\n");
    // Other is left out because it doesn't read back as a kind.
    for (const FolderKind kind : {FolderKind::Features, FolderKind::Bugs, FolderKind::Tasks, FolderKind::Mixed}) {
        EXPECT_EQ(parse_marker(marker_text(kind)), Marker{kind}) << to_text(kind);
    }
    // "other" is written for a folder that isn't an agendo folder but declares no usable kind.
    EXPECT_EQ(parse_marker(marker_text(FolderKind::Other)), Marker{});
}

TEST(Marker, ReadsTheFirstUsableKindLine)
{
    // The key must be exactly `kind`, followed by `=`. Spaces, quotes and letter case around the
    // value don't matter, even nested as in `"'both'"`, and "both" is read as mixed. A value with
    // more behind it, such as a comment, is not usable. An unusable line doesn't end the search:
    // after "unknown", the later "features" still counts.
    const struct {
        std::string_view text;
        std::optional<FolderKind> kind;
    } cases[] = {
        {"kind='tasks'\n", FolderKind::Tasks},
        {"kind = TASKS", FolderKind::Tasks},
        {"  kind\t=  \" bugs \"  \r\n", FolderKind::Bugs},
        {"kind = \"'both'\"", FolderKind::Mixed},
        {"kind = \"other\"\n", std::nullopt},
        {"kind = \"bugs\" # declared by hand\n", std::nullopt},
        {"kind = \"unknown\"\nkind = \"features\"\n", FolderKind::Features},
        {"# kind = tasks\nkinds = bugs\nkind: bugs\n", std::nullopt},
        {"kind = bugs = tasks", std::nullopt},
        {"format = 6\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_marker(c.text).kind, c.kind);
    }
}

TEST(MarkerFile, MissingOrDamagedFileIsNoMarker)
{
    TempFolder folder;
    // Two results to keep apart: nullopt says there is no readable marker, an empty Marker says
    // there is one but it declares no kind.
    EXPECT_EQ(marker_kind(folder.path()), std::nullopt);

    // A byte that isn't valid UTF-8 makes the whole file count as absent, although its kind line
    // would be recognizable.
    folder.put(".agendo.toml", "kind = \"bugs\xff\"\n");
    EXPECT_EQ(marker_kind(folder.path()), std::nullopt);

    // Readable text is a marker whatever it says, so this folder is still marked, only without a
    // kind.
    folder.put(".agendo.toml", "[garbage\n");
    EXPECT_EQ(marker_kind(folder.path()), Marker{});

    folder.put(".agendo.toml", marker_text(FolderKind::Tasks));
    EXPECT_EQ(marker_kind(folder.path()), Marker{FolderKind::Tasks});
}

TEST(WriteInstructions, NewFolderGetsAllThreeFiles)
{
    TempFolder repo;
    const fs::path folder = repo.path() / "bugs";
    // The folder itself doesn't exist yet. Both questions must be answered without an error, and
    // the write below has to create the folder.
    EXPECT_FALSE(has_instructions(folder));
    EXPECT_TRUE(is_outdated(folder));

    write(repo.path(), folder, FolderKind::Bugs);

    const std::string marker = slurp(folder / ".agendo.toml");
    EXPECT_TRUE(marker.ends_with("kind = \"bugs\"\nformat = 6\n")) << marker;
    EXPECT_EQ(slurp(folder / "AGENTS.md"), fresh_agents_md(FolderKind::Bugs));
    // claude_text always has a value for a missing file, so it can be dereferenced here.
    EXPECT_EQ(slurp(folder / "CLAUDE.md"), *claude_text(std::nullopt));
    EXPECT_EQ(marker_kind(folder), Marker{FolderKind::Bugs});
    EXPECT_TRUE(has_instructions(folder));
    EXPECT_FALSE(is_outdated(folder));
    EXPECT_EQ(repo.names("bugs"), (std::vector<std::string>{".agendo.toml", "AGENTS.md", "CLAUDE.md"})) << "no temporary file left";
}

TEST(WriteInstructions, SecondWriteLeavesAgentsAndClaudeAlone)
{
    TempFolder folder;
    write(folder.path(), folder.path(), FolderKind::Features);
    const auto agents = inode(folder.path() / "AGENTS.md");
    const auto claude = inode(folder.path() / "CLAUDE.md");
    const auto marker = inode(folder.path() / ".agendo.toml");
    const std::string agents_text_before = slurp(folder.path() / "AGENTS.md");

    // The same kind again, so the text of AGENTS.md and CLAUDE.md comes out unchanged and neither
    // is replaced. An editor or a file watcher would otherwise see a change on each call.
    write(folder.path(), folder.path(), FolderKind::Features);

    EXPECT_EQ(inode(folder.path() / "AGENTS.md"), agents);
    EXPECT_EQ(inode(folder.path() / "CLAUDE.md"), claude);
    // The marker is replaced on each write, even with the same text. The new file exists before
    // the old one goes, so the two inodes can't be equal.
    EXPECT_NE(inode(folder.path() / ".agendo.toml"), marker);
    EXPECT_EQ(slurp(folder.path() / "AGENTS.md"), agents_text_before);
}

TEST(WriteInstructions, UpgradesAnOlderBlockAndKeepsTheOwnersFiles)
{
    TempFolder folder;
    // CRLF line breaks above the block and LF below it: the owner's text must come through byte
    // for byte, without the line breaks being made uniform.
    const std::string above = "# Our agents\r\nUse the staging server.\r\n\r\n";
    const std::string below = "## Ours\nNever touch vendor/.\n";
    folder.put("AGENTS.md",
        above + "<!-- agendo:begin v5 — old -->\nold rules\n<!-- agendo:end -->\n" + below);
    folder.put("CLAUDE.md", "Be brief.\n");
    folder.put(".agendo.toml", "kind = \"tasks\"\nformat = 5\n");
    // An old block still counts as instructions; having them and having current ones are separate
    // questions.
    EXPECT_TRUE(has_instructions(folder.path()));
    EXPECT_TRUE(is_outdated(folder.path()));

    // The kind passed in wins over the "tasks" in the existing marker.
    write(folder.path(), folder.path(), FolderKind::Mixed);

    EXPECT_EQ(slurp(folder.path() / "AGENTS.md"), above + managed_block(FolderKind::Mixed) + below);
    EXPECT_EQ(slurp(folder.path() / "CLAUDE.md"), *claude_text(std::nullopt) + "\nBe brief.\n");
    EXPECT_EQ(slurp(folder.path() / ".agendo.toml"), marker_text(FolderKind::Mixed));
    EXPECT_FALSE(is_outdated(folder.path()));

    // A later kind change swaps only the paragraph inside the block.
    write(folder.path(), folder.path(), FolderKind::Features);
    EXPECT_EQ(slurp(folder.path() / "AGENTS.md"), above + managed_block(FolderKind::Features) + below);
    // Still a single header: the one added by the first write mentions @AGENTS.md, so the second
    // finds nothing to add.
    EXPECT_EQ(slurp(folder.path() / "CLAUDE.md"), *claude_text(std::nullopt) + "\nBe brief.\n");
}

TEST(WriteInstructions, ClaudeMdPointingAtAgentsMdIsLeftAlone)
{
    TempFolder folder;
    folder.put("CLAUDE.md", "Rules: @AGENTS.md\n");
    const auto claude = inode(folder.path() / "CLAUDE.md");

    write(folder.path(), folder.path(), FolderKind::Tasks);

    EXPECT_EQ(slurp(folder.path() / "CLAUDE.md"), "Rules: @AGENTS.md\n");
    EXPECT_EQ(inode(folder.path() / "CLAUDE.md"), claude);
}

// A CLAUDE.md kept as a link to AGENTS.md, or the other way round, is one file:
// CLAUDE.md's header written through the link used to land in AGENTS.md.
TEST(WriteInstructions, OneFileUnderBothNamesGetsOnlyTheBlock)
{
    // Both directions, since which of the two names is the link decides which write would go
    // through it. The link's target is relative and so resolves inside the test's own folder.
    for (const auto& [name, target] : {std::pair{"CLAUDE.md", "AGENTS.md"}, std::pair{"AGENTS.md", "CLAUDE.md"}}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        folder.put(target, "Team notes.\n");
        fs::create_symlink(target, folder.path() / name);

        write(folder.path(), folder.path(), FolderKind::Bugs);
        // Written twice because a header or a second block could also slip in on the repeat, when
        // the file already has a block.
        write(folder.path(), folder.path(), FolderKind::Bugs);

        EXPECT_EQ(slurp(folder.path() / target), managed_block(FolderKind::Bugs) + "\nTeam notes.\n");
        // The link must stay a link. Replacing the file under the link's name would split the one
        // file into two.
        EXPECT_EQ(fs::read_symlink(folder.path() / name), target);
        EXPECT_FALSE(is_outdated(folder.path()));
    }
}

TEST(WriteInstructions, UnreadableAgentsMdIsReportedNotReplaced)
{
    TempFolder folder;
    // The text has a begin marker of the current version, yet the bytes before it aren't valid
    // UTF-8. The file must therefore count as having no instructions and not as up to date.
    const std::string damaged = "notes \xff\xfe <!-- agendo:begin v6 -->\n";
    folder.put("AGENTS.md", damaged);
    EXPECT_FALSE(has_instructions(folder.path()));
    EXPECT_TRUE(is_outdated(folder.path()));

    // The write stops at AGENTS.md: the damaged file keeps its bytes, and CLAUDE.md, which comes
    // after it, isn't created.
    const AgendoError error = caught([&] { write(folder.path(), folder.path(), FolderKind::Bugs); });
    EXPECT_EQ(error.kind(), AgendoError::Kind::Io);
    EXPECT_TRUE(error.msg().starts_with((folder.path() / "AGENTS.md").string() + ": ")) << error.msg();
    EXPECT_EQ(slurp(folder.path() / "AGENTS.md"), damaged);
    EXPECT_FALSE(fs::exists(folder.path() / "CLAUDE.md"));
    // The marker comes first and stays written.
    EXPECT_EQ(marker_kind(folder.path()), Marker{FolderKind::Bugs});
}

TEST(WriteInstructions, WriteFailureIsIo)
{
    TempFolder folder;
    // A folder in the place of CLAUDE.md can't be replaced by a file, which makes the last of the
    // three writes fail and shows that AGENTS.md was finished before it.
    fs::create_directory(folder.path() / "CLAUDE.md");
    EXPECT_EQ(caught([&] { write(folder.path(), folder.path(), FolderKind::Bugs); }).kind(), AgendoError::Kind::Io);
    EXPECT_EQ(slurp(folder.path() / "AGENTS.md"), fresh_agents_md(FolderKind::Bugs));
}

TEST(RepoInstructions, OutdatedNeverFails)
{
    const TempFolder temp;
    const auto repo = AgendoRepo::open(temp.path().string());
    // A path outside the repo answers false instead of throwing, so nobody is offered an update
    // that could not be written. A missing folder inside the repo is outdated, as nothing has been
    // written there yet.
    EXPECT_FALSE(repo->instructions_outdated("../elsewhere"));
    EXPECT_FALSE(repo->instructions_outdated("/etc"));
    EXPECT_TRUE(repo->instructions_outdated("missing"));

    temp.put("bugs/AGENTS.md", "<!-- agendo:begin v5 -->\n<!-- agendo:end -->\n");
    EXPECT_TRUE(repo->instructions_outdated("bugs"));
    write(temp.path(), temp.path() / "bugs", FolderKind::Bugs);
    // The "./" and the trailing slash are dropped, so this is the folder just written.
    EXPECT_FALSE(repo->instructions_outdated("./bugs/"));
}

TEST(RepoInstructions, EnsureRewritesOnlyWhatIsMissingStaleOrOfAnotherKind)
{
    // What the cases vary comes from two places: has_instructions is taken from the node, while
    // the marker's kind and the block's version are read from disk. That is why a node without
    // instructions causes a rewrite although the files on disk are current. A newer block is left
    // alone, so an older app doesn't undo a newer one's rules.
    const struct {
        const char* name;
        std::string marker;  // empty: no marker file
        std::string_view agents_version;
        bool node_has_instructions;
        bool rewritten;
    } cases[] = {
        {"all current", marker_text(FolderKind::Bugs), "v6", true, false},
        {"newer block", marker_text(FolderKind::Bugs), "v12", true, false},
        {"node without instructions", marker_text(FolderKind::Bugs), "v6", false, true},
        {"marker of another kind", marker_text(FolderKind::Features), "v6", true, true},
        {"marker without a usable kind", "kind = \"other\"\n", "v6", true, true},
        {"no marker", "", "v6", true, true},
        {"older block", marker_text(FolderKind::Bugs), "v5", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder temp;
        const auto repo = AgendoRepo::open(temp.path().string());
        // The body "old" isn't the real rules text even where the version is current, so a rewrite
        // that shouldn't happen shows in the file.
        const std::string agents = "mine\n<!-- agendo:begin " + std::string(c.agents_version) + " -->\nold\n<!-- agendo:end -->\n";
        temp.put("a/bugs/AGENTS.md", agents);
        if (!c.marker.empty()) temp.put("a/bugs/.agendo.toml", c.marker);
        // Gives 0 in the case without a marker, which is harmless because that case is rewritten
        // and the value isn't compared.
        const auto marker_inode = inode(temp.path() / "a/bugs/.agendo.toml");

        FolderNode node{.rel_path = "a/bugs", .name = "bugs", .parent = "a", .depth = 1, .is_agendo = true,
                        .kind = FolderKind::Bugs, .has_instructions = c.node_has_instructions, .detected_by = "marker"};
        repo->ensure_instructions(node);

        if (c.rewritten) {
            EXPECT_EQ(slurp(temp.path() / "a/bugs/.agendo.toml"), marker_text(FolderKind::Bugs));
            EXPECT_EQ(slurp(temp.path() / "a/bugs/AGENTS.md"), agents_text(agents, FolderKind::Bugs));
            EXPECT_TRUE(fs::exists(temp.path() / "a/bugs/CLAUDE.md"));
        } else {
            EXPECT_EQ(inode(temp.path() / "a/bugs/.agendo.toml"), marker_inode);
            EXPECT_EQ(slurp(temp.path() / "a/bugs/AGENTS.md"), agents);
            // CLAUDE.md is missing in every case, and its absence alone doesn't lead to a write.
            EXPECT_FALSE(fs::exists(temp.path() / "a/bugs/CLAUDE.md"));
        }
    }
}

TEST(RepoInstructions, EnsureRefusesAPathOutsideTheRepo)
{
    // The repo lies in a folder of the test's own, so a folder made beside it is seen.
    const TempFolder temp;
    fs::create_directory(temp.path() / "repo");
    const auto repo = AgendoRepo::open((temp.path() / "repo").string());
    FolderNode node;
    node.rel_path = "../outside";
    // The node claims to be an agendo folder of a known kind, so the path is the only thing left
    // to refuse.
    node.is_agendo = true;
    node.kind = FolderKind::Tasks;
    EXPECT_EQ(caught([&] { repo->ensure_instructions(node); }).kind(), AgendoError::Kind::Invalid);
    EXPECT_FALSE(fs::exists(temp.path() / "outside"));
}

// A new item in a folder whose instruction files are out of date, or Update Agent Instructions,
// brings them up to date, except those open in an editor, which the caller brings up to date
// through the open text.
TEST(RepoInstructions, UpkeepLeavesAloneTheInstructionFilesItIsToldOf)
{
    // Both files need upkeep: the block is one version behind and the CLAUDE.md text doesn't
    // mention @AGENTS.md. A file left unchanged was therefore skipped, not already current.
    const std::string agents = "mine\n<!-- agendo:begin v5 -->\nold\n<!-- agendo:end -->\n";
    const std::string claude = "# Our Claude notes\n";
    // The skipped paths are relative to the repo and must match in full. AGENTS.md in the parent
    // folder, or under a path that lacks ".plans", doesn't protect the one in .plans/features.
    const struct {
        const char* name;
        std::vector<std::string> skipped;
        bool agents_written;
        bool claude_written;
    } cases[] = {
        {"none open", {}, true, true},
        {"AGENTS.md open", {".plans/features/AGENTS.md"}, false, true},
        {"CLAUDE.md open", {".plans/features/CLAUDE.md"}, true, false},
        {"both open", {".plans/features/CLAUDE.md", ".plans/features/AGENTS.md"}, false, false},
        {"another folder's open", {".plans/AGENTS.md", "features/AGENTS.md"}, true, true},
    };
    // Creating an item and asking for the update directly are two ways into the same upkeep, and
    // both have to respect the list.
    for (const bool newItem : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(newItem ? "a new item, " : "Update Agent Instructions, ") + c.name);
            const TempFolder temp;
            temp.put(".plans/.agendo.toml", marker_text(FolderKind::Mixed));
            temp.put(".plans/features/.agendo.toml", marker_text(FolderKind::Features));
            temp.put(".plans/features/AGENTS.md", agents);
            temp.put(".plans/features/CLAUDE.md", claude);
            const auto repo = AgendoRepo::open(temp.path().string());

            if (newItem) {
                const NewItemResult created =
                    repo->create_item_for_except(ItemType::Feature, "Faster start-up", ".plans/features", c.skipped);
                // Shows that the item went into the folder whose files are checked below, not into
                // the mixed parent.
                EXPECT_EQ(created.item.folder, ".plans/features");
            } else {
                repo->write_instructions_except(".plans/features", c.skipped);
            }

            // A skipped file keeps its text even when the other one is written: each is decided on
            // its own.
            EXPECT_EQ(slurp(temp.path() / ".plans/features/AGENTS.md"),
                      c.agents_written ? agents_text(agents, FolderKind::Features) : agents);
            EXPECT_EQ(slurp(temp.path() / ".plans/features/CLAUDE.md"),
                      c.claude_written ? *claude_text(claude) : claude);
        }
    }
}

// AGENTS.md or CLAUDE.md swapped for a link to the user's notes: a new item's upkeep writes
// nothing into the notes or the folder and leaves the link.
TEST(RepoInstructions, NewItemWritesNoInstructionsThroughALink)
{
    const std::string agents = "mine\n<!-- agendo:begin v5 -->\nold\n<!-- agendo:end -->\n";
    for (const char* linked : {"AGENTS.md", "CLAUDE.md"}) {
        SCOPED_TRACE(linked);
        const TempFolder temp;
        temp.put("features/.agendo.toml", marker_text(FolderKind::Features));
        temp.put("features/AGENTS.md", agents);
        temp.put("features/CLAUDE.md", "@AGENTS.md\n");
        temp.put("notes/mixed.md", "# My notes\n");
        // The real file has to go first, because create_symlink fails if the name is taken. The
        // link's target is relative to "features", hence the "..".
        fs::remove(temp.path() / "features" / linked);
        fs::create_symlink("../notes/mixed.md", temp.path() / "features" / linked);
        const auto repo = AgendoRepo::open(temp.path().string());

        // The item is still created without an error; the link only holds back the upkeep of the
        // instruction files.
        repo->create_item("features", ItemType::Feature, "Faster start-up");

        EXPECT_EQ(slurp(temp.path() / "notes/mixed.md"), "# My notes\n");
        EXPECT_TRUE(fs::is_symlink(temp.path() / "features" / linked));
        // The folder stays as the user set it up, as the refresh leaves it.
        if (std::string_view(linked) == "CLAUDE.md") {
            // A linked CLAUDE.md holds back AGENTS.md as well, which keeps its v5 block although
            // it is an ordinary file. With AGENTS.md as the link, this path would read the notes,
            // which are already checked above.
            EXPECT_EQ(slurp(temp.path() / "features/AGENTS.md"), agents);
        }
    }
}
