/*
 * Answers the model's request for an attachment of the current item or spec. The path is looked up
 * from the document's own folder and then from the repo root, and must end up in that folder's
 * images/ or attachments/. The file is then extracted and sent as an image or PDF part if the
 * model accepts that kind, otherwise described as text. A path with "!" reads an entry inside a
 * zip instead.
 */
#include "ai/session/tool_kit.h"

#include "ai/files/extract.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "repo/spec_paths.h"
#include "repo/planning/planning_attachments.h"

#include <fmt/format.h>
#include <openssl/evp.h>

namespace agendo::ai::tools {

namespace {

constexpr std::string_view no_context = "Error: there is no current item or spec, so there are no attachments.";

std::string base64(std::string_view bytes)
{
    // Base64 writes 4 characters for every 3 bytes begun, and EVP_EncodeBlock adds a zero byte,
    // hence the extra 1. For 4 bytes that is 8 + 1 = 9.
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const auto length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    // The returned length leaves out the terminating zero, so this cuts it off.
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

// The folder an item's or spec's attachment paths are relative to.
std::optional<fs::path> base_folder(const ToolContext& context)
{
    // Dereferences the optional, so callers must have checked that a context is set.
    const auto markdown = context.root / *context.context;
    if (planning::is_spec_path(context.root, markdown)) return planning::spec_assets_dir(markdown);
    if (!markdown.has_parent_path()) return std::nullopt;
    return markdown.parent_path();
}

// The file part as the messages quote it.
std::string normalised(std::string_view file)
{
    auto part = std::string(text::trim(file));
    while (part.starts_with("./")) part.erase(0, 2);
    std::replace(part.begin(), part.end(), '\\', '/');
    return part;
}

// The existing attachment file inside the base folder, following links only within it.
std::optional<fs::path> find_attachment(const ToolContext& context, const fs::path& base, const fs::path& real_base,
                                        const std::string& file)
{
    // Both spellings are accepted: relative to the document's folder, and relative to the repo
    // root. A path that can't be resolved from the first may still resolve from the second, so
    // failures move on to the next.
    for (const auto& from : {base, context.root}) {
        fs::path candidate;
        try {
            candidate = util::resolve(from, file);
        } catch (const AgendoError&) {
            continue;
        }
        std::error_code error;
        // Links are resolved before the containment check, so a link inside the folder that points
        // elsewhere is judged by its target.
        const auto real = fs::canonical(candidate, error);
        if (error || !fs::is_regular_file(real, error)) continue;
        // For base /r/a, the file /r/b/x.png becomes ../b/x.png and is rejected by its first
        // component. This works only if both paths are canonical.
        const auto inside = real.lexically_relative(real_base);
        if (!inside.empty() && *inside.begin() != ".." && inside.is_relative()) return real;
    }
    return std::nullopt;
}

}  // namespace

nlohmann::json image_part(std::string_view name, std::string_view media_type, std::string_view data)
{
    return {{"type", "image_url"},
            {"image_url", {{"url", fmt::format("data:{};base64,{}", media_type, base64(data))}}},
            {"_name", name}};
}

nlohmann::json pdf_part(std::string_view name, std::string_view data)
{
    return {{"type", "file"},
            {"file", {{"filename", name}, {"file_data", fmt::format("data:application/pdf;base64,{}", base64(data))}}}};
}

ToolOutput attachment_outcome(const std::string& name, const Extracted& extracted, bool image_input, bool file_input)
{
    if (const auto* image = std::get_if<Extracted::Image>(&extracted.content)) {
        if (image_input) {
            return {fmt::format("{} is an image; it follows in the next message.", name),
                    {image_part(name, image->media_type, image->data)}};
        }
        return out(fmt::format(
            "{} is an image ({} bytes). The current model can't read images, so only its name and size are available.",
            name, image->data.size()));
    }
    // A PDF for a model without file input falls through to the text description below.
    if (const auto* pdf = std::get_if<Extracted::Pdf>(&extracted.content); pdf && file_input) {
        return {fmt::format("{} is a PDF; it follows in the next message.", name), {pdf_part(name, pdf->data)}};
    }
    return out(extract::describe_as_text(name, extracted));
}

ToolOutput read_attachment(const ToolContext& context, const nlohmann::json& args)
{
    if (!context.context) return out(std::string(no_context));
    const auto base = base_folder(context);
    if (!base) return out(std::string(no_context));
    std::error_code error;
    auto real_base = fs::canonical(*base, error);
    // The unresolved folder stands in when it can't be made canonical, for example because it
    // doesn't exist.
    if (error) real_base = *base;

    const auto argument = str(args, "path");
    const auto bang = argument.find('!');
    // Without "!" the position is npos and the whole argument is the file.
    // "attachments/a.zip!docs/x.txt" splits into "attachments/a.zip" and the entry "docs/x.txt".
    const auto file = normalised(std::string_view(argument).substr(0, bang));
    const auto attachment = find_attachment(context, *base, real_base, file);
    if (!attachment) return out(fmt::format("Error: “{}” isn't an attachment of the current item or spec.", file));
    // Taken from the resolved path, so it is the file's real location that counts, not the one the
    // model wrote.
    const auto folder = attachment->lexically_relative(real_base).begin()->string();
    if (folder != "images" && folder != "attachments") {
        return out(fmt::format("Error: “{}” isn't in images/ or attachments/.", file));
    }
    const auto raw_name = attachment->filename().string();
    // The name goes into JSON, which nlohmann refuses to serialise when a string isn't valid
    // UTF-8.
    const auto name = utf8::is_valid(raw_name) ? raw_name : "file";
    if (bang != std::string::npos) {
        try {
            return out(extract::zip_read(*attachment, std::string_view(argument).substr(bang + 1)));
        } catch (const AgendoError& failure) {
            throw ToolFailure(failure.what());
        }
    }
    return attachment_outcome(name, extract::extract_file(*attachment), context.image_input, context.file_input);
}

}  // namespace agendo::ai::tools
