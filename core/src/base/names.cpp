// File-name sanitising, folder slugs and the directories that walks skip.
#include "base/names.h"

#include "base/text.h"
#include "base/utf8.h"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace agendo::util {
namespace {

constexpr std::size_t max_safe_name_bytes = 120;

// Calls `visit(code_point, bytes)` for each character; an invalid byte comes as a negative code point.
template <typename Visit>
void for_each_char(std::string_view text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // ICU offsets are int32_t; names and titles are far shorter.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    int32_t at = 0;
    while (at < length) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (!visit(c, text.substr(start, at - start))) return;
    }
}

// Longest prefix of `text` of at most `max_bytes` that doesn't split a character.
std::string_view cut_at_char(std::string_view text, std::size_t max_bytes)
{
    if (text.size() <= max_bytes) return text;
    std::size_t end = max_bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool is_replaced_in_names(UChar32 c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    return c < 0x80 && std::string_view("/\\:*?\"<>|").find(char(c)) != std::string_view::npos;
}

std::string shorten_name(std::string name)
{
    if (name.size() <= max_safe_name_bytes) return name;
    const NameParts parts = split_extension(name);
    // An extension that can't fit beside one stem byte is treated as part of the
    // name: cutting the stem to nothing would leave a hidden name that's still too long.
    if (parts.extension.empty() || parts.extension.size() >= max_safe_name_bytes) {
        return std::string(cut_at_char(name, max_safe_name_bytes));
    }
    std::string shortened(cut_at_char(parts.stem, max_safe_name_bytes - parts.extension.size()));
    shortened += parts.extension;
    return shortened;
}

bool is_reserved_device_name(std::string_view name)
{
    static constexpr std::array<std::string_view, 10> reserved = {
        "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "LPT1", "LPT2", "LPT3"};
    const std::string head = text::ascii_upper(name.substr(0, name.find('.')));
    return std::find(reserved.begin(), reserved.end(), head) != reserved.end();
}

// Latin-1 letters with a plain ASCII base; the rest of Latin-1 stays unfolded.
char fold_latin1(UChar32 c)
{
    if (c >= 0xC0 && c <= 0xFF) {
        static constexpr char table[] =
            // À-ß: À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
            "aaaaaa\0ceeeeiiii\0nooooo\0ouuuu\0\0\0"
            // à-ÿ, same layout
            "aaaaaa\0ceeeeiiii\0nooooo\0ouuuu\0\0\0";
        return table[c - 0xC0];
    }
    return 0;
}

bool is_ascii_alnum(UChar32 c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

NameParts split_extension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot)};
}

std::string numbered_name(std::string_view name, std::uint64_t n)
{
    if (n == 1) return std::string(name);
    const NameParts parts = split_extension(name);
    return fmt::format("{}-{}{}", parts.stem, n, parts.extension);
}

std::string safe_file_name(std::string_view name)
{
    const std::string valid = utf8::lossy(name);
    std::string replaced;
    replaced.reserve(valid.size());
    for_each_char(valid, [&](UChar32 c, std::string_view bytes) {
        if (is_replaced_in_names(c)) {
            replaced += '-';
        } else {
            replaced.append(bytes);
        }
        return true;
    });

    std::string_view trimmed = text::trim(replaced);
    trimmed.remove_prefix(std::min(trimmed.find_first_not_of('.'), trimmed.size()));
    const std::size_t last_kept = trimmed.find_last_not_of(". ");
    trimmed = last_kept == std::string_view::npos ? std::string_view() : trimmed.substr(0, last_kept + 1);

    std::string result = trimmed.empty() ? std::string("file") : shorten_name(std::string(trimmed));
    if (is_reserved_device_name(result)) result = "_" + result;
    return result;
}

std::string slug(std::string_view text, std::size_t max_bytes)
{
    std::string out;
    bool dash_pending = false;
    for_each_char(text, [&](UChar32 c, std::string_view) {
        if (const char folded = fold_latin1(c)) c = folded;
        if (is_ascii_alnum(c)) {
            if (dash_pending && !out.empty()) out += '-';
            dash_pending = false;
            out += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        } else {
            dash_pending = true;
        }
        return out.size() < max_bytes;
    });
    return out.empty() ? std::string("item") : out;
}

bool is_ignored_dir(std::string_view name)
{
    if (name.starts_with('.')) return name != ".plans";

    static constexpr std::array<std::string_view, 13> build_folders = {
        "node_modules", "target", "build", "Build", "DerivedData", "Pods", "vendor",
        "dist", "out", "__pycache__", "venv", "bin", "obj"};
    if (std::find(build_folders.begin(), build_folders.end(), name) != build_folders.end()) return true;

    static constexpr std::array<std::string_view, 15> bundle_suffixes = {
        "xcodeproj", "xcworkspace", "xcassets", "xcdatamodeld", "xcframework", "app", "framework",
        "bundle", "lproj", "playground", "appex", "docc", "swiftpm", "egg-info", "dSYM"};
    const std::string_view extension = split_extension(name).extension;
    if (extension.empty()) return false;
    return std::any_of(bundle_suffixes.begin(), bundle_suffixes.end(),
                       [&](std::string_view suffix) { return text::iequals_ascii(extension.substr(1), suffix); });
}

}  // namespace agendo::util
