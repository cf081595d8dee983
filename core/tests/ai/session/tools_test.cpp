// The model's tools against a small repo: what they read, what they stage,
// and every refusal the model gets back as text.
#include "ai/session/tools.h"

#include "ai/session/tool_kit.h"

#include "fixtures.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace agendo;
using namespace agendo::ai;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The tests depend on details of this text: "Login" appears twice, "aaa" holds "aa" at two
// overlapping places, and the status is "draft".
constexpr std::string_view item_text =
    "---\nid: FEAT-ab12\ntype: feature\ntitle: Login\nstatus: draft\n---\n# Login\n\nSign in with a password.\nKeep "
    "aaa here.\n";

// Each test gets a fresh repo with one item, its attachment, an ignored build folder and a link to
// a second folder outside. The context works on the `staging` member, so a test can look there for
// what a tool call has proposed.
class ToolsTest : public testing::Test {
protected:
    ToolsTest()
    {
        folder.put("README.md", "# Tool\n");
        repo = AgendoRepo::open(folder.path().string());
        // Creates the files the app itself keeps, among them the spec.md that ListDir expects. The
        // item goes in afterwards.
        repo->set_up();
        folder.put(".plans/features/FEAT-ab12-login/README.md", item_text);
        folder.put(".plans/features/FEAT-ab12-login/attachments/notes.txt", "remember the milk\n");
        // Lies beside the item but outside images/ and attachments/, so read_attachment must
        // refuse it.
        folder.put(".plans/features/FEAT-ab12-login/secret.txt", "not an attachment\n");
        folder.put("src/main.cpp", "int main()\n{\n    return 0;\n}\n");
        folder.put(".gitignore", "build/\n");
        folder.put("build/out.txt", "ignored\n");
        folder.put(".git/config", "[core]\n");
        // A path through this link looks as if it were inside the repo. Refusing it means
        // following the link, not just looking for "..".
        fs::create_directory_symlink(outside.path(), folder.path() / "out");
        outside.put("stolen.md", "secret\n");
        context.emplace(tools::ToolContext{".plans/features/FEAT-ab12-login/README.md", *repo, folder.path(), staging});
    }

    std::string run(std::string_view tool, const json& args)
    {
        // Refusals come back as text too, so this serves both outcomes. std::get throws if the
        // tool returned questions, which is why AskUser calls execute() itself for the valid case.
        auto result = tools::execute(*context, tool, args);
        return std::get<tools::ToolOutput>(result).text;
    }

    test::TempFolder folder;
    test::TempFolder outside;
    std::shared_ptr<AgendoRepo> repo;
    Staging staging;
    std::optional<tools::ToolContext> context;
};

TEST_F(ToolsTest, PathsThatLeaveTheRepoAreRefusedBeforeAnythingIsRead)
{
    // Three ways out of the repo: a parent folder, an absolute path and a symlink. The link has a
    // message of its own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../x", "Error: “../x” is outside the repo. Use a path relative to the repo root."},
        {"/etc/passwd", "Error: “/etc/passwd” is outside the repo. Use a path relative to the repo root."},
        {"out/stolen.md", "Error: “out/stolen.md” leads outside the repo (through a symlink)."},
    };
    for (const auto& [path, message] : cases) {
        for (const auto* tool : {"list_dir", "read_file", "write_file", "edit_file"}) {
            // One set of arguments serves all four tools; each takes the ones it knows and ignores
            // the others.
            EXPECT_EQ(run(tool, {{"path", path}, {"content", "x"}, {"old", "a"}, {"new", "b"}}), message)
                << tool << " " << path;
        }
        EXPECT_EQ(run("search", {{"pattern", "secret"}, {"path", path}}), message);
    }
    // Without a path the search walks the whole repo. It must not follow the link, where stolen.md
    // contains the word; secret.txt has it just in its name, which isn't searched.
    EXPECT_EQ(run("search", {{"pattern", "secret"}}), "No matches.");
    EXPECT_TRUE(staging.entries().empty());
}

