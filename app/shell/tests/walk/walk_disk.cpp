/*
 * Builds the repos a random walk runs on, changes them as another program would, and reads files
 * back so that saves can be compared. `WalkRepos` writes its fixtures once; `changeFromOutside`
 * then draws a Markdown file and a kind of change, and hands over to the private helpers.
 * `changes_` numbers the added text and the new names, so that repeated changes differ. Choices
 * come from the caller's `Rng` over sorted maps, not in directory order, so adding, dropping or
 * reordering a draw changes what a seed replays. `untouchedBytesKept` rests on `readLines`, which
 * keeps each line apart from its break.
 */
#include "walk_disk.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <utility>

namespace agendo::ui::test {
namespace fs = std::filesystem;

std::size_t pick(Rng& rng, std::size_t count)
{
    // Not std::uniform_int_distribution: its draws differ between standard libraries,
    // and a seed must replay the same walk wherever it runs.
    return std::size_t(rng() % count);
}

bool chance(Rng& rng, int percent)
{
    // The draw is 0 to 99, so 0 percent is never true and 100 always is. One number is taken from
    // the stream either way.
    return int(pick(rng, 100)) < percent;
}

Files regularFiles(const fs::path& root)
{
    // The map sorts the paths, which makes later picks by index independent of the order the file
    // system lists them in. A failed step of the iteration ends the loop, and what was gathered
    // until then is returned.
    Files files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->path().filename() == ".git") {
            // Without this the iterator would go down into ".git" on the next increment, even
            // though the entry itself is skipped.
            it.disable_recursion_pending();
            continue;
        }
        // `is_regular_file` follows a link to its target, so links need the second test to stay
        // out.
        if (it->is_regular_file() && !it->is_symlink()) {
            files[it->path().lexically_relative(root).string()] = agendo::test::slurp(it->path());
        }
    }
    return files;
}

std::map<std::string, std::string> instructionLinks(const fs::path& root)
{
    std::map<std::string, std::string> linked;
    std::error_code error;
    // The root is resolved too, since the targets below are: a temporary folder reached through a
    // link would otherwise seem to lie elsewhere.
    const fs::path real = fs::canonical(root, error);
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!it->is_symlink() || (name != "AGENTS.md" && name != "CLAUDE.md")) continue;
        std::error_code broken;
        const fs::path target = fs::canonical(it->path(), broken);
        // A link whose target is gone cannot be resolved; it is passed over without ending the
        // iteration, which is why it has an error code of its own.
        if (broken) continue;
        const fs::path relative = target.lexically_relative(real);
        // A target outside the root gives a relative path that begins with "..". A link AGENTS.md
        // to docs/guide.md is kept as "docs/guide.md" with the name "AGENTS.md"; if two links lead
        // to one file, the later one met gives the name.
        if (!relative.empty() && *relative.begin() != "..") linked[relative.string()] = name;
    }
    return linked;
}

QString FileLines::text() const
{
    QString joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) joined += u'\n';
        joined += lines[i];
    }
    return joined;
}

// Splits the decoded text in one pass, moving `line` out at each break. "a\r\nb\n" gives the lines
// "a", "b" and "" with the breaks CR LF and LF.
FileLines readLines(const std::string& bytes)
{
    FileLines read;
    // Stateless decoding also counts a sequence cut short at the end of the bytes as an error,
    // instead of waiting for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    read.valid = !decoder.hasError();
    if (text.startsWith(QChar(0xFEFF))) {
        read.byteOrderMark = true;
        text.remove(0, 1);
    }
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString lineBreak;
        // The pair must be tried before the lone CR, or CR LF would count as two breaks with an
        // empty line between. U+2028 is not in either test and stays part of its line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') lineBreak = QStringLiteral("\r\n");
        else if (c == u'\r' || c == u'\n' || c == QChar(0x2029) || c == QChar(0xFDD0) || c == QChar(0xFDD1)) lineBreak = c;
        if (lineBreak.isEmpty()) {
            line += c;
            continue;
        }
        // Steps over the second character of CR LF; for a single character this adds nothing.
        i += lineBreak.size() - 1;
        read.lines.push_back(std::exchange(line, {}));
        read.breaks.push_back(lineBreak);
    }
    // The text after the last break is a line even when empty, so there is always one more line
    // than breaks, and empty input gives one empty line.
    read.lines.push_back(line);
    return read;
}

