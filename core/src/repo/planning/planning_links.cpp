// Inline links to attachments in Markdown text, and the name of a pasted image.
#include "repo/planning/planning_attachments.h"

#include "base/text.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace agendo::planning {
namespace {

// Searches only the original text, so a `to` that contains `from` isn't replaced again. `from`
// must not be empty: it would match without moving `at`, and the loop would never end.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, at)) {
        out.append(text, at, found - at);
        out += to;
        at = found + from.size();
    }
    out.append(text, at);
    return out;
}

// The leading "](" and the closing `end` tie the match to the whole link: for "a.png", neither
// "](images/a.png)" nor "](a.png.bak)" matches.
std::string target(std::string_view link, std::string_view end)
{
    std::string out = "](";
    out += link;
    out += end;
    return out;
}

}  // namespace

std::string encode_spaces(std::string_view link)
{
    return replace_all(link, " ", "%20");
}

std::string rename_links(std::string_view text, std::string_view old_link, std::string_view new_link)
{
    std::string out = replace_all(text, target(old_link, ")"), target(new_link, ")"));
    // The space form catches a link with a title and keeps the title: `](a.png "Shot")` becomes
    // `](b.png "Shot")`.
    out = replace_all(out, target(old_link, " "), target(new_link, " "));
    // Without a space the encoded link equals the bare one, which the first pass has already
    // replaced.
    if (old_link.find(' ') != std::string_view::npos) {
        out = replace_all(out, target(encode_spaces(old_link), ")"), target(encode_spaces(new_link), ")"));
    }
    return out;
}

bool is_linked(std::string_view text, std::string_view link)
{
    // Keep these three forms in step with the passes of `rename_links`.
    return text.find(target(link, ")")) != std::string_view::npos ||
           text.find(target(link, " ")) != std::string_view::npos ||
           text.find(target(encode_spaces(link), ")")) != std::string_view::npos;
}

std::string pasted_image_name()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // Falls back to a fixed name when neither conversion works. Names go down to the second, so
    // two calls within one second give the same one.
    if (!::localtime_r(&now, &parts) && !::gmtime_r(&now, &parts)) return "pasted-image.png";
    char name[64];
    if (std::strftime(name, sizeof name, "pasted-%Y%m%d-%H%M%S.png", &parts) == 0) return "pasted-image.png";
    return name;
}

bool needs_confirmation(std::string_view file_name)
{
    static constexpr std::string_view accepted[] = {
        "png", "jpg",  "jpeg", "gif", "webp", "heic", "svg", "pdf",      "zip", "doc", "docx", "rtf", "odt",  "xls",
        "xlsx", "csv", "ods",  "ppt", "pptx", "odp",  "md",  "markdown", "txt", "log", "json", "yaml", "yml", "toml"};
    const std::size_t dot = file_name.rfind('.');
    // ".png" has its only dot at the start and counts as having no extension; "notes." gets an
    // empty one, which the list below doesn't hold.
    if (dot == std::string_view::npos || dot == 0) return true;
    const std::string extension = text::ascii_lower(file_name.substr(dot + 1));
    // The extension is lowered first, so entries in `accepted` must be lower case. Only the last
    // part counts: "a.tar.gz" is looked up as "gz" and asks.
    return std::find(std::begin(accepted), std::end(accepted), extension) == std::end(accepted);
}

}  // namespace agendo::planning

namespace agendo {

bool needs_attachment_confirmation(std::string_view file_name)
{
    return planning::needs_confirmation(file_name);
}

}  // namespace agendo
