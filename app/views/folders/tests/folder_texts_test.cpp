// What folder rows, spec rows and the set-up banner say, from plain values.
#include "model_fixtures.h"

#include "model/creation_prompts.h"
#include "views/folders/folder_texts.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// The defaults describe an ordinary folder: kind other, and nothing that detected it. Parent,
// depth and counts keep their own defaults, so a test sets the counts it needs.
FolderNode folderNode(const QString& relPath, bool agendo, FolderKind kind = FolderKind::other, const QString& detectedBy = {})
{
    FolderNode folder;
    folder.relPath = relPath;
    folder.name = relPath.section(u'/', -1);
    folder.isAgendo = agendo;
    folder.kind = kind;
    folder.detectedBy = detectedBy;
    return folder;
}

TEST(FolderTexts, KindSymbolsColoursAndLabels)
{
    struct Case {
        FolderKind kind;
        const char* symbol;
        PaletteRole colour;
        const char* label;
    };
    // Colours are compared as palette roles, so the table holds for a light and a dark palette
    // alike. These strings are plain ASCII and can be read as Latin-1; the help texts further down
    // contain dashes and curly quotes and need UTF-8.
    const Case cases[] = {
        {FolderKind::features, "lightbulb.fill", PaletteRole::yellow, "Features"},
        {FolderKind::bugs, "ladybug.fill", PaletteRole::red, "Bugs"},
        {FolderKind::tasks, "checklist", PaletteRole::teal, "Tasks"},
        {FolderKind::mixed, "square.stack.3d.up.fill", PaletteRole::purple, "Mixed"},
        {FolderKind::other, "folder", PaletteRole::tertiary, "Other"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderKindSymbol(c.kind), QString::fromLatin1(c.symbol));
        EXPECT_EQ(folderKindColorRole(c.kind), c.colour) << c.label;
        EXPECT_EQ(folderKindDisplayName(c.kind), QString::fromLatin1(c.label));
    }
}

TEST(FolderTexts, CountLabelLeavesOutZerosAndTasks)
{
    struct Case {
        quint32 features, bugs, tasks, unknown;
        const char* label;
    };
    // A zero count drops out together with its space: 3 features, 1 bug, 7 tasks and 2 unknown
    // items give "3F 1B 2?". Tasks are not shown even when they are all there is, so 5 tasks alone
    // give an empty label.
    const Case cases[] = {
        {0, 0, 5, 0, ""},     {2, 0, 0, 1, "2F 1?"}, {3, 1, 7, 2, "3F 1B 2?"},
        {12, 0, 0, 0, "12F"}, {0, 4, 0, 0, "4B"},    {0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        FolderNode folder = folderNode(QStringLiteral("f"), true);
        folder.featureCount = c.features;
        folder.bugCount = c.bugs;
        folder.taskCount = c.tasks;
        folder.unknownCount = c.unknown;
        EXPECT_EQ(countLabel(folder), QString::fromLatin1(c.label));
    }
}

TEST(FolderTexts, HelpSaysKindAndHowTheFolderWasFound)
{
    struct Case {
        FolderNode folder;
        const char* help;
    };
    // Only "marker" and "name" have wording of their own; another value, such as "something else",
    // reads as found by its items. An ordinary folder gets neither its kind nor a way it was
    // found.
    const Case cases[] = {
        {folderNode(".plans/bugs", true, FolderKind::bugs, "marker"), ".plans/bugs — Bugs, marked by .agendo.toml"},
        {folderNode("features", true, FolderKind::features, "name"), "features — Features, found by its name"},
        {folderNode("work", true, FolderKind::mixed, "content"), "work — Mixed, found by its items"},
        {folderNode("misc", true, FolderKind::other, "something else"), "misc — Other, found by its items"},
        {folderNode("src/app", false), "src/app — not an agendo folder"},
    };
    for (const Case& c : cases) EXPECT_EQ(folderHelp(c.folder), QString::fromUtf8(c.help));
}

TEST(SpecTexts, RowHelpAndThePlansButton)
{
    // The empty second field, the folder, is what sets the repo's own spec apart from a
    // component's. Titles start with a capital here and folders don't, so the expected “backend”
    // shows that the texts name the folder.
    SpecFile root{QStringLiteral("spec.md"), QString(), QStringLiteral("Product"), false};
    SpecFile component{QStringLiteral("backend/spec.md"), QStringLiteral("backend"), QStringLiteral("Backend"), false};
    SpecFile planned = component;
    // The copy differs from the component in this flag alone, so the flag must be what takes the
    // button away.
    planned.hasAgendoFolder = true;
    EXPECT_EQ(specRowHelp(root), QStringLiteral("The repo's spec: what is being built. Click to open."));
    EXPECT_EQ(specRowHelp(component), QStringLiteral("The spec of “backend”. Click to open."));
    // The repo's own spec never offers the button, even without an agendo folder.
    EXPECT_FALSE(specOffersPlansFolder(root));
    EXPECT_TRUE(specOffersPlansFolder(component));
    EXPECT_FALSE(specOffersPlansFolder(planned));
    EXPECT_EQ(specPlansButtonHelp(component),
              QStringLiteral("“backend” has no agendo folder. Click to create backend/.plans with features, bugs and tasks folders."));
    EXPECT_EQ(specPlansButtonName(component), QStringLiteral("Create a plans folder for backend"));
}

TEST(SetupBannerTexts, PerRepoState)
{
    struct Case {
        SetupState state;
        const char* title;
        const char* button;
        const char* help;
    };
    // The first flag says that the spec is there, the second that an agendo folder is. With both
    // missing, the help joins the two sentences into one, and the button has the general title
    // "Set Up" rather than "Add spec.md".
    const Case cases[] = {
        {{true, false}, "No agendo folder yet.", "Set Up",
         "Creates .plans/ with features, bugs and tasks folders and agent instructions."},
        {{false, true}, "No spec.md yet.", "Add spec.md", "Creates spec.md at the top of the repo (what you are building)."},
        {{false, false}, "No spec.md or agendo folder yet.", "Set Up",
         "Creates spec.md at the top of the repo (what you are building) and .plans/ with features, bugs and tasks folders and "
         "agent instructions."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setupBannerTitle(c.state), QString::fromUtf8(c.title));
        EXPECT_EQ(setupBannerButtonTitle(c.state), QString::fromUtf8(c.button));
        EXPECT_EQ(setupBannerHelp(c.state), QString::fromUtf8(c.help));
    }
}

}  // namespace
}  // namespace agendo::ui::test
