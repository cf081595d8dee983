#include "ai/review/line_diff.h"

#include "myers_diff.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace agendo::staging {
namespace {

// The lines that also occur on the other side, as numbers that are equal
// exactly when the lines are, with their positions. Lines found on one side
// only can never match; leaving them out makes a fully rewritten file cost a
// table look-up per line instead of a search of (n + m)² steps.
struct Candidates {
    std::vector<std::uint64_t> old_ids;
    std::vector<std::size_t> old_at;
    std::vector<std::uint64_t> new_ids;
    std::vector<std::size_t> new_at;
};

// Numbers each line by the first line equal to it (old lines first), in an
// open-addressing table of line indexes: about 12 bytes a line where a
// node-based map takes some 60, which counts when a review holds 40,000 lines.
std::vector<std::uint32_t> line_numbers(std::span<const std::string_view> old_lines,
                                        std::span<const std::string_view> new_lines)
{
    const std::size_t total = old_lines.size() + new_lines.size();
    const auto line = [&](std::size_t at) {
        return at < old_lines.size() ? old_lines[at] : new_lines[at - old_lines.size()];
    };
    std::size_t capacity = 16;
    while (capacity < 2 * total) capacity *= 2;
    constexpr std::uint32_t empty = UINT32_MAX;
    std::vector<std::uint32_t> slots(capacity, empty);
    std::vector<std::uint32_t> numbers(total);
    const std::hash<std::string_view> hash;
    for (std::size_t at = 0; at < total; ++at) {
        std::size_t slot = hash(line(at)) & (capacity - 1);
        while (slots[slot] != empty && line(slots[slot]) != line(at)) slot = (slot + 1) & (capacity - 1);
        if (slots[slot] == empty) slots[slot] = std::uint32_t(at);
        numbers[at] = slots[slot];
    }
    return numbers;
}

Candidates candidates(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines)
{
    const std::vector<std::uint32_t> numbers = line_numbers(old_lines, new_lines);
    const std::size_t first_new = old_lines.size();
    // in_new[n]: a new line has the number n.
    std::vector<bool> in_new(numbers.size(), false);
    for (std::size_t j = 0; j < new_lines.size(); ++j) in_new[numbers[first_new + j]] = true;

    Candidates out;
    for (std::size_t i = 0; i < old_lines.size(); ++i) {
        if (!in_new[numbers[i]]) continue;
        out.old_ids.push_back(numbers[i]);
        out.old_at.push_back(i);
    }
    for (std::size_t j = 0; j < new_lines.size(); ++j) {
        // A line numbered within the old lines occurs there.
        if (numbers[first_new + j] >= first_new) continue;
        out.new_ids.push_back(numbers[first_new + j]);
        out.new_at.push_back(j);
    }
    return out;
}

void add_change(std::vector<Edit>& edits, std::size_t old_start, std::size_t old_end, std::size_t new_start,
                std::size_t new_end)
{
    if (old_start == old_end && new_start == new_end) return;
    const EditKind kind = old_start == old_end   ? EditKind::Insert
                          : new_start == new_end ? EditKind::Delete
                                                 : EditKind::Replace;
    edits.push_back({kind, old_start, old_end - old_start, new_start, new_end - new_start});
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    lines.reserve(std::size_t(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}

std::vector<Edit> diff_lines(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines)
{
    const Candidates lines = candidates(old_lines, new_lines);
    const auto old_count = std::ptrdiff_t(lines.old_ids.size());
    const auto new_count = std::ptrdiff_t(lines.new_ids.size());
    const std::vector<scrivlet::myers::Match> matches =
        scrivlet::myers::matches(lines.old_ids, lines.new_ids, scrivlet::myers::defaultLimits(old_count, new_count));

    std::vector<Edit> edits;
    std::size_t old_at = 0;
    std::size_t new_at = 0;
    for (const scrivlet::myers::Match& match : matches) {
        const std::size_t i = lines.old_at[std::size_t(match.first)];
        const std::size_t j = lines.new_at[std::size_t(match.second)];
        add_change(edits, old_at, i, new_at, j);
        if (!edits.empty() && edits.back().kind == EditKind::Equal) {
            ++edits.back().old_count;
            ++edits.back().new_count;
        } else {
            edits.push_back({EditKind::Equal, i, 1, j, 1});
        }
        old_at = i + 1;
        new_at = j + 1;
    }
    add_change(edits, old_at, old_lines.size(), new_at, new_lines.size());
    return edits;
}

}  // namespace agendo::staging
