/*
 * Shows the model folders and text files with its own proposals laid over the disk. A listing adds
 * staged new files to what the walk finds, and a read prefers the staged text to the file. Long
 * files are returned in numbered portions, each ending with the offset to continue from.
 */
#include "ai/session/tool_kit.h"

#include "ai/files/walker.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>

namespace agendo::ai::tools {

namespace {

// Proposed new files under the listed folder, as their first component below it.
void add_proposed(const ToolContext& context, const fs::path& folder, std::vector<std::string>& lines)
{
    const auto rel = rel_of(context, folder);
    // At the repo root the prefix is empty, which every staged path starts with.
    const auto prefix = rel.empty() || rel == "." ? std::string() : rel + "/";
    const auto listed = lines;
    for (const auto& [path, staged] : context.staging.entries()) {
        // An entry with an original had a file on disk when it was first proposed, so it isn't a
        // new file.
        if (staged.original || !path.starts_with(prefix)) continue;
        const auto rest = std::string_view(path).substr(prefix.size());
        const auto slash = rest.find('/');
        // Listing "docs" with "docs/new/README.md" staged leaves "new/README.md", shown as "new/
        // (proposed)". Without a slash the position is npos and the whole file name is taken.
        const auto first = std::string(rest.substr(0, slash));
        const bool shown = std::any_of(listed.begin(), listed.end(), [&](const auto& line) { return line.starts_with(first); });
        if (!shown) lines.push_back(slash == std::string_view::npos ? first + " (proposed)" : first + "/ (proposed)");
    }
}

}  // namespace

ToolOutput list_dir(const ToolContext& context, const nlohmann::json& args)
{
    const auto path = str(args, "path");
    const auto folder = resolve(context, path);
    std::error_code error;
    if (!fs::is_directory(folder, error)) throw ToolFailure(fmt::format("“{}” isn't a folder.", path));
    std::vector<std::string> lines;
    const auto real = fs::canonical(folder, error);
    walk({context.root, error ? folder : real, 1, nullptr}, [&](const WalkEntry& entry) {
        const auto name = utf8::lossy(entry.path.filename().string());
        if (entry.is_dir) {
            lines.push_back(name + "/");
        } else {
            // Has its own error code, so a file whose size can't be read is still listed, with 0
            // bytes.
            std::error_code size_error;
            const auto size = fs::file_size(entry.path, size_error);
            lines.push_back(fmt::format("{} ({} bytes)", name, size_error ? 0 : size));
        }
        return true;
    });
    add_proposed(context, folder, lines);
    // Sorted after the proposals are added, so they appear among the files on disk.
    std::sort(lines.begin(), lines.end());
    if (lines.empty()) return out("(empty)");
    return out(fmt::format("{}", fmt::join(lines, "\n")));
}

ToolOutput read_file(const ToolContext& context, const nlohmann::json& args)
{
    constexpr std::uint64_t most_lines = 2000;
    const auto path = str(args, "path");
    // Line numbers start at 1; an offset that is 0, negative or missing means the first line.
    const auto first = std::max<std::uint64_t>(u64(args, "offset").value_or(1), 1);
    const auto limit = u64(args, "limit");
    // No limit gives 2000 lines, a limit of 0 gives 1, and 5000 is cut to 2000.
    const auto shown = !limit ? most_lines : *limit == 0 ? 1 : std::min(*limit, most_lines);

    const auto file = resolve(context, path);
    std::string text;
    if (const auto* staged = staged_at(context.staging, rel_of(context, file))) {
        text = staged->proposed;
    } else {
        std::error_code error;
        if (fs::is_directory(file, error)) throw ToolFailure(fmt::format("“{}” is a folder; use list_dir.", path));
        std::string bytes;
        try {
            bytes = read_bytes(file);
        } catch (const ToolFailure& failure) {
            // The reason alone doesn't name the file, so the path is added for the model.
            throw ToolFailure(fmt::format("Couldn't read “{}”: {}", path, failure.what()));
        }
        // Must be tested on its own, since a zero byte is valid UTF-8 and decoding would let it
        // through.
        if (looks_binary(bytes)) throw ToolFailure(fmt::format("“{}” is a binary file.", path));
        text = decode(std::move(bytes));
    }

    const auto lines = split_lines(text);
    const std::uint64_t total = lines.size();
    // An empty file has 0 lines but may be read from offset 1, which gives an empty result; offset
    // 2 fails.
    if (first > std::max<std::uint64_t>(total, 1)) throw ToolFailure(fmt::format("“{}” has only {} lines.", path, total));
    // With 2500 lines, offset 1 and no limit, this is min(2500, 2000) = 2000, and the note below
    // says to read on with offset 2001.
    const auto last = std::min(total, first + shown - 1);
    std::string result;
    for (auto n = first; n <= last; ++n) fmt::format_to(std::back_inserter(result), "{:>5}\t{}\n", n, lines[n - 1]);
    if (last < total) {
        fmt::format_to(std::back_inserter(result), "[Lines {}–{} of {}. Read on with offset {}.]\n", first, last, total,
                       last + 1);
    }
    return out(std::move(result));
}

}  // namespace agendo::ai::tools
