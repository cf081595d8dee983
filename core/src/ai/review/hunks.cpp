/*
 * Cuts the line diff of two texts into numbered hunks and builds the text that comes from taking
 * only some of them. Both public functions make their own `Diff`, in which neighbouring changes
 * are gathered into groups, and a hunk's index is its group's position. An index from `hunks`
 * therefore fits `apply_hunks` only when both are given the same two texts. A `Diff` holds views
 * of lines and must not outlive those texts, while the lines in a finished hunk are copies.
 */
#include "ai/review/hunks.h"

#include "ai/review/line_diff.h"

#include <fmt/format.h>

#include <algorithm>

namespace agendo::staging {
namespace {

constexpr std::size_t context_lines = 3;

// A hunk as a run of edits from one change to another, with the context lines
// taken from the equal runs on either side.
struct Group {
    std::size_t first = 0;  // index of its first change in the edits
    std::size_t last = 0;   // index of its last change
    std::size_t before = 0;
    std::size_t after = 0;
};

// `edits` must stay declared after both line lists: members are initialised in that order, and the
// diff reads the lists.
struct Diff {
    std::vector<std::string_view> old_lines;
    std::vector<std::string_view> new_lines;
    std::vector<Edit> edits;
    std::vector<Group> groups;

    Diff(std::string_view old_text, std::string_view new_text)
        : old_lines(split_lines(old_text)), new_lines(split_lines(new_text)), edits(diff_lines(old_lines, new_lines))
    {
        for (std::size_t k = 0; k < edits.size(); ++k) {
            if (edits[k].kind == EditKind::Equal) continue;
            // Changes at most twice the context apart share a hunk.
            if (!groups.empty() && edits[k - 1].old_count <= 2 * context_lines) {
                // With a context of 3, changes with 6 equal lines between them share a group and 7
                // start a new one. A group exists only after some change was seen, so `k - 1` is a
                // valid index here.
                groups.back().last = k;
            } else {
                groups.push_back({k, k, 0, 0});
            }
        }
        // Equal runs between two groups are longer than twice the context, so the lines after one
        // hunk and before the next don't overlap. At the start or end of the text a run may be
        // shorter, hence the minimum.
        for (Group& group : groups) {
            if (group.first > 0) group.before = std::min(context_lines, edits[group.first - 1].old_count);
            if (group.last + 1 < edits.size()) group.after = std::min(context_lines, edits[group.last + 1].old_count);
        }
    }
};

// Strips `\r\n` as well as `\n`, so a line changed only in its ending shows the same text on its
// `-` and `+` lines.
std::string_view without_line_ending(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

void add_lines(std::vector<DiffLine>& out, const char* tag, const std::vector<std::string_view>& lines,
               std::size_t start, std::size_t count)
{
    for (std::size_t i = start; i < start + count; ++i)
        out.push_back({tag, std::string(without_line_ending(lines[i]))});
}

Hunk make_hunk(const Diff& diff, const Group& group, std::uint32_t index)
{
    const Edit& first = diff.edits[group.first];
    const Edit& last = diff.edits[group.last];
    // Context lines are equal in both texts, so the same number is taken off both starts and added
    // to both ends.
    const std::size_t old_start = first.old_start - group.before;
    const std::size_t new_start = first.new_start - group.before;
    const std::size_t old_end = last.old_start + last.old_count + group.after;
    const std::size_t new_end = last.new_start + last.new_count + group.after;

    Hunk hunk;
    hunk.index = index;
    hunk.header =
        fmt::format("@@ -{},{} +{},{} @@", old_start + 1, old_end - old_start, new_start + 1, new_end - new_start);
    std::size_t line_count = group.before + group.after;
    for (std::size_t k = group.first; k <= group.last; ++k) {
        const Edit& edit = diff.edits[k];
        // An equal line is shown once, so only its old side counts; a change shows its old and its
        // new lines.
        line_count += edit.old_count + (edit.kind == EditKind::Equal ? 0 : edit.new_count);
    }
    hunk.lines.reserve(line_count);
    add_lines(hunk.lines, " ", diff.old_lines, old_start, group.before);
    for (std::size_t k = group.first; k <= group.last; ++k) {
        const Edit& edit = diff.edits[k];
        if (edit.kind == EditKind::Equal) {
            add_lines(hunk.lines, " ", diff.old_lines, edit.old_start, edit.old_count);
            continue;
        }
        add_lines(hunk.lines, "-", diff.old_lines, edit.old_start, edit.old_count);
        add_lines(hunk.lines, "+", diff.new_lines, edit.new_start, edit.new_count);
    }
    add_lines(hunk.lines, " ", diff.old_lines, last.old_start + last.old_count, group.after);
    return hunk;
}

}  // namespace

std::vector<Hunk> hunks(std::string_view old_text, std::string_view new_text)
{
    const Diff diff(old_text, new_text);
    std::vector<Hunk> out;
    out.reserve(diff.groups.size());
    for (std::size_t g = 0; g < diff.groups.size(); ++g)
        out.push_back(make_hunk(diff, diff.groups[g], std::uint32_t(g)));
    return out;
}

// With no index accepted this gives the old text back, and with all of them the new one.
std::string apply_hunks(std::string_view old_text, std::string_view new_text,
                        const std::vector<std::uint32_t>& accepted)
{
    const Diff diff(old_text, new_text);
    std::vector<bool> take_new(diff.edits.size(), false);
    for (const std::uint32_t index : accepted) {
        // An index without a group is passed over, and a repeated one just marks the same edits
        // again.
        if (index >= diff.groups.size()) continue;
        const Group& group = diff.groups[index];
        // `last` is inclusive, hence the 1. The range also marks the equal runs inside the group,
        // which the kind test below sends back to the old lines.
        std::fill(take_new.begin() + std::ptrdiff_t(group.first), take_new.begin() + std::ptrdiff_t(group.last) + 1,
                  true);
    }

    std::string out;
    out.reserve(std::max(old_text.size(), new_text.size()));
    for (std::size_t k = 0; k < diff.edits.size(); ++k) {
        const Edit& edit = diff.edits[k];
        const bool use_new = edit.kind != EditKind::Equal && take_new[k];
        const auto& lines = use_new ? diff.new_lines : diff.old_lines;
        const std::size_t start = use_new ? edit.new_start : edit.old_start;
        const std::size_t count = use_new ? edit.new_count : edit.old_count;
        // Lines go in with the endings they came with and nothing is added between them, so each
        // kept or accepted line brings its own.
        for (std::size_t i = start; i < start + count; ++i) out += lines[i];
    }
    return out;
}

}  // namespace agendo::staging
