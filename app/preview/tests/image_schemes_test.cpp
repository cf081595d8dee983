/*
 * Checks by table which URLs the image schemes turn into a repo file and which into a web address
 * to fetch. The first test works on a real temporary repo holding a picture and a link that leads
 * out of it, so the path checks meet actual files. The second needs no files, since the target is
 * read from the URL alone.
 */
#include "preview/image_schemes.h"

#include "preview_fixtures.h"

#include <gtest/gtest.h>

using namespace agendo::ui;

TEST(ImageSchemes, FileForRefusesEverythingOutsideTheRepoAndForeignForms)
{
    preview_testing::TempRepo repo;
    repo.write("notes/pic.png", scrivlet::fixtures::png(4, 3));
    QTemporaryDir outside;
    QFile::link(outside.path(), repo.dir.filePath("escape"));
    const auto root = repo.root();

    struct Case {
        const char* url;
        bool served;
    };
    // The host has to match its scheme: `local` for assets, `copy` for images. An escaped slash
    // counts as a separator, while parent steps, queries, fragments and an empty path are refused.
    const Case cases[] = {
        {"nibbet-asset://local/notes/pic.png", true},
        {"nibbet-asset://local///notes/pic.png", true},
        {"nibbet-image://copy/notes/pic.png", true},
        {"nibbet-asset://local/notes%2Fpic.png", true},
        {"nibbet-asset://local/notes/../../etc/passwd", false},
        {"nibbet-asset://local/%2E%2E/etc/passwd", false},
        {"nibbet-asset://local/escape/secret.png", false},
        {"nibbet-asset://local/notes/pic.png?v=2", false},
        {"nibbet-asset://local/notes/pic.png#top", false},
        {"nibbet-asset://copy/notes/pic.png", false},
        {"nibbet-image://local/notes/pic.png", false},
        {"nibbet-asset:///notes/pic.png", false},
        {"nibbet-asset://local/", false},
        {"file:///etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageSchemes::fileFor(QUrl(c.url), root).has_value(), c.served) << c.url;
    EXPECT_EQ(ImageSchemes::fileFor(QUrl("nibbet-asset://local/notes/pic.png"), root), root / "notes/pic.png");
    // With no repo open there is no root, so even a good URL gives nothing.
    EXPECT_FALSE(ImageSchemes::fileFor(QUrl("nibbet-asset://local/notes/pic.png"), std::nullopt));
}

TEST(ImageSchemes, RemoteTargetTakesOnlyWebUrlsEncodedIntoThePath)
{
    struct Case {
        const char* url;
        const char* target;  // nullptr: refused
    };
    // `%3Fs%3D1` is part of the encoded address and comes back as its query; a bare `?s=1` belongs
    // to the outer URL and is refused.
    const Case cases[] = {
        {"nibbet-remote://fetch/https%3A%2F%2Fexample.org%2Fa.png%3Fs%3D1", "https://example.org/a.png?s=1"},
        {"nibbet-remote://fetch/HTTP%3A%2F%2Fexample.org%2Fa.png", "http://example.org/a.png"},
        {"nibbet-remote://fetch/ftp%3A%2F%2Fexample.org%2Fa.png", nullptr},
        {"nibbet-remote://fetch/file%3A%2F%2F%2Fetc%2Fpasswd", nullptr},
        {"nibbet-remote://fetch/https%3A%2F%2Fexample.org%2Fa.png?s=1", nullptr},
        {"nibbet-remote://other/https%3A%2F%2Fexample.org%2Fa.png", nullptr},
    };
    for (const Case& c : cases) {
        const auto target = ImageSchemes::remoteTarget(QUrl(c.url));
        if (c.target)
            EXPECT_EQ(target, QUrl(c.target)) << c.url;
        else
            EXPECT_FALSE(target) << c.url;
    }
}
