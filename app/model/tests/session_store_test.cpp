/*
 * Tests two stores that keep window sessions as JSON in the defaults file: SessionStore holds the
 * list of open windows, RepoStateStore the last state of each repo. Both are read entry by entry,
 * so a damaged entry is dropped without costing its neighbours. They differ in identity: the
 * session list is saved as a whole, while a repo state is found by its normalized root and
 * replaces the earlier one for that repo. Tests read the file directly to check the stored form
 * and load through a store to check the way back.
 */
#include "model/repo_lists.h"
#include "model/repo_state_store.h"
#include "model/session_store.h"
#include "model_fixtures.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Fills in every field that is stored, with values other than those of a plain WindowSession, so
// that a field lost on the way to the file or back makes the comparison fail.
WindowSession session(const QString& root)
{
    WindowSession s;
    s.root = root;
    s.tabs = {"spec.md", ".plans/bugs/BUG-1.md"};
    s.selectedIndex = 1;
    s.selectedFolder = ".plans/bugs";
    s.sidebarVisible = false;
    s.chatVisible = true;
    s.mode = EditorMode::split;
    s.frame = "10,20 800x600";
    return s;
}

TEST(SessionStore, StoresOneCompactObjectPerWindowAndReadsItBack)
{
    DefaultsFile file;
    auto store = file.open();
    // Only the root is set, which shows the defaults in the file: no tabs, index 0, sidebar shown,
    // chat hidden.
    WindowSession bare;
    bare.root = "/repos/b";
    SessionStore(*store).save({session("/repos/a"), bare});

    EXPECT_EQ(file.read()["session.v1"], nlohmann::json::parse(R"([
        {"root": "/repos/a", "tabs": ["spec.md", ".plans/bugs/BUG-1.md"], "selectedIndex": 1,
         "selectedFolder": ".plans/bugs", "sidebarVisible": false, "chatVisible": true,
         "mode": "split", "frame": "10,20 800x600"},
        {"root": "/repos/b", "tabs": [], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false}
    ])")) << "empty optional fields are left out, not null";
    // Loads through a second store, so the sessions come from the file and not from the memory of
    // the first. The temporary store lives until the end of the full expression, long enough for
    // load().
    EXPECT_EQ(SessionStore(*file.open()).load(), (QList<WindowSession>{session("/repos/a"), bare}));
}

TEST(SessionStore, NothingOrSomethingOtherThanAListLoadsAsNoWindows)
{
    // In turn: the key is missing, it holds an object, and it holds text that merely looks like a
    // list. The text is not parsed a second time.
    for (const char* text : {"{}", R"({"session.v1": {"root": "/a"}})", R"({"session.v1": "[]"})"}) {
        DefaultsFile file;
        file.write(text);
        EXPECT_TRUE(SessionStore(*file.open()).load().isEmpty()) << text;
    }
}

// Optional keys may be missing or null and unknown keys are ignored; an entry
// that lacks a required key or mistypes any key is skipped on its own, and
// the next save keeps the readable ones.
TEST(SessionStore, OnlyUnreadableEntriesAreSkipped)
{
    DefaultsFile file;
    // Four of the ten entries survive. The mode shows the difference between a wrong type and an
    // unknown value: the number 1 costs the whole entry, while "sideways" costs just the mode.
    // Entry /c loads with selectedIndex 2 and no tabs, so an index beyond the tabs is no reason to
    // skip it.
    file.write(R"({"session.v1": [
        {"root": "/a", "tabs": ["x.md"], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false},
        {"root": "/no-tabs", "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false},
        {"root": "/b", "tabs": [], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false,
         "mode": null, "frame": null, "selectedFolder": null, "zoom": 2},
        {"root": "/chat-as-text", "tabs": [], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": "no"},
        {"root": "/mode-as-number", "tabs": [], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false,
         "mode": 1},
        {"root": "/tab-as-number", "tabs": [1], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false},
        {"root": "/index-as-text", "tabs": [], "selectedIndex": "0", "sidebarVisible": true, "chatVisible": false},
        "not an object",
        {"root": "/c", "tabs": [], "selectedIndex": 2, "sidebarVisible": false, "chatVisible": true, "mode": "preview"},
        {"root": "/unknown-mode", "tabs": [], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false,
         "mode": "sideways"}
    ]})");
    auto store = file.open();
    SessionStore sessions(*store);
    const QList<WindowSession> loaded = sessions.load();
    QStringList roots;
    for (const WindowSession& s : loaded) roots.append(s.root);
    EXPECT_EQ(roots, (QStringList{"/a", "/b", "/c", "/unknown-mode"}));
    EXPECT_EQ(loaded[1].mode, std::nullopt);
    EXPECT_EQ(loaded[1].selectedFolder, std::nullopt);
    EXPECT_EQ(loaded[2].mode, EditorMode::preview);
    EXPECT_EQ(loaded[3].mode, std::nullopt) << "a mode of another name is ignored";

    sessions.save(loaded);
    // The entries skipped above are gone from the file after this save, and the four readable ones
    // come back unchanged.
    EXPECT_EQ(SessionStore(*file.open()).load(), loaded);
}

