// The synchronous free functions of the shared core through their typed
// wrappers: text edits, vocabularies, attachment and folder rules, and the
// settings and key functions against a private configuration folder.
#include "agendo_core_wrappers.h"

#include "bridge/agendo_error.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <string>

using namespace agendo::ui;
using agendo::test::ScopedEnv;

namespace {

// A configuration folder that does not exist yet, the keyring off and no key in the environment.
class FreeFunctionSettings : public testing::Test {
protected:
    // A folder that exists means something was saved: the fixture only names a path inside temp
    // and never creates it, so any test that sees it has caught a write.
    bool configWritten() const { return QDir(configDir).exists(); }

    QTemporaryDir temp;
    // Members are initialised in declaration order, so temp must stay above configDir, and
    // configDir above the variable that passes its path on.
    QString configDir = temp.filePath("config");
    ScopedEnv configDirEnv{"AGENDO_SCOUTRY_CONFIG_DIR", configDir.toUtf8().constData()};
    ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    ScopedEnv key{"OPENROUTER_API_KEY", std::nullopt};
};

}  // namespace

TEST(FreeFunctions, StatusesOfEachTypeInTheirOrder)
{
    EXPECT_EQ(statusesFor(ItemType::feature),
              QList<QString>({"proposed", "planned", "in-progress", "partial", "done", "dropped"}));
    EXPECT_EQ(statusesFor(ItemType::bug),
              QList<QString>({"open", "confirmed", "in-progress", "fixed", "verified", "wont-fix", "duplicate"}));
    EXPECT_EQ(statusesFor(ItemType::task), QList<QString>({"todo", "in-progress", "done", "dropped"}));
}

TEST(FreeFunctions, ChecklistProgressIsAlwaysTwoNumbers)
{
    // Both "[x]" and "[X]" count as done, after "-" as well as "*". Three boxes with two ticked
    // give {2, 3}; the ✓ in the second text is no tick.
    const QString tasks = "---\ntitle: T\n---\n- [x] one\n- [ ] two ✓\n* [X] three\n";
    EXPECT_EQ(checklistProgress(tasks), QList<std::uint32_t>({2, 3}));
    // A list item without a box is not a task, so prose and the empty text still give two zeros
    // and not an empty list.
    EXPECT_EQ(checklistProgress("Just prose.\n- a plain item\n"), QList<std::uint32_t>({0, 0}));
    EXPECT_EQ(checklistProgress(""), QList<std::uint32_t>({0, 0}));
}

TEST(FreeFunctions, ToggleTaskInTextPassesTheIndex)
{
    const QString text = "- [ ] é one\n- [ ] two\n";
    // The index counts from zero, so 1 picks the second box. The é before it takes two bytes in
    // UTF-8, which would expose an edit made at a wrong offset.
    EXPECT_EQ(toggleTaskInText(text, 1), "- [ ] é one\n- [x] two\n");
    // Index 2 is one past the last task: the text comes back unchanged. The largest 32-bit value
    // below behaves the same and must not wrap to a small index.
    EXPECT_EQ(toggleTaskInText(text, 2), text);
    EXPECT_EQ(toggleTaskInText(text, 4294967295u), text);
}

TEST(FreeFunctions, FrontMatterEdits)
{
    // A fixed date makes the approved-on line below predictable.
    const ScopedEnv today("AGENDO_TODAY", "2030-01-02");
    const QString plain = "---\ntitle: Crème\n---\nBody\n";
    EXPECT_EQ(setFieldInText(plain, "priority", "high"), "---\ntitle: Crème\npriority: high\n---\nBody\n");
    // The status is trimmed and lowercased before it is stored: " Done " becomes "done", on a new
    // line because the block had none.
    EXPECT_EQ(applyStatusInText("---\ntitle: T\n---\n", " Done "), "---\ntitle: T\nstatus: done\n---\n");

    const QString bug = "---\nid: BUG-0001\ntype: bug\ntitle: Crash\nstatus: open\napproved: no\n---\n";
    const QString approved = setApprovedInText(bug, true);
    EXPECT_TRUE(approved.contains("approved: yes\napproved-on: 2030-01-02\n")) << approved.toStdString();
    // Withdrawing the approval must also drop the approved-on line, so the result equals the
    // starting text exactly and not merely in its approved field.
    EXPECT_EQ(setApprovedInText(approved, false), bug);
}

