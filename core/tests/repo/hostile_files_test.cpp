// Names that stand for no regular file: a pipe, whose open would wait for a
// writer, and a link to /dev/zero, which never ends. Every read of a user's
// file answers at once, refusing with a message that says what is wrong; a
// read that hangs is ended by the tests' time-out.
#include "fixtures.h"
#include "base/files.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view feature_text = "---\nid: FEAT-0001\ntype: feature\ntitle: Kept\n---\n# Kept\n";

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.put(".plans/features/FEAT-0001-kept.md", feature_text);
        folder.put(".plans/features/FEAT-0002-swapped.md", feature_text);
        ASSERT_EQ(::mkfifo((features() / "pipe.md").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", features() / "zero.md");
        repo = AgendoRepo::open(folder.path().string());
    }

    fs::path features() const { return folder.path() / ".plans/features"; }
    std::string not_regular(std::string_view name) const
    {
        return (features() / name).string() + " is not a regular file";
    }

    test::TempFolder folder;
    std::shared_ptr<AgendoRepo> repo;
};

TEST_F(HostileFiles, WhatIsNoRegularFileIsRefusedAtOnce)
{
    std::vector<test::Refusal> refusals;
    for (const char* name : {"pipe.md", "zero.md"}) {
        const std::string rel = std::string(".plans/features/") + name;
        refusals.push_back({[&, name] { util::read(features() / name); }, AgendoError::Kind::Io, not_regular(name)});
        refusals.push_back({[&, rel] { repo->item(rel); }, AgendoError::Kind::Io, not_regular(name)});
        refusals.push_back({[&, rel] { repo->read_text(rel); }, AgendoError::Kind::Io, not_regular(name)});
        EXPECT_EQ(util::read_prefix(features() / name, 4096), std::nullopt) << name;
    }
    test::expect_refusals(refusals);
    // Listing passes them by and keeps the rest.
    EXPECT_EQ(repo->list_items(".plans/features").size(), 2u);
}

TEST_F(HostileFiles, AFileSwappedForAPipeAfterItWasReadIsRefused)
{
    const std::string rel = ".plans/features/FEAT-0002-swapped.md";
    EXPECT_EQ(repo->read_text(rel), feature_text);
    EXPECT_EQ(repo->item(rel).title, "Kept");
    fs::remove(features() / "FEAT-0002-swapped.md");
    ASSERT_EQ(::mkfifo((features() / "FEAT-0002-swapped.md").c_str(), 0600), 0);
    test::expect_refusals({
        {[&] { repo->item(rel); }, AgendoError::Kind::Io, not_regular("FEAT-0002-swapped.md")},
        {[&] { repo->read_text(rel); }, AgendoError::Kind::Io, not_regular("FEAT-0002-swapped.md")},
    });
}

TEST_F(HostileFiles, AFileBeyondTheBoundIsRefusedUnread)
{
    // Sparse: the size is the kernel's word alone, so no disk is used.
    const fs::path large = folder.put(".plans/features/large.md", "");
    fs::resize_file(large, (std::uintmax_t(256) << 20) + 1);
    test::expect_refusals({
        {[&] { util::read(large); }, AgendoError::Kind::Io, large.string() + " is larger than 256 MiB"},
        {[&] { repo->read_text(".plans/features/large.md"); }, AgendoError::Kind::Io,
         large.string() + " is larger than 256 MiB"},
    });
    // A prefix is still read: the scan takes what it needs from the start.
    EXPECT_EQ(util::read_prefix(large, 4), std::string(4, '\0'));
}

}  // namespace
