// The disk side of the window's random walk: fixture repos whose files spell
// their text every way the editor must keep (CR LF, mixed breaks, a
// byte-order mark, U+2028 and U+2029, no-break spaces, invalid UTF-8, a long
// document), the changes other programs make to them between the user's
// steps, and a plain reading of a file's lines and breaks that the walk's
// invariants compare saves with.
#pragma once

#include "fixtures.h"

#include <QString>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace agendo::ui::test {

using agendo::test::TempFolder;
using Rng = std::mt19937_64;

// 0 … count − 1; `count` must be positive.
std::size_t pick(Rng& rng, std::size_t count);
// True in `percent` of the calls.
bool chance(Rng& rng, int percent);

// Every regular file under a root by its relative path, links not followed
// and ".git" left out: what the walk compares before and after each step.
using Files = std::map<std::string, std::string>;
Files regularFiles(const std::filesystem::path& root);

// The files under `root` that a link named AGENTS.md or CLAUDE.md leads to, by their relative
// path, with the link's name; only those inside `root`.
std::map<std::string, std::string> instructionLinks(const std::filesystem::path& root);

// A file's text as an editor shows it, read independently of the
// application: the leading byte-order mark dropped and every line break (LF,
// CR LF, CR, U+2029, U+FDD0, U+FDD1) a line feed.
struct FileLines {
    bool byteOrderMark = false;
    // The bytes were valid UTF-8.
    bool valid = true;
    std::vector<QString> lines;
    // Each line's break as written; one fewer than the lines.
    std::vector<QString> breaks;
    QString text() const;
};
FileLines readLines(const std::string& bytes);

// The lines `after` has in common with `before` at its start and at its end
// keep their breaks, and the mark stays as it was: a save changes only what
// the user changed. Empty when it holds, else what differs.
std::string untouchedBytesKept(const std::string& before, const std::string& after);

// AGENTS.md or CLAUDE.md: the agent instruction files whose managed block the application keeps.
bool isInstructionFile(const std::string& path);
// A Markdown file of the repos ("main/…") that is no item by the walk's own reading of the rule:
// outside `.plans`, an instruction file, an attachment, or the README.md on top of an agendo
// folder (an item folder's README.md lies a level deeper).
bool isNoItem(const std::string& path);

// Two repos in temporary folders, and a folder outside both that nothing may write.
class WalkRepos {
public:
    // With `items`, the agendo folder also holds an item folder with an attached document and a
    // README.md of its own, none of them items but the item folder's README.md.
    explicit WalkRepos(bool items);

    const std::filesystem::path& main() const { return main_.path(); }
    const std::filesystem::path& other() const { return other_.path(); }
    const std::filesystem::path& outside() const { return outside_.path(); }
    // The Markdown files the user opens, repo-relative, as the fixture made them.
    const std::vector<std::string>& documents() const { return documents_; }
    const std::string& longDocument() const { return longDocument_; }

    // One change another program makes to the main repo; what it did, in words.
    std::string changeFromOutside(Rng& rng);
    // Another program appends a line to `file` of either repo, unless it lies behind a link.
    std::string appendFromOutside(const std::filesystem::path& file);

private:
    std::string appendTo(const std::filesystem::path& file);
    std::string changeKeepingSizeAndDate(const std::filesystem::path& file);
    std::string replaceByRename(const std::filesystem::path& file);
    std::string restoreMissing(Rng& rng);
    std::string editInstructions(const std::filesystem::path& file, Rng& rng);

    TempFolder main_{"walk-repo"};
    TempFolder other_{"walk-other"};
    TempFolder outside_{"walk-outside"};
    std::vector<std::string> documents_;
    std::map<std::string, std::string> fixtures_;
    std::string longDocument_ = "long.md";
    int changes_ = 0;
};

}  // namespace agendo::ui::test