TEST(FreeFunctions, FrontMatterInfoAndUpdatedDateCountUtf16Units)
{
    const ScopedEnv today("AGENDO_TODAY", "2024-06-01");
    // "😀" is two UTF-16 units: positions cross in the application's own units.
    const QString text = "---\ntitle: 😀 Login\ntype: feature\nupdated: 2020-01-01\n---\nBody\n";
    const FrontMatterInfo info = parseFrontMatter(text);
    EXPECT_TRUE(info.present);
    EXPECT_FALSE(info.invalid);
    EXPECT_EQ(info.title, "😀 Login");
    EXPECT_EQ(info.itemType, ItemType::feature);
    EXPECT_EQ(info.id, std::nullopt);
    // The length runs up to the body, closing fence and its line break included. Here that is 58
    // units, where UTF-8 bytes would give 60 and whole characters 57, so a wrong unit shows up.
    EXPECT_EQ(info.utf16Length, std::uint32_t(text.indexOf("Body")));

    const std::optional<FrontMatterEdit> edit = updatedDateEdit(text);
    ASSERT_TRUE(edit);
    // The edit covers the line without its line break: it starts at unit 34 and is 19 units long.
    // A replacement that brought its own line break would add an empty line.
    EXPECT_EQ(edit->utf16Start, std::uint32_t(text.indexOf("updated:")));
    EXPECT_EQ(edit->utf16Length, std::uint32_t(QString("updated: 2020-01-01").size()));
    EXPECT_EQ(edit->replacement, "updated: 2024-06-01");
    // When the date already is today's there is no edit at all, so the caller has nothing to
    // apply.
    EXPECT_EQ(updatedDateEdit("---\nupdated: 2024-06-01\n---\n"), std::nullopt);
}

TEST(FreeFunctions, EmptyTextsCrossBothWays)
{
    EXPECT_EQ(toggleTaskInText("", 0), "");
    // An empty value is written as a quoted empty string, which keeps it distinct from a key with
    // nothing after it.
    EXPECT_EQ(setFieldInText("---\n---\n", "title", ""), "---\ntitle: \"\"\n---\n");
    EXPECT_EQ(listContinuation("- "), QString(""));  // present but empty: the list ends
    // A line that is no list item has no continuation, which is a different answer from the empty
    // one above. Callers have to tell the two apart.
    EXPECT_EQ(listContinuation(""), std::nullopt);
    const FrontMatterInfo none = parseFrontMatter("");
    EXPECT_FALSE(none.present);
    EXPECT_EQ(none.utf16Length, 0u);
    EXPECT_EQ(updatedDateEdit(""), std::nullopt);
}