std::string untouchedBytesKept(const std::string& before, const std::string& after)
{
    const FileLines old = readLines(before);
    const FileLines now = readLines(after);
    // Invalid bytes decode to replacement characters, so different bytes could look equal; such a
    // file is not judged.
    if (!old.valid) return {};
    if (old.byteOrderMark != now.byteOrderMark) return "the byte-order mark was added or dropped";
    const std::size_t shorter = std::min(old.lines.size(), now.lines.size());
    std::size_t prefix = 0;
    while (prefix < shorter && old.lines[prefix] == now.lines[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The suffix stops where the prefix ended, so no line is counted twice. From "a\na" to
    // "a\na\na" the shorter side has 2 lines, the prefix takes both and the suffix is 0.
    while (prefix + suffix < shorter &&
           old.lines[old.lines.size() - 1 - suffix] == now.lines[now.lines.size() - 1 - suffix]) {
        ++suffix;
    }
    // The last line has no break, so an index past either list counts as no difference: text added
    // after the old last line may give it one.
    const auto differs = [&](std::size_t oldLine, std::size_t newLine) {
        return oldLine < old.breaks.size() && newLine < now.breaks.size() && old.breaks[oldLine] != now.breaks[newLine];
    };
    for (std::size_t i = 0; i < prefix; ++i) {
        if (differs(i, i)) return "the break of untouched line " + std::to_string(i + 1) + " changed";
    }
    for (std::size_t j = 0; j < suffix; ++j) {
        if (differs(old.lines.size() - 1 - j, now.lines.size() - 1 - j)) {
            return "the break of untouched line " + std::to_string(old.lines.size() - j) + " (from the end) changed";
        }
    }
    return {};
}

namespace {

// Headings, task lists, tables and code blocks, about `bytes` long.
std::string longText(std::size_t bytes)
{
    std::string text = "# A long document\n\n";
    // The size is tested before each part, so the text ends with a whole part and may run past
    // `bytes` by less than one.
    for (int part = 0; text.size() < bytes; ++part) {
        const std::string n = std::to_string(part);
        text += "## Part " + n + "\n\nSome prose of part " + n +
                " with *emphasis*, `code` and a [link](spec.md), long enough to wrap when the pane is narrow.\n\n"
                "- [ ] an open task of part " + n + "\n- [x] a done task\n  - nested item\n\n"
                "| name | value |\n|:-----|------:|\n| part | " + n + " |\n| more | cells |\n\n"
                "```cpp\nint part" + n + "() { return " + n + "; }\n```\n\n";
    }
    return text;
}

}  // namespace

WalkRepos::WalkRepos(bool items)
{
    // Some literals are split after a hex escape because the escape takes every hex digit that
    // follows: "\xA0" joined to "arators" would swallow the "a".
    fixtures_ = {
        {"spec.md", "# Walk spec\n\n- first\n- second\n\n1. one\n2. two\n\n- [ ] open task\n- [x] done task\n\n"
                    "Some **bold** text and a table:\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"},
        {"notes/crlf.md", "# CR LF\r\n\r\nline one\r\n- item\r\n"},
        {"notes/mixed.md", "# Mixed\nlf line\r\ncrlf line\rcr line\n- list\r\n"},
        {"notes/bom.md", "\xEF\xBB\xBF# Bom\r\nline\r\n- [ ] task\r\n"},
        {"notes/separators.md", "# Sep\xC2\xA0" "arators\nline\xE2\x80\xA8" "separated\xE2\x80\xA9" "paragraph\nend\xC2\xA0\n"},
        {"notes/invalid.md", "# Invalid\nbad \xFF\xFE bytes\n\xC3 cut short\n- item\n"},
        {".plans/tasks/TASK-calm-heron-7K2M.md", "---\nid: TASK-calm-heron-7K2M\ntype: task\ntitle: Calm heron\n"
                                                 "status: open\ncreated: 2026-11-01\nupdated: 2026-12-01\n---\n\n"
                                                 "# Calm heron\n\n- [ ] step one\n- [ ] step two\n"},
        {longDocument_, longText(300'000)},
    };
    if (items) {
        fixtures_.insert({
            {".plans/tasks/README.md", "# Tasks\n\nWhat the team plans next.\n"},
            {".plans/tasks/TASK-quiet-otter-3H8P/README.md",
             "---\nid: TASK-quiet-otter-3H8P\ntype: task\ntitle: Quiet otter\nstatus: open\ncreated: 2026-11-02\n"
             "updated: 2026-12-02\n---\n\n# Quiet otter\n\nSee the meeting notes.\n"},
            {".plans/tasks/TASK-quiet-otter-3H8P/attachments/meeting.md", "# Meeting\n\n- agreed on the plan\n"},
        });
    }
    fs::create_directory(main() / ".git");
    // `fixtures_` stays as the record `restoreMissing` writes from. What is put below without
    // entering it, such as the marker and the files of the other folders, is never restored.
    for (const auto& [path, bytes] : fixtures_) {
        main_.put(path, bytes);
        documents_.push_back(path);
    }
    // The marker keeps `tasks` an agendo folder, its README.md no item: a folder with a
    // README.md and no marker is an item folder.
    if (items) main_.put(".plans/tasks/.agendo.toml", "kind = \"tasks\"\nformat = 6\n");
    fs::create_directory(other() / ".git");
    other_.put("spec.md", "# The other repo\n");
    other_.put("notes/b.md", "# B\n\n- one\n");
    outside_.put("kept.md", "# Outside the repo\n");
    outside_.put("folder/kept.md", "# Also outside\n");
}

std::string WalkRepos::appendTo(const fs::path& file)
{
    std::ofstream(file, std::ios::binary | std::ios::app) << "Outside line " << ++changes_ << ".\n";
    return "appended a line";
}

std::string WalkRepos::changeKeepingSizeAndDate(const fs::path& file)
{
    // The times must be taken before the write, which sets a new modification time.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) return "found nothing to change";
    std::string bytes = agendo::test::slurp(file);
    const std::size_t at = bytes.find_first_of("abcdefghijklmnopqrstuvwxyz");
    if (at == std::string::npos) return "found no letter to change";
    // Moves the letter to a neighbour so the length stays the same: in "# Walk spec" the first
    // small letter is the "a" at byte 3, which becomes "b". "z" steps back to "y" to remain a
    // letter.
    bytes[at] = bytes[at] == 'z' ? 'y' : char(bytes[at] + 1);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    return "changed byte " + std::to_string(at) + " keeping the size and the date";
}

std::string WalkRepos::replaceByRename(const fs::path& file)
{
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // swaps the file in one step. Its name does not end in ".md", so it could not be picked as a
    // document.
    const fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".outside");
    std::ofstream(temporary, std::ios::binary)
        << agendo::test::slurp(file) << "Replaced by rename " << ++changes_ << ".\n";
    fs::rename(temporary, file);
    return "replaced it by a rename";
}

std::string WalkRepos::restoreMissing(Rng& rng)
{
    std::vector<std::string> missing;
    for (const auto& [path, bytes] : fixtures_) {
        const fs::path file = main() / path;
        std::error_code error;
        // Only where the folder lies inside the repo: restoring must not write outside it.
        const fs::path folder = fs::weakly_canonical(file.parent_path(), error);
        const bool inside = !error && folder.string().starts_with(main().string());
        // A link standing where a fixture was counts as missing, also when it leads to an existing
        // file; `symlink_status` looks at the name itself.
        if (inside && (fs::is_symlink(file) || !fs::exists(fs::symlink_status(file)))) missing.push_back(path);
    }
    if (missing.empty()) return "found nothing to restore";
    const std::string& path = missing[pick(rng, missing.size())];
    // Removes the link and not its target, so that the write below makes a new file instead of
    // going through the link. For an absent path this does nothing.
    fs::remove(main() / path);
    main_.put(path, fixtures_.at(path));
    return "restored " + path;
}

std::string WalkRepos::appendFromOutside(const fs::path& file)
{
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    // The status rejects a file that is itself a link, while the resolved path catches a linked
    // folder that leads out of the repos. The added "/" keeps a folder whose name only begins like
    // the repo's from matching.
    const bool inside = !error && fs::is_regular_file(fs::symlink_status(file)) &&
                        (real.string().starts_with(fs::canonical(main()).string() + "/") ||
                         real.string().starts_with(fs::canonical(other()).string() + "/"));
    if (!inside) return "left it alone, it lies behind a link";
    return appendTo(file);
}

bool isInstructionFile(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    return name == "AGENTS.md" || name == "CLAUDE.md";
}

bool isNoItem(const std::string& path)
{
    // Drops the leading repo name: "main/.plans/tasks/README.md" becomes ".plans/tasks/README.md",
    // which has 3 parts and is no item. The README.md of an item folder there has 4 and is one.
    const fs::path relative = fs::path(path).lexically_relative(*fs::path(path).begin());
    const auto parts = std::distance(relative.begin(), relative.end());
    // An outside change may have moved the folder to ".plans-N", a link to it left in its place.
    const std::string top = relative.begin()->string();
    if ((top != ".plans" && !top.starts_with(".plans-")) || isInstructionFile(path)) return true;
    if (path.find("/attachments/") != std::string::npos) return true;
    return relative.filename() == "README.md" && parts <= 3;
}

// What a person or a coding agent does to an instruction file: notes around the managed block,
// or a block made old or broken, which the application's upkeep then writes anew.
std::string WalkRepos::editInstructions(const fs::path& file, Rng& rng)
{
    std::string bytes = agendo::test::slurp(file);
    // Changes the first occurrence only and tells whether there was one, so the description says
    // what really happened to the file.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        const std::size_t at = bytes.find(from);
        if (at == std::string::npos) return false;
        bytes.replace(at, from.size(), to);
        return true;
    };
    std::string what;
    switch (pick(rng, 5)) {
    case 0:
        bytes += "Team note " + std::to_string(++changes_) + ".\r\n";
        what = "appended a note";
        break;
    case 1:
        bytes.insert(0, "# Our notes\n\nKept above the block " + std::to_string(++changes_) + ".\n\n");
        what = "put a note above everything";
        break;
    case 2:
        what = replaced("<!-- agendo:begin", "agendo:begin") ? "broke the begin marker" : "found no begin marker";
        break;
    case 3:
        what = replaced("agendo:begin v6", "agendo:begin v5") ? "made the block an old version" : "found no v6 block";
        break;
    default:
        what = replaced("<!-- agendo:end -->", "<!-- agendo:end -->\nA note right after the block.")
                   ? "put a note right after the block"
                   : "found no end marker";
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
    return what;
}

std::string WalkRepos::changeFromOutside(Rng& rng)
{
    std::vector<std::string> markdown;
    // Links are not listed or followed here, so the picked file is a real one inside the repo, and
    // a document swapped for a link is left to `restoreMissing`.
    for (const auto& [path, bytes] : regularFiles(main())) {
        if (path.ends_with(".md")) markdown.push_back(path);
    }
    // One roll decides the kind by rising limits: below 20 restores, 20 to 37 appends, 38 to 51
    // changes a letter, and so on up to 97 to 99, which moves the folder out. A new limit takes
    // its share from its neighbours.
    const int roll = int(pick(rng, 100));
    if (markdown.empty() || roll < 20) return restoreMissing(rng);
    const std::string path = markdown[pick(rng, markdown.size())];
    const fs::path file = main() / path;
    const std::string what = [&]() -> std::string {
        // The second draw is made for instruction files only; the other 40 percent fall through to
        // the general changes by the same roll.
        if (isInstructionFile(path) && chance(rng, 60)) return editInstructions(file, rng);
        if (roll < 38) return appendTo(file);
        if (roll < 52) return changeKeepingSizeAndDate(file);
        if (roll < 62) return replaceByRename(file);
        if (roll < 70) {
            fs::remove(file);
            return "deleted it";
        }
        if (roll < 78) {
            const fs::path moved = file.parent_path() / (file.stem().string() + "-moved-" + std::to_string(++changes_) + ".md");
            fs::rename(file, moved);
            return "renamed it to " + moved.lexically_relative(main()).string();
        }
        if (roll < 86) {
            const std::string& target = markdown[pick(rng, markdown.size())];
            if (target == path) return "left it alone";
            fs::remove(file);
            // The target is written relative to the link's own folder: notes/crlf.md linked to
            // spec.md holds "../spec.md".
            fs::create_symlink(fs::relative(main() / target, file.parent_path()), file);
            return "swapped it for a link to " + target;
        }
        const fs::path folder = file.parent_path();
        // The changes below need a folder inside the repo; for a file at the top it would be the
        // repo itself.
        if (folder == main()) return "left it alone";
        const std::string name = folder.filename().string() + "-" + std::to_string(++changes_);
        if (roll < 94) {
            fs::rename(folder, folder.parent_path() / name);
            // The bare name is resolved beside the link, so "notes" leads to "notes-3" next to it
            // and the old paths still open.
            fs::create_symlink(name, folder);
            return "swapped its folder for a link to " + name + " beside it";
        }
        if (roll < 97) {
            fs::rename(file, outside() / name);
            fs::create_symlink(outside() / name, file);
            return "swapped it for a link to a file outside the repo";
        }
        // From here on `restoreMissing` passes over the fixtures of this folder, since their
        // folder resolves to a place outside the repo.
        fs::rename(folder, outside() / name);
        fs::create_symlink(outside() / name, folder);
        return "swapped its folder for a link to a folder outside the repo";
    }();
    return path + ": " + what;
}

}  // namespace agendo::ui::test
