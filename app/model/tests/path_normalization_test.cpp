/*
 * Checks how different spellings of a path are brought to one form: dots and slashes are cleaned
 * lexically first, then links are resolved for as much of the path as exists. The tests on
 * PathNormalizationTree build real folders and links, because the canonical form depends on the
 * disk; the others need no files. canonicalPath is checked both against an independent reference
 * on thousands of generated paths and against hand-written cases that show what the answer means.
 * canonicalInside is then tested with a root that has itself been made canonical first.
 */
#include "model/path_normalization.h"
#include "model_fixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <tuple>

namespace agendo::ui::test {
namespace {

namespace fs = std::filesystem;

TEST(PathNormalization, StandardizedPathsAreLexical)
{
    const std::pair<QString, QString> cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/./b/", "/a/b"}, {"//a//b", "/a/b"}, {"/..", "/"},
        {"/../a", "/a"},       {"/a/../..", "/"},   {"/", "/"},         {"/a/b/c/../../d", "/a/d"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(PathNormalization::standardizedPath(path), expected) << path.toStdString();
    // A relative path is placed under the process's current folder before the dots are removed, so
    // "a/../b" ends there as "b".
    EXPECT_EQ(PathNormalization::standardizedPath("a/../b"), QDir::currentPath() + "/b");
}

// A tree with a folder link, a dangling link and a link loop, inside a base
// folder deep enough that no generated path climbs above "/".
class PathNormalizationTree : public ::testing::Test {
protected:
    // Link targets are relative to the folder holding the link, so L leads to base/a/b. D names a
    // target that is never created and X names itself, so realpath fails on both although the
    // links exist.
    void SetUp() override
    {
        base = qPath(folder.path() / "x" / "y" / "z");
        fs::create_directories(folder.path() / "x/y/z/a/b");
        folder.put("x/y/z/a/b/f", "text");
        fs::create_directory_symlink("a/b", folder.path() / "x/y/z/L");
        fs::create_symlink("nowhere", folder.path() / "x/y/z/D");
        fs::create_symlink("X", folder.path() / "x/y/z/X");
    }

    TempFolder folder;
    QString base;
};

// The obviously right forms: Qt's own lexical cleaning (the same as ours
// while no path climbs above "/"), then the C library's realpath of the
// longest existing ancestor and the rest as written.
QString referenceCanonical(const QString& path)
{
    // Components that realpath refuses are moved from the end of the path to the front of the
    // missing list, which keeps their order. For base/D/new both "new" and "D" are moved before
    // base resolves, giving base/D/new. The loop ends at the latest with no components left, since
    // "/" resolves.
    QStringList components = QDir::cleanPath(path).split('/', Qt::SkipEmptyParts);
    QStringList missing;
    for (;;) {
        const QByteArray native = ('/' + components.join('/')).toUtf8();
        char resolved[PATH_MAX];
        if (::realpath(native.constData(), resolved)) {
            QString result = QString::fromUtf8(resolved);
            for (const QString& rest : missing) result += (result.endsWith('/') ? "" : "/") + rest;
            return result;
        }
        missing.prepend(components.takeLast());
    }
}

TEST_F(PathNormalizationTree, CanonicalPathsAgreeWithTheReferenceOnEveryGeneratedPath)
{
    // The empty part produces doubled and trailing slashes. Ten parts at lengths one to four give
    // 11110 paths.
    const QStringList parts = {"a", "b", "f", "L", "D", "X", "..", ".", "", "new"};
    QList<QStringList> paths = {{}};
    int checked = 0;
    for (int length = 1; length <= 4; ++length) {
        QList<QStringList> longer;
        for (const QStringList& path : paths) {
            for (const QString& part : parts) longer.append(path + QStringList{part});
        }
        paths = longer;
        for (const QStringList& path : paths) {
            const QString spelled = base + '/' + path.join('/');
            // An assertion rather than an expectation, so the first disagreement ends the test
            // instead of reporting thousands.
            ASSERT_EQ(PathNormalization::canonicalPath(spelled), referenceCanonical(spelled)) << spelled.toStdString();
            ++checked;
        }
    }
    // Guards the generator itself: if it produced no paths, the comparisons above would pass
    // without having run.
    EXPECT_EQ(checked, 10 + 100 + 1000 + 10000);
}

TEST_F(PathNormalizationTree, SpellingsThroughLinksMeetInOneCanonicalPath)
{
    const QString real = base + "/a/b";
    EXPECT_EQ(PathNormalization::canonicalPath(base + "/L"), real);
    EXPECT_EQ(PathNormalization::canonicalPath(base + "/L/"), real);
    EXPECT_EQ(PathNormalization::canonicalPath(base + "/a/../L/f"), real + "/f");
    EXPECT_EQ(PathNormalization::canonicalPath(base + "/L/new/deeper.md"), real + "/new/deeper.md")
        << "a file not created yet gets its folder's canonical form";
    // Following L first would lead to base/a/f, because the parent of the link's target is base/a.
    EXPECT_EQ(PathNormalization::canonicalPath(base + "/L/../f"), base + "/f") << "\"..\" is lexical, before links";
    EXPECT_EQ(PathNormalization::canonicalPath("/agendo-nowhere/at/all"), "/agendo-nowhere/at/all");
}

// The root is base/a; L leads into it from outside, while a link inside it
// leading out (a/out -> ..) leaves it.
TEST_F(PathNormalizationTree, InsideTheRootGoesByTheRealPath)
{
    // The ".." is read from base/a, so a/out is base itself and a/out/D lies beside the root. The
    // case base/ab guards against comparing bare prefixes: it begins with the text of base/a but
    // is a sibling.
    fs::create_directory_symlink("..", folder.path() / "x/y/z/a/out");
    const QString root = PathNormalization::canonicalPath(base + "/a");
    const std::pair<QString, std::optional<QString>> cases[] = {
        {base + "/a", root},
        {base + "/a/b/f", root + "/b/f"},
        {base + "/a/new.md", root + "/new.md"},
        {base + "/L/f", root + "/b/f"},
        {base + "/a/out/D", std::nullopt},
        {base + "/a/../a2", std::nullopt},
        {base + "/ab", std::nullopt},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(PathNormalization::canonicalInside(path, root), inside) << path.toStdString();
    // The root "/" already ends in the separator, so a comparison that appends another one would
    // look for "//".
    EXPECT_EQ(PathNormalization::canonicalInside(base + "/a/b", "/"), root + "/b") << "everything lies in /";
}

TEST(PathNormalization, MarkdownExtensionsInAnyCase)
{
    // What counts is the last suffix of the file name: "a.md.bak" ends in another one, "md" has no
    // dot, and in ".md/a" the suffix belongs to the folder.
    for (const char* name : {"a.md", "A.MD", "a.Markdown", "dir/b.markdown"})
        EXPECT_TRUE(PathNormalization::isMarkdownFile(name)) << name;
    for (const char* name : {"a.txt", "a.mdx", "md", "a.md.bak", ".md/a"})
        EXPECT_FALSE(PathNormalization::isMarkdownFile(name)) << name;
}

TEST(PathNormalization, TheHomeFolderReadsAsTilde)
{
    // Each row is path, home and expected text. The home must match whole components, so
    // /home/user2 is not shortened by /home/u, and an empty home or "/" leaves the path as it is.
    const std::tuple<QString, QString, QString> cases[] = {
        {"/home/u/code/x", "/home/u", "~/code/x"}, {"/home/u", "/home/u", "~"},
        {"/home/user2/x", "/home/u", "/home/user2/x"}, {"/home/u/x", "", "/home/u/x"},
        {"/x", "/", "/x"},
    };
    for (const auto& [path, home, expected] : cases)
        EXPECT_EQ(PathNormalization::abbreviatedWithTilde(path, home), expected) << path.toStdString();
}

}  // namespace
}  // namespace agendo::ui::test