TEST(FreeFunctions, KindForFolderName)
{
    struct Case {
        QString name;
        std::optional<FolderKind> kind;
    };
    // Upper and lower case, underscores and spaces make no difference to the match. "Backlog"
    // yields the mixed kind while the word "mixed" yields none: folder names are matched, not the
    // names of the enum cases.
    const Case cases[] = {
        {"Feature_Requests", FolderKind::features}, {"plans", FolderKind::features}, {"Bug Reports", FolderKind::bugs},
        {"TODO", FolderKind::tasks},  {"Backlog", FolderKind::mixed},  {"docs", std::nullopt},
        {"mixed", std::nullopt},      {"crème", std::nullopt},         {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kindForFolderName(c.name), c.kind) << c.name.toStdString();
}

TEST(FreeFunctions, NeedsAttachmentConfirmation)
{
    struct Case {
        QString fileName;
        bool asks;
    };
    // Known endings pass whatever their case, as "report.PDF" shows. A name with no ending, a
    // leading dot only, a trailing dot or nothing at all asks, and so does "archive.tar.gz".
    const Case cases[] = {
        {"report.PDF", false}, {"notes.markdown", false}, {"photo.jpeg", false}, {"été.txt", false},
        {"archive.tar.gz", true}, {"Makefile", true},     {".env", true},        {"trailing.", true},
        {"", true},
    };
    for (const Case& c : cases) EXPECT_EQ(needsAttachmentConfirmation(c.fileName), c.asks) << c.fileName.toStdString();
}

TEST_F(FreeFunctionSettings, BlankApiKeyIsRefusedAndNothingIsWritten)
{
    try {
        saveApiKey(" \t \n");
        // Reached only when the call returns normally. It records a failure without leaving the
        // test, so the checks after the try block still run.
        ADD_FAILURE() << "no error";
    } catch (const AgendoError& error) {
        EXPECT_EQ(error, AgendoError(AgendoError::Kind::Invalid, "Paste an OpenRouter API key first."));
    }
    // The key has to be refused before the folder is created, or a rejected paste would leave an
    // empty configuration behind.
    EXPECT_FALSE(configWritten());
    EXPECT_FALSE(apiKeyStatus().present);

    EXPECT_NO_THROW(deleteApiKey());  // nothing stored is no failure
    EXPECT_FALSE(configWritten());
}

TEST_F(FreeFunctionSettings, AiSettingsRoundTrip)
{
    const AiSettings defaults = loadAiSettings();
    EXPECT_EQ(defaults.model, "auto");
    EXPECT_TRUE(defaults.webAccess);
    EXPECT_EQ(defaults.blendInputWeight, 3.0);
    EXPECT_EQ(defaults.blendOutputWeight, 1.0);
    // Reading the defaults must not create the folder; only the save further down may do so.
    EXPECT_FALSE(configWritten());

    // 0.1 + 0.2 is 0.30000000000000004, so a store that shortened decimals would fail the exact
    // comparison. The quotes, the line break and the é test the escaping of the text.
    const AiSettings custom{"anthropic/claude-3.5-sonnet", false, 0.1 + 0.2, 2.0, "Say \"more\"\nin two lines, é"};
    saveAiSettings(custom);
    EXPECT_TRUE(configWritten());
    EXPECT_EQ(loadAiSettings(), custom);
}

TEST_F(FreeFunctionSettings, RepoPrefsAndFilterRoundTrip)
{
    const QString root = "/home/ünïcode/repo";
    const QString other = "/home/ünïcode/other";
    // A repo that was never saved reads as an empty filter text and a fraction of 0.0, and the
    // empty text counts as the filter "all".
    EXPECT_EQ(loadRepoPrefs(root), (RepoPrefs{"", 0.0}));
    EXPECT_EQ(repoFilter(root), ItemFilter::all);

    saveRepoPrefs(root, RepoPrefs{"open", 0.25});
    // The text in RepoPrefs and the enum from repoFilter are two views of one stored value, so
    // saving "open" through the first changes the second.
    EXPECT_EQ(loadRepoPrefs(root), (RepoPrefs{"open", 0.25}));
    EXPECT_EQ(repoFilter(root), ItemFilter::open);

    setRepoFilter(root, ItemFilter::done);
    EXPECT_EQ(repoFilter(root), ItemFilter::done);
    EXPECT_EQ(loadRepoPrefs(root), (RepoPrefs{"done", 0.25}));  // the split fraction stays

    // Preferences are kept per root path. The two paths differ only in their last part, and
    // setting one must leave the other at "done".
    setRepoFilter(other, ItemFilter::open);
    EXPECT_EQ(repoFilter(other), ItemFilter::open);
    EXPECT_EQ(repoFilter(root), ItemFilter::done);
}
