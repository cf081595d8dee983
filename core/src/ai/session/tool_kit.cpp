#include "ai/session/tool_kit.h"

#include "ai/review/editable_paths.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace agendo::ai::tools {

std::optional<std::string> s(const nlohmann::json& args, std::string_view key)
{
    if (!args.is_object()) return std::nullopt;
    const auto found = args.find(key);
    if (found == args.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::string str(const nlohmann::json& args, std::string_view key) { return s(args, key).value_or(""); }

std::optional<std::uint64_t> u64(const nlohmann::json& args, std::string_view key)
{
    if (!args.is_object()) return std::nullopt;
    const auto found = args.find(key);
    if (found == args.end() || !found->is_number_integer()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    const auto value = found->get<std::int64_t>();
    if (value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

fs::path resolve(const ToolContext& context, std::string_view path)
{
    try {
        return staging::resolve_in_repo(context.root, path);
    } catch (const AgendoError& error) {
        throw ToolFailure(error.what());
    }
}

std::string rel_of(const ToolContext& context, const fs::path& path) { return util::rel(context.root, path); }

const Staged* staged_at(const Staging& staging, const std::string& rel)
{
    const auto found = staging.entries().find(rel);
    return found == staging.entries().end() ? nullptr : &found->second;
}

bool looks_binary(std::string_view bytes) { return bytes.substr(0, 8000).find('\0') != std::string_view::npos; }

std::string decode(std::string bytes)
{
    if (utf8::is_valid(bytes)) return bytes;
    return utf8::lossy(bytes);
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = text.substr(start, end - start);
        if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string read_bytes(const fs::path& path)
{
    const auto fail = [&](int error) { throw ToolFailure(std::strerror(error)); };
    // Non-blocking, so that a pipe planted in the repo can't hold the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(errno);
    if (!S_ISREG(info.st_mode)) throw ToolFailure("not a regular file");
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) bytes.resize(bytes.size() + 65536);
        const auto got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace agendo::ai::tools