TEST_F(ToolsTest, ListDir)
{
    // .git, the ignored build/ and the link `out` are left out. Names are sorted by byte, so
    // capitals come before small letters. The 690 bytes are the size of the spec that set_up()
    // writes, so a change to that text changes this line.
    EXPECT_EQ(run("list_dir", {{"path", ""}}), ".gitignore (7 bytes)\n.plans/\nREADME.md (7 bytes)\nspec.md (690 bytes)\nsrc/");
    EXPECT_EQ(run("list_dir", {{"path", "./"}}), run("list_dir", {{"path", "."}}));
    EXPECT_EQ(run("list_dir", {{"path", "src/main.cpp"}}), "Error: “src/main.cpp” isn't a folder.");
    EXPECT_EQ(run("list_dir", {{"path", "missing"}}), "Error: “missing” isn't a folder.");
    fs::create_directory(folder.path() / "empty");
    EXPECT_EQ(run("list_dir", {{"path", "empty"}}), "(empty)");

    // The new item is staged and not on disk, yet the listing shows it, marked as proposed.
    // Folders that exist carry no mark.
    const auto created = run("new_item", {{"type", "feature"}, {"title", "Sign up"}});
    ASSERT_TRUE(created.starts_with("Proposed new item FEAT-")) << created;
    const auto listing = run("list_dir", {{"path", ".plans/features"}});
    EXPECT_NE(listing.find("FEAT-ab12-login/\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("-sign-up/ (proposed)"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("FEAT-ab12-login/ (proposed)"), std::string::npos);
}

TEST_F(ToolsTest, ReadFile)
{
    // Lines count from 1, and offset 0 is taken as 1. Two of four lines are shown, so the note
    // gives 3 as the next offset.
    EXPECT_EQ(run("read_file", {{"path", "src/main.cpp"}, {"offset", 0}, {"limit", 2}}),
              "    1\tint main()\n    2\t{\n[Lines 1–2 of 4. Read on with offset 3.]\n");
    EXPECT_EQ(run("read_file", {{"path", "src/main.cpp"}, {"offset", 4}, {"limit", 0}}), "    4\t}\n");
    EXPECT_EQ(run("read_file", {{"path", "src/main.cpp"}, {"offset", -3}, {"limit", "x"}}).substr(0, 16),
              "    1\tint main()");
    EXPECT_EQ(run("read_file", {{"path", "src/main.cpp"}, {"offset", 9}}), "Error: “src/main.cpp” has only 4 lines.");

    folder.put("empty.txt", "");
    // An empty file is a valid result when no offset is given, but an offset past its end is an
    // error, as for any other file.
    EXPECT_EQ(run("read_file", {{"path", "empty.txt"}}), "");
    EXPECT_EQ(run("read_file", {{"path", "empty.txt"}, {"offset", 2}}), "Error: “empty.txt” has only 0 lines.");
    folder.put("crlf.txt", "a\r\nb\r\n");
    EXPECT_EQ(run("read_file", {{"path", "crlf.txt"}}), "    1\ta\n    2\tb\n");
    // The byte E9 alone is not valid UTF-8. It is replaced by U+FFFD, since the text has to travel
    // as JSON.
    folder.put("latin1.txt", "caf\xe9\n");
    EXPECT_EQ(run("read_file", {{"path", "latin1.txt"}}), "    1\tcaf\xef\xbf\xbd\n");
    // The length is given because a plain literal would end at the first zero byte.
    folder.put("blob.bin", std::string("PK\0\0", 4));
    EXPECT_EQ(run("read_file", {{"path", "blob.bin"}}), "Error: “blob.bin” is a binary file.");
    EXPECT_EQ(run("read_file", {{"path", "src"}}), "Error: “src” is a folder; use list_dir.");
    EXPECT_TRUE(run("read_file", {{"path", "nothing.txt"}}).starts_with("Error: Couldn't read “nothing.txt”: "));
    // Opening a pipe for reading normally blocks until someone writes to it. The tool has to
    // return an error instead, or this test would hang.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(run("read_file", {{"path", "pipe"}}).starts_with("Error: Couldn't read “pipe”: "));

    std::string long_file;
    for (int i = 1; i <= 2500; ++i) long_file += "line\n";
    folder.put("long.txt", long_file);
    const auto shown = run("read_file", {{"path", "long.txt"}, {"limit", 5000}});
    EXPECT_TRUE(shown.ends_with(" 2000\tline\n[Lines 1–2000 of 2500. Read on with offset 2001.]\n"));

    // The model reads its own proposals.
    EXPECT_TRUE(run("edit_file", {{"path", ".plans/features/FEAT-ab12-login/README.md"},
                                  {"old", "a password"},
                                  {"new", "a passkey"}})
                    .starts_with("Proposed the edit"));
    // The edit is only staged, so reading has to prefer the staged text to the file on disk.
    // Otherwise the model would base its next edit on old text.
    EXPECT_NE(run("read_file", {{"path", ".plans/features/FEAT-ab12-login/README.md"}}).find("a passkey"),
              std::string::npos);
}

TEST_F(ToolsTest, Search)
{
    // A match reads path, line number, then the line with its indentation: one space after the
    // colon and the four from the source.
    EXPECT_EQ(run("search", {{"pattern", "return \\d"}}), "src/main.cpp:3:     return 0;");
    EXPECT_EQ(run("search", {{"pattern", "^\\}$"}}), "src/main.cpp:4: }");
    EXPECT_EQ(run("search", {{"pattern", "\\A\\{"}}), "src/main.cpp:2: {");
    EXPECT_EQ(run("search", {{"pattern", "main\\(\\)\\s\\{"}}), "No matches.");  // never across lines
    EXPECT_EQ(run("search", {{"pattern", "ignored"}}), "No matches.");           // build/ is ignored
    EXPECT_EQ(run("search", {{"pattern", "milk"}, {"glob", "*.cpp"}}), "No matches.");
    // A glob without a slash matches the file name at any depth.
    EXPECT_EQ(run("search", {{"pattern", "milk"}, {"glob", "*.txt"}}),
              ".plans/features/FEAT-ab12-login/attachments/notes.txt:1: remember the milk");
    EXPECT_EQ(run("search", {{"pattern", "return"}, {"path", "src/main.cpp"}}), "src/main.cpp:3:     return 0;");
    EXPECT_TRUE(run("search", {{"pattern", "(unclosed"}}).starts_with("Error: Invalid regex: "));
    EXPECT_TRUE(run("search", {{"pattern", "x"}, {"glob", "[abc"}}).starts_with("Error: Invalid glob: "));

    std::string many;
    // 250 matching lines against a limit of 200: the result has 200 matches and the closing note,
    // 201 lines in all.
    for (int i = 0; i < 250; ++i) many += "hit " + std::string(400, 'z') + "\n";
    folder.put("many.txt", many);
    const auto found = run("search", {{"pattern", "hit"}, {"path", "many.txt"}});
    const auto lines = std::count(found.begin(), found.end(), '\n') + 1;
    EXPECT_EQ(lines, 201);
    EXPECT_TRUE(found.ends_with("\n[Stopped at 200 matches. Narrow the search with path or glob.]"));
    // A long line is cut after 300 characters: "hit " and 296 of the 400 letters.
    EXPECT_TRUE(found.starts_with("many.txt:1: hit " + std::string(296, 'z') + "\n"));

    std::string limit(2097152, 'q');
    // Puts six characters in place of six, so the file stays at exactly 2 MiB. That size is still
    // searched; one byte more, as in over_limit.txt, is skipped without a message.
    limit.replace(0, 6, "edge\n\n");
    folder.put("at_limit.txt", limit);
    folder.put("over_limit.txt", limit + "q");
    folder.put("five_mb.txt", "edge\n" + std::string(5 << 20, 'q'));
    EXPECT_EQ(run("search", {{"pattern", "^edge"}}), "at_limit.txt:1: edge");
}

// Nested repeats like these make a backtracking regex engine try an exponential number of splits.
// No time is measured: with such an engine the test would simply not finish, or give up with an
// error.
TEST_F(ToolsTest, PathologicalPatternFinishesAtOnce)
{
    folder.put("aaaa.txt", std::string(100000, 'a') + "\n");
    EXPECT_EQ(run("search", {{"pattern", "(a*)*b"}, {"path", "aaaa.txt"}}), "No matches.");
    EXPECT_EQ(run("search", {{"pattern", "(x+x+)+y"}}), "No matches.");
    EXPECT_EQ(run("search", {{"pattern", "(a|aa)+$"}, {"path", "aaaa.txt"}}).substr(0, 14), "aaaa.txt:1: aa");
}

TEST_F(ToolsTest, ProposalsGoToTheStagingOnly)
{
    // Compared again at the end, after both accepted and refused calls: none of them may change a
    // file.
    const auto before = test::snapshot(folder.path());
    const std::string item = ".plans/features/FEAT-ab12-login/README.md";
    EXPECT_EQ(run("write_file", {{"path", ".plans/features/AGENTS.md"}, {"content", "x"}}),
              "Error: .plans/features/AGENTS.md is maintained by the app and can't be edited.");
    EXPECT_EQ(run("write_file", {{"path", ".plans/features/FEAT-zz99.md"}, {"content", "x"}}),
              "Error: “.plans/features/FEAT-zz99.md” doesn't exist. Use new_item to propose a new item.");
    EXPECT_EQ(run("edit_file", {{"path", ".plans/features/FEAT-zz99.md"}, {"old", "a"}}),
              "Error: “.plans/features/FEAT-zz99.md” doesn't exist.");
    EXPECT_EQ(run("edit_file", {{"path", item}, {"old", ""}}), "Error: `old` is empty. Give the exact text to replace.");
    EXPECT_EQ(run("edit_file", {{"path", item}, {"old", "Logout"}}),
              "Error: `old` wasn't found in " + item + ". Read the file again and copy the text exactly.");
    // Once in the title and once in the heading. With two places the tool can't tell which is
    // meant, so it changes neither.
    EXPECT_EQ(run("edit_file", {{"path", item}, {"old", "Login"}}),
              "Error: `old` appears 2 times in " + item + ". Include more surrounding text so it appears once.");
    // Occurrences are counted without overlap, so "aa" is found once in "aaa". The first two
    // letters are replaced and "ba" remains.
    EXPECT_EQ(run("edit_file", {{"path", item}, {"old", "aa"}, {"new", "b"}}),
              "Proposed the edit to " + item + ". It will be shown to the user for review when you finish.");
    EXPECT_NE(staging.entries().at(item).proposed.find("Keep ba here."), std::string::npos);
    EXPECT_EQ(staging.entries().at(item).original, std::string(item_text));
    // The status is not the model's to set to done. The refused edit leaves the proposal as the
    // previous one made it.
    EXPECT_TRUE(run("edit_file", {{"path", item}, {"old", "status: draft"}, {"new", "status: done"}})
                    .starts_with("Error: Rejected: "));
    EXPECT_NE(staging.entries().at(item).proposed.find("status: draft"), std::string::npos);

    EXPECT_EQ(run("new_item", {{"type", "epic"}, {"title", "x"}}),
              "Error: “epic” isn't an item type. Use feature, bug or task.");
    EXPECT_EQ(run("new_item", {{"type", "bug"}, {"title", "  "}}), "Error: Give the new item a title.");
    const auto created = run("new_item", {{"type", "bug"}, {"title", "Crash"}, {"body", "# Crash on start\nBoom."}});
    const auto at = created.find(" at ");
    // The path itself contains dots, so the end is found by the words after it and not by the
    // first full stop.
    const auto path = created.substr(at + 4, created.find(". It will") - at - 4);
    EXPECT_TRUE(path.starts_with(".plans/bugs/BUG-")) << created;
    EXPECT_TRUE(staging.entries().at(path).proposed.ends_with("\n# Crash on start\nBoom.\n"));
    // The item exists only as a proposal, and write_file accepts it; a path known neither to the
    // disk nor to the staging was refused above.
    EXPECT_TRUE(run("write_file", {{"path", path}, {"content", staging.entries().at(path).proposed + "More.\n"}})
                    .starts_with("Proposed new content for " + path));
    // A new item may not arrive with a box already ticked.
    EXPECT_TRUE(run("new_item", {{"type", "task"}, {"title", "Sweep"}, {"body", "- [x] done already"}})
                    .starts_with("Error: Rejected: "));
    EXPECT_EQ(test::snapshot(folder.path()), before);
}

TEST_F(ToolsTest, ReadAttachment)
{
    EXPECT_EQ(run("read_attachment", {{"path", "attachments/notes.txt"}}), "remember the milk\n");
    // Blanks around the path, a leading "./" and backslashes are tidied up before the lookup.
    EXPECT_EQ(run("read_attachment", {{"path", " ./attachments\\notes.txt"}}), "remember the milk\n");
    EXPECT_EQ(run("read_attachment", {{"path", "secret.txt"}}), "Error: “secret.txt” isn't in images/ or attachments/.");
    // This file is inside the repo, where read_file would show it, but attachments are limited to
    // the folder of the current item.
    EXPECT_EQ(run("read_attachment", {{"path", "../../../src/main.cpp"}}),
              "Error: “../../../src/main.cpp” isn't an attachment of the current item or spec.");
    // The link has a proper place and name; what counts is where it leads.
    fs::create_symlink(outside.path() / "stolen.md", folder.path() / ".plans/features/FEAT-ab12-login/attachments/l.md");
    EXPECT_EQ(run("read_attachment", {{"path", "attachments/l.md"}}),
              "Error: “attachments/l.md” isn't an attachment of the current item or spec.");
    EXPECT_TRUE(run("read_attachment", {{"path", "attachments/notes.txt!a.txt"}}).starts_with("Error: "));

    // Without a current item there is nothing a relative path could refer to, so a file found a
    // moment ago is refused.
    context->context.reset();
    EXPECT_EQ(run("read_attachment", {{"path", "attachments/notes.txt"}}),
              "Error: there is no current item or spec, so there are no attachments.");
}

// The two flags say whether the model takes images and whether it takes PDFs. With the matching
// flag set, the file goes along as a message part; without it no part is sent and the text has to
// do.
TEST(ToolAttachmentOutcome, ImagesAndPdfsFollowWhenTheModelTakesThem)
{
    const Extracted image{Extracted::Image{"image/png", "abc"}};
    const auto sent = tools::attachment_outcome("screen.png", image, true, false);
    EXPECT_EQ(sent.text, "screen.png is an image; it follows in the next message.");
    // "abc" in base64 is "YWJj", sent as a data URL with the media type from the image.
    EXPECT_EQ(sent.parts, std::vector<json>{json::parse(
                              R"({"type":"image_url","image_url":{"url":"data:image/png;base64,YWJj"},"_name":"screen.png"})")});
    EXPECT_EQ(tools::attachment_outcome("screen.png", image, false, true).text,
              "screen.png is an image (3 bytes). The current model can't read images, so only its name and size are "
              "available.");
    const Extracted pdf{Extracted::Pdf{"%PDF-1", "text"}};
    EXPECT_EQ(tools::attachment_outcome("r.pdf", pdf, false, true).parts.at(0)["file"]["file_data"],
              "data:application/pdf;base64,JVBERi0x");
    EXPECT_TRUE(tools::attachment_outcome("r.pdf", pdf, true, false).parts.empty());
}

TEST_F(ToolsTest, AskUser)
{
    // Options are trimmed, and blanks and the number are dropped. Of the five left, a to e, the
    // first four are kept.
    const json question = {{"question", " Which? "}, {"options", {" a ", "", "  ", 7, "b", "c", "d", "e"}}};
    // Five questions go in and four come out: too many are cut off, not refused.
    auto result = tools::execute(*context, "ask_user", {{"questions", {question, question, question, question, question}}});
    const auto& asked = std::get<std::vector<AskQuestion>>(result);
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], (AskQuestion{"Which?", {"a", "b", "c", "d"}}));

    EXPECT_EQ(run("ask_user", {{"questions", "what?"}}), "Error: `questions` must be a list.");
    EXPECT_EQ(run("ask_user", json::object()), "Error: `questions` must be a list.");
    EXPECT_EQ(run("ask_user", {{"questions", json::array()}}), "Error: ask at least one question.");
    // The blank options are dropped before counting, which leaves one, below the minimum of two.
    EXPECT_EQ(run("ask_user", {{"questions", {{{"question", "Q"}, {"options", {"yes", "", "  "}}}}}}),
              "Error: each question needs text and 2–4 options.");
    EXPECT_EQ(run("fly", json()), "Error: There is no tool named fly.");
}

