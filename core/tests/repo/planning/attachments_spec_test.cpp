// A spec's attachment list in spec-assets/attachments.yaml.
#include "repo/spec_paths.h"
#include "repo/planning/planning_attachments.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Compared byte for byte at the top of the written list, so a change of the wording in the code
// has to be made here too.
constexpr std::string_view heading =
    "# Attachments of the spec.md next to this folder. Kept in step with images/ and attachments/ by Agendo Scoutry.\n";

}  // namespace

TEST(SpecAttachments, SyncWritesTheListOnlyWhenThereIsSomethingNew)
{
    test::TempFolder repo;
    const fs::path spec = repo.put("backend/spec.md", "# Backend\n");
    const fs::path list_file = repo.path() / "backend/spec-assets/attachments.yaml";
    EXPECT_EQ(planning::spec_assets_dir(spec), repo.path() / "backend/spec-assets");
    // A bare file name has no parent folder, and the result then starts from "./". Paths compare
    // part by part, so "spec-assets" alone would not be equal.
    EXPECT_EQ(planning::spec_assets_dir("spec.md"), fs::path("./spec-assets"));

    // With no attachments and no list yet, syncing must not create an empty list file.
    EXPECT_TRUE(planning::spec_sync(repo.path(), spec, "2025-03-07").empty());
    EXPECT_FALSE(fs::exists(list_file));

    repo.put("backend/spec-assets/images/a.png", "png");
    // The size is the three bytes of "png", and the added date is the one passed in, not today's,
    // which keeps the expected text fixed.
    const std::vector<AttachmentInfo> expected = {{"images/a.png", AttachmentKind::Image, 3, "2025-03-07", "", true}};
    EXPECT_EQ(planning::spec_sync(repo.path(), spec, "2025-03-07"), expected);
    EXPECT_EQ(test::slurp(list_file), std::string(heading) +
                                          "attachments:\n  - file: images/a.png\n    kind: image\n    size: 3\n"
                                          "    added: 2025-03-07\n    description: \"\"\n");
    EXPECT_EQ(planning::spec_listed(spec), expected);

    fs::remove(repo.path() / "backend/spec-assets/images/a.png");
    // The vanished file's entry goes, but the list file remains and is rewritten as an empty list.
    // The absence of a file is kept only when there was none before.
    EXPECT_TRUE(planning::spec_sync(repo.path(), spec, "2025-03-08").empty());
    EXPECT_EQ(test::slurp(list_file), std::string(heading) + "attachments: []\n");
}

TEST(SpecAttachments, ListReadsEitherForm)
{
    test::TempFolder repo;
    const fs::path spec = repo.put("spec.md", "# Repo\n");
    repo.put("spec-assets/attachments/r.pdf", "pdf");
    // Entries may stand at the top level or under `attachments`. An entry counts even if its file
    // is missing, hence 2 with gone.pdf. Other keys, plain text and broken YAML give an empty
    // list, not an error.
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"- file: attachments/r.pdf\n- file: attachments/gone.pdf\n", 2},
        {"attachments:\n  - file: attachments/r.pdf\n", 1},
        {"other:\n  - file: attachments/r.pdf\n", 0},
        {"just text\n", 0},
        {"attachments: [\n", 0},
    };
    for (const auto& [text, count] : cases) {
        repo.put("spec-assets/attachments.yaml", text);
        EXPECT_EQ(planning::spec_listed(spec).size(), count) << text;
    }
    fs::remove(repo.path() / "spec-assets/attachments.yaml");
    EXPECT_TRUE(planning::spec_listed(spec).empty());
}

TEST(SpecAttachments, DescriptionIsSetOnTheListedEntry)
{
    test::TempFolder repo;
    const fs::path spec = repo.put("spec.md", "# Repo\n");
    repo.put("spec-assets/attachments.yaml", "attachments:\n  - file: attachments/gone.pdf\n  - file: images/a.png\n");

    // The description is stored without the spaces around it. The entry before it must survive the
    // rewrite although its file doesn't exist, since setting a description isn't a sync.
    planning::spec_set_description(repo.path(), spec, "images/a.png", "  Overview ");
    const std::vector<AttachmentInfo> list = planning::spec_listed(spec);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].file, "attachments/gone.pdf");
    EXPECT_EQ(list[1].description, "Overview");

    const AgendoError error = test::caught([&] { planning::spec_set_description(repo.path(), spec, "x.pdf", "d"); });
    EXPECT_EQ(error.kind(), AgendoError::Kind::NotFound);
    EXPECT_EQ(error.msg(), "“x.pdf” isn't an attachment of this spec");
}

TEST(SpecAttachments, ASpecIsASpecMdOutsideEveryAgendoFolder)
{
    test::TempFolder repo;
    // Makes "features" an agendo folder, so a spec.md directly in it or in one of its items is no
    // spec of the repo.
    repo.put("features/FEAT-0001-a/README.md", "---\nid: FEAT-0001\n---\n");
    repo.put("features/spec.md", "# Not a spec\n");
    // Most of these paths are never created: the answer comes from the file's name, in any letter
    // case, and the folders around it. The name has to match as a whole, so spec.md.bak doesn't
    // count.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"spec.md", true},           {"backend/SPEC.md", true},         {"backend/docs/Spec.Md", true},
        {"features/spec.md", false}, {"features/FEAT-0001-a/spec.md", false}, {"notes.md", false},
        {"spec.md.bak", false},
    };
    for (const auto& [path, spec] : cases) {
        EXPECT_EQ(planning::is_spec_path(repo.path(), repo.path() / path), spec) << path;
    }
}
