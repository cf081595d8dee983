/*
 * Checks the about text, the acknowledgements text and the window that shows the latter. The first
 * two tests call plain text functions with no shell running. The last launches the shell on a repo
 * and works through the menu action, as a user would.
 */
#include "agendo_core_wrappers.h"
#include "fixtures.h"
#include "shell/about_windows.h"
#include "shell_fixtures.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(About, NamesTheProgramAndTheCoreVersion)
{
    const QString text = aboutText(coreVersion());
    EXPECT_TRUE(text.contains(QStringLiteral("Agendo Scoutry")));
    EXPECT_TRUE(text.contains(QStringLiteral("Version ") + coreVersion())) << text.toStdString();
}

TEST(Acknowledgements, TheBundledListOrTheSentenceThatItIsMissing)
{
    EXPECT_TRUE(acknowledgementsText().startsWith(QStringLiteral("# Third-party software")));
    const QString missing = QStringLiteral("THIRD_PARTY_LICENSES.md is missing from the app bundle.");
    TempFolder folder{"licences"};
    // The explicit length gives four bytes: c, a, f and 0xC3. That last byte opens a two-byte
    // UTF-8 sequence which never ends, so decoding has to fail; good.md completes it with 0xA9.
    folder.put("bad.md", std::string("caf\xC3", 4));
    folder.put("good.md", "caf\xC3\xA9\n");
    EXPECT_EQ(acknowledgementsText(qPath(folder.path() / "none.md")), missing);
    EXPECT_EQ(acknowledgementsText(qPath(folder.path() / "bad.md")), missing) << "not UTF-8";
    EXPECT_EQ(acknowledgementsText(qPath(folder.path() / "good.md")), QStringLiteral("caf\u00E9\n"));
}

TEST(Acknowledgements, OneWindowFromTheHelpMenuThatClosingOnlyHides)
{
    ShellFixture shell;
    TestRepo repo;
    AppDelegate& delegate = shell.launch({repo.root()});
    // Stays null when no action has this text, which the assertion after the loop catches before
    // the pointer is used.
    QAction* item = nullptr;
    for (QAction* action : delegate.controllers().first()->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Acknowledgements")) item = action;
    }
    ASSERT_TRUE(item && item->isEnabled());
    item->trigger();
    QWidget* window = delegate.acknowledgementsWindow();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Acknowledgements"));
    EXPECT_TRUE(static_cast<QPlainTextEdit*>(window)->isReadOnly());
    window->close();
    item->trigger();
    // The same pointer after a close and a second trigger shows that closing neither destroyed the
    // window nor led to another one.
    EXPECT_EQ(delegate.acknowledgementsWindow(), window);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace agendo::ui::test