TEST(ToolSummary, Lines)
{
    // A summary is made from the arguments alone, before or without any check. Missing ones must
    // not break it: ask_user with no arguments gives 0 questions, and an unknown tool still gets a
    // line.
    const std::vector<std::tuple<std::string, json, std::string>> cases = {
        {"list_dir", {{"path", ""}}, "Listed the repo root"},
        {"list_dir", {{"path", "."}}, "Listed the repo root"},
        {"list_dir", {{"path", "src"}}, "Listed src"},
        {"read_file", {{"path", "a.md"}}, "Read a.md"},
        {"search", {{"pattern", "x+"}}, "Searched for “x+”"},
        {"search", {{"pattern", "x"}, {"path", "src"}}, "Searched for “x” in src"},
        {"read_attachment", {{"path", "images/a.png"}}, "Read attachment images/a.png"},
        {"edit_file", {{"path", "a.md"}}, "Proposed a change to a.md"},
        {"new_item", {{"title", "T"}}, "Proposed a new item: T"},
        {"new_item", {{"type", "bug"}, {"title", "T"}}, "Proposed a new bug: T"},
        {"ask_user", {{"questions", {1}}}, "Asked 1 question"},
        {"ask_user", json(), "Asked 0 questions"},
        {"fly", json(), "Called fly"},
    };
    for (const auto& [name, args, line] : cases) EXPECT_EQ(tools::summary(name, args), line);
    const auto& definitions = tools::definitions();
    ASSERT_EQ(definitions.size(), 8u);
    // The checks go by index, so they also fix the order: search is third and ask_user last.
    EXPECT_EQ(definitions[7]["function"]["name"], "ask_user");
    EXPECT_EQ(definitions[2]["function"]["parameters"]["required"], json({"pattern"}));
}

}  // namespace