class RepoStateStoreTest : public ::testing::Test {
protected:
    // Creates the folder, so that the root can be resolved through links when a state is saved or
    // looked up.
    QString repo(const std::string& name) const
    {
        std::filesystem::create_directories(repos.path() / name);
        return qPath(repos.path() / name);
    }

    TempFolder repos;
    DefaultsFile file;
};

TEST_F(RepoStateStoreTest, KeepsTheThirtyLatestReposNewestFirst)
{
    auto store = file.open();
    RepoStateStore states(*store);
    // Saves r0 to r30, one more than the limit of 30, so r0 is dropped and r1 is now the oldest.
    for (int n = 0; n < 31; ++n) states.save(session(repo("r" + std::to_string(n))));
    EXPECT_EQ(file.read()["repoStates.v1"].size(), 30u);
    EXPECT_EQ(states.load(repo("r0")), std::nullopt);
    ASSERT_TRUE(states.load(repo("r1")));

    // Saving a repo that is already listed replaces its entry and moves it to the front, without
    // pushing out another.
    WindowSession again = session(repo("r5"));
    again.tabs = {"new.md"};
    states.save(again);
    const nlohmann::json stored = file.read()["repoStates.v1"];
    EXPECT_EQ(stored.size(), 30u);
    EXPECT_EQ(stored[0]["root"], repo("r5").toStdString());
    EXPECT_EQ(stored[0]["tabs"], nlohmann::json({"new.md"}));
    // The size alone would not reveal a leftover copy of r5, because the limit would trim the list
    // back to 30.
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(),
                            [&](const nlohmann::json& s) { return s["root"] == repo("r5").toStdString(); }),
              1);
}

TEST_F(RepoStateStoreTest, StatesCarryNoFrameAndAnswerTheRootAsAsked)
{
    // The link's target is created by repo("real") in the save below, so the link resolves by the
    // time a state is loaded through it.
    std::filesystem::create_directory_symlink(repos.path() / "real", repos.path() / "link");
    auto store = file.open();
    RepoStateStore states(*store);
    states.save(session(repo("real") + "/"));
    EXPECT_FALSE(file.read()["repoStates.v1"][0].contains("frame"));
    // The root is stored without the trailing slash. This normalized form is what lets another
    // spelling find the entry.
    EXPECT_EQ(file.read()["repoStates.v1"][0]["root"], repo("real").toStdString());

    const QString spelling = qPath(repos.path() / "link" / ".");
    const std::optional<WindowSession> state = states.load(spelling);
    ASSERT_TRUE(state);
    // The answer carries the spelling that was asked for, not the stored root, so a caller can go
    // on with the path it already uses.
    EXPECT_EQ(state->root, spelling);
    EXPECT_EQ(state->frame, std::nullopt);
    EXPECT_EQ(state->tabs, session("").tabs);
    EXPECT_EQ(states.load(repo("other")), std::nullopt);
}

TEST_F(RepoStateStoreTest, AnUnreadableEntryCostsOnlyItself)
{
    // The root is pasted into the JSON text as it is, so it must contain no quotes or backslashes.
    const std::string root = repo("kept").toStdString();
    file.write(R"({"repoStates.v1": [
        {"root": "/broken", "tabs": [], "selectedIndex": 0, "sidebarVisible": true},
        {"root": ")" + root + R"(", "tabs": ["a.md"], "selectedIndex": 0, "sidebarVisible": true, "chatVisible": false}
    ]})");
    auto store = file.open();
    RepoStateStore states(*store);
    ASSERT_TRUE(states.load(repo("kept")));
    // Saving rewrites the list from the readable entries. The broken one, which lacks chatVisible,
    // disappears, and the new state goes in front, which leaves the kept one at index 1.
    states.save(session(repo("new")));
    const nlohmann::json stored = file.read()["repoStates.v1"];
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["root"], root);
}

}  // namespace
}  // namespace agendo::ui::test
