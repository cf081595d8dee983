#include "ai/session/tool_kit.h"

#include "ai/files/walker.h"
#include "base/error.h"
#include "base/utf8.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <memory>

namespace agendo::ai::tools {

namespace {

constexpr std::size_t most_matches = 200;
constexpr std::uintmax_t largest_file = 2 * 1024 * 1024;
constexpr std::size_t longest_line = 300;  // characters shown of a matching line

RE2::Options options()
{
    RE2::Options options;
    options.set_log_errors(false);
    return options;
}

// The first `count` characters of `line`.
std::string_view head(std::string_view line, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < line.size(); ++n) utf8::next_char(line, at);
    return line.substr(0, at);
}

// Finds the matching lines of a file. A whole file is searched at once with
// the pattern in multi-line mode, which finds every line the pattern matches
// (and perhaps text across lines, which the line's own check then rejects),
// so that lines without a match cost no call. Patterns whose meaning
// changes in multi-line mode are checked line by line.
class LineMatcher {
public:
    explicit LineMatcher(const std::string& pattern) : line_(pattern, options())
    {
        if (!line_.ok()) throw ToolFailure(fmt::format("Invalid regex: {}", line_.error()));
        const bool mode_sensitive = pattern.find("\\A") != std::string::npos ||
                                    pattern.find("\\z") != std::string::npos ||
                                    pattern.find("(?") != std::string::npos;
        if (!mode_sensitive) {
            whole_ = std::make_unique<RE2>("(?m)" + pattern, options());
            if (!whole_->ok()) whole_.reset();
        }
    }

    // Calls `found` with each matching line's number and text until it returns false.
    template <class Found>
    bool each_match(std::string_view text, Found&& found) const
    {
        const auto lines = split_lines(text);
        std::size_t index = 0;
        while (index < lines.size()) {
            if (whole_) {
                const auto from = static_cast<std::size_t>(lines[index].data() - text.data());
                re2::StringPiece hit;
                if (!whole_->Match(text, from, text.size(), RE2::UNANCHORED, &hit, 1)) return true;
                const auto at = static_cast<std::size_t>(hit.data() - text.data());
                while (index + 1 < lines.size() && static_cast<std::size_t>(lines[index + 1].data() - text.data()) <= at)
                    ++index;
            }
            if (RE2::PartialMatch(lines[index], line_) && !found(index + 1, lines[index])) return false;
            ++index;
        }
        return true;
    }

private:
    RE2 line_;
    std::unique_ptr<RE2> whole_;
};

std::optional<std::string> searchable_text(const fs::path& file)
{
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (!error && size > largest_file) return std::nullopt;
    try {
        auto bytes = read_bytes(file);
        if (looks_binary(bytes)) return std::nullopt;
        return decode(std::move(bytes));
    } catch (const ToolFailure&) {
        return std::nullopt;
    }
}

}  // namespace

ToolOutput search(const ToolContext& context, const nlohmann::json& args)
{
    const LineMatcher matcher(str(args, "pattern"));
    const auto start = resolve(context, str(args, "path"));
    const auto glob = str(args, "glob");
    std::optional<IgnorePattern> include;
    if (!glob.empty()) {
        try {
            include.emplace(glob);
        } catch (const AgendoError& error) {
            throw ToolFailure(fmt::format("Invalid glob: {}", error.what()));
        }
    }

    std::vector<std::string> lines;
    const auto search_file = [&](const fs::path& file) {
        const auto text = searchable_text(file);
        if (!text) return true;
        const auto rel = rel_of(context, file);
        return matcher.each_match(*text, [&](std::size_t number, std::string_view line) {
            lines.push_back(fmt::format("{}:{}: {}", rel, number, head(line, longest_line)));
            if (lines.size() < most_matches) return true;
            lines.push_back(fmt::format("[Stopped at {} matches. Narrow the search with path or glob.]", most_matches));
            return false;
        });
    };

    std::error_code error;
    if (fs::is_directory(start, error)) {
        const auto real = fs::canonical(start, error);
        walk({context.root, error ? start : real, std::nullopt, include ? &*include : nullptr},
             [&](const WalkEntry& entry) { return entry.is_dir || search_file(entry.path); });
    } else if (fs::is_regular_file(start, error)) {
        search_file(start);
    }
    if (lines.empty()) return out("No matches.");
    return out(fmt::format("{}", fmt::join(lines, "\n")));
}

}  // namespace agendo::ai::tools
