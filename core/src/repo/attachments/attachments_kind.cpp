// An attachment's kind, decided from its file name alone.
#include "repo/attachments/attachments.h"

#include "base/text.h"
#include "base/names.h"

#include <utility>

namespace agendo::attachments {
namespace {

using enum AttachmentKind;

// Keys are lower-case and carry no dot, because kind_for lower-cases the name and strips the dot
// before comparing. The match is on the whole extension, so "json" is Text while "jsonl" is Log.
constexpr std::pair<std::string_view, AttachmentKind> kinds_by_extension[] = {
    {"png", Image},       {"jpg", Image},        {"jpeg", Image},     {"gif", Image},        {"svg", Image},
    {"webp", Image},      {"bmp", Image},        {"tif", Image},      {"tiff", Image},       {"ico", Image},
    {"heic", Image},      {"heif", Image},       {"doc", Word},       {"docx", Word},        {"dot", Word},
    {"dotx", Word},       {"rtf", Word},         {"odt", Word},       {"pages", Word},       {"xls", Excel},
    {"xlsx", Excel},      {"xlsm", Excel},       {"xlt", Excel},      {"xltx", Excel},       {"csv", Excel},
    {"tsv", Excel},       {"ods", Excel},        {"numbers", Excel},  {"ppt", PowerPoint},   {"pptx", PowerPoint},
    {"pps", PowerPoint},  {"ppsx", PowerPoint},  {"pot", PowerPoint}, {"potx", PowerPoint},  {"odp", PowerPoint},
    {"key", PowerPoint},  {"pdf", Pdf},          {"md", Markdown},    {"markdown", Markdown}, {"mdown", Markdown},
    {"zip", Archive},     {"gz", Archive},       {"tgz", Archive},    {"tar", Archive},      {"rar", Archive},
    {"7z", Archive},      {"bz2", Archive},      {"xz", Archive},     {"zst", Archive},      {"dmg", Archive},
    {"txt", Text},        {"text", Text},        {"json", Text},      {"yaml", Text},        {"yml", Text},
    {"toml", Text},       {"xml", Text},         {"ini", Text},       {"cfg", Text},         {"conf", Text},
    {"html", Text},       {"htm", Text},         {"log", Log},        {"out", Log},          {"err", Log},
    {"ips", Log},         {"dmp", Log},          {"har", Log},        {"trace", Log},        {"crash", Log},
    {"jsonl", Log},       {"stacktrace", Log},
};

}  // namespace

// Only the part after the last "/" counts, so a dot in a folder name has no effect.
// "shots/Login.PNG" becomes "login.png", then "png", which the table gives as Image.
AttachmentKind kind_for(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    const std::string last = text::ascii_lower(slash == std::string_view::npos ? name : name.substr(slash + 1));
    // Double endings are settled on the whole name first, so the result for them doesn't depend on
    // where split_extension cuts "backup.tar.gz".
    for (const std::string_view archive : {".tar.gz", ".tar.bz2", ".tar.xz"}) {
        if (last.ends_with(archive)) return Archive;
    }
    std::string_view extension = util::split_extension(last).extension;
    // Must come before the dot is removed: remove_prefix on an empty view is undefined behaviour.
    if (extension.empty()) return Other;
    extension.remove_prefix(1);
    for (const auto& [known, kind] : kinds_by_extension) {
        if (known == extension) return kind;
    }
    return Other;
}

// files_on_disk starts its walk from these same two names, so a further folder returned here would
// also have to be added there, or its files would not be found.
std::string_view subdir_for(AttachmentKind kind)
{
    return kind == Image ? "images" : "attachments";
}

}  // namespace agendo::attachments

namespace agendo {

// Looks at the text of the name only, so the file needn't exist yet.
AttachmentKind attachment_kind(std::string_view file_name)
{
    return attachments::kind_for(file_name);
}

}  // namespace agendo
