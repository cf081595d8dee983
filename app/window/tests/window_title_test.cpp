/*
 * Runs windowTitle() over a table: without a document the folder names the window and its path is
 * the subtitle, and with one the document's title leads and the repo moves into the subtitle.
 */
#include "model_fixtures.h"
#include "window/window_title.h"

#include <QDir>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(WindowTitle, TitleAndSubtitleTable)
{
    // Made-up folders: only their prefixes matter, nothing is read.
    const QString home = QDir::tempPath() + "/someone";
    const QString elsewhere = QDir::tempPath() + "/elsewhere/demo";
    struct Case {
        QString root;
        std::optional<ShownDocument> document;
        WindowTitle expected;
    };
    // The third root starts with the characters of the home path but lies in a sibling folder,
    // "someoneex", so it must not be shortened to a tilde.
    const Case cases[] = {
        {home + "/projects/demo", std::nullopt, {"demo", "~/projects/demo"}},
        {elsewhere, std::nullopt, {"demo", elsewhere}},
        {home + "ex/demo", std::nullopt, {"demo", home + "ex/demo"}},
        {home + "/demo", ShownDocument{"FEAT-0001 Search", "features/FEAT-0001.md", false},
         {"FEAT-0001 Search", "demo \u2014 features/FEAT-0001.md"}},
        {home + "/demo", ShownDocument{"Spec", "spec.md", true}, {"Spec \u2014 Edited", "demo \u2014 spec.md"}},
    };
    for (const Case& c : cases) {
        const WindowTitle title = windowTitle(c.root, c.document, home);
        EXPECT_EQ(title.title, c.expected.title);
        EXPECT_EQ(title.subtitle, c.expected.subtitle);
    }
}

}  // namespace
}  // namespace agendo::ui::test
