/*
 * Turns an attached file into something the model can take: text, an image, a PDF with its text, a
 * zip listing, or a message saying why it can't be used. extract_file opens the file and
 * by_extension picks a reader from the lower-cased extension alone; describe_as_text then puts any
 * of these results into plain text. zip_read is a separate way in, for one entry of a zip file,
 * and it reports failure by throwing where extract_file returns an Unsupported result. Size limits
 * are checked against the size of the opened file before its bytes are read.
 */
#include "ai/files/extract.h"

#include "ai/files/capped_text.h"
#include "ai/files/file_input.h"
#include "ai/files/images.h"
#include "ai/files/limits.h"
#include "ai/files/office_text.h"
#include "ai/files/pdf_text.h"
#include "ai/files/zip_archive.h"
#include "base/error.h"
#include "base/text.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace agendo::ai::extract {
namespace {

using Text = Extracted::Text;
using Unsupported = Extracted::Unsupported;

std::string couldnt_read(std::string_view name, std::string_view why)
{
    return fmt::format("{} couldn't be read: {}", name, why);
}

// An empty result tells by_extension to go on to the next kind. SVG and HEIC are left out because
// they are converted to PNG first.
std::string_view image_media_type(std::string_view ext)
{
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "gif") return "image/gif";
    if (ext == "webp") return "image/webp";
    return {};
}

Extracted text_file(const OpenedFile& file, std::string_view name)
{
    std::string bytes = read_up_to(file.fd, limits::text_cap);
    if (file.size <= limits::text_cap) return {Text{utf8::lossy(bytes)}};
    // The cap may fall inside a character, for example after the first byte of a two-byte “é”; the
    // broken end is dropped before the notice is added.
    bytes.resize(utf8::valid_prefix_length(bytes));
    return {Text{fmt::format("{}\n\n[Truncated: {} is {}; only the first 1 MB is shown.]", bytes, name,
                             human_size(file.size))}};
}

// A file of no known type is read only when it is small enough to be text the model can take.
Extracted unknown_file(const OpenedFile& file, std::string_view name)
{
    const std::string unreadable = fmt::format("{} ({}) is a file type the assistant can't read.", name,
                                               human_size(file.size));
    if (file.size > limits::text_cap) return {Unsupported{unreadable}};
    // The size was taken before this read, so one byte past the cap shows whether the file has
    // grown beyond it since.
    const std::string bytes = read_up_to(file.fd, limits::text_cap + 1);
    // NUL needs its own test because it is valid UTF-8, yet it marks binary data.
    if (bytes.size() > limits::text_cap || bytes.find('\0') != std::string::npos || !utf8::is_valid(bytes))
        return {Unsupported{unreadable}};
    return {Text{bytes}};
}

// A drawing that can't be rendered is still useful as its source, so the fallback is text rather
// than a refusal. The lossy conversion also takes care of a character split by the cut at the text
// cap.
Extracted svg_file(const OpenedFile& file, std::string_view name)
{
    if (file.size > limits::image_file) return {Unsupported{too_large(name, file.size, limits::image_file)}};
    const std::string bytes = read_up_to(file.fd, limits::image_file);
    if (auto png = svg_to_png(bytes)) return {Extracted::Image{"image/png", std::move(*png)}};
    return {Text{utf8::lossy(std::string_view(bytes).substr(0, limits::text_cap))}};
}

Extracted heic_file(const OpenedFile& file, std::string_view name)
{
    const std::string unconverted = fmt::format("{} is a HEIC image ({}) that couldn't be converted on this system.",
                                                name, human_size(file.size));
    if (file.size > limits::image_file) return {Unsupported{too_large(name, file.size, limits::image_file)}};
    if (auto png = heic_to_png(read_up_to(file.fd, limits::image_file)))
        return {Extracted::Image{"image/png", std::move(*png)}};
    return {Unsupported{unconverted}};
}

// Takes the file by value because the archive takes it over. Archive errors become Unsupported
// messages here, while a std::system_error passes through to extract_file.
Extracted zip_file(OpenedFile file, std::string_view name, std::string_view ext)
{
    try {
        ZipArchive zip(std::move(file), name);
        if (ext == "zip") return {Extracted::Zip{zip.list()}};
        if (ext == "docx") return {Text{docx_text(zip, name)}};
        if (ext == "pptx") return {Text{pptx_text(zip, name)}};
        // by_extension passes only four extensions, so what is left here is xlsx. A new one needs
        // its own branch above.
        return {Text{xlsx_text(zip, name)}};
    } catch (const ZipTooLarge& refusal) {
        // This message goes out as it stands, without being worded as an unreadable file.
        return {Unsupported{refusal.msg()}};
    } catch (const AgendoError& error) {
        if (ext == "zip") return {Unsupported{fmt::format("{} isn't a readable zip file: {}", name, error.msg())}};
        return {Unsupported{couldnt_read(name, error.msg())}};
    }
}

// The extension decides, not the content. A name without one matches no branch and ends in
// unknown_file, which looks at the bytes.
Extracted by_extension(OpenedFile file, std::string_view name)
{
    const std::string ext = ext_of(name);
    if (ext == "heic" || ext == "heif") return heic_file(file, name);
    if (is_text_ext(ext)) return text_file(file, name);
    if (const std::string_view media_type = image_media_type(ext); !media_type.empty()) {
        if (file.size > limits::image_file) return {Unsupported{too_large(name, file.size, limits::image_file)}};
        return {Extracted::Image{std::string(media_type), read_up_to(file.fd, limits::image_file)}};
    }
    if (ext == "svg") return svg_file(file, name);
    if (ext == "pdf") {
        if (file.size > limits::pdf_file) return {Unsupported{too_large(name, file.size, limits::pdf_file)}};
        std::string bytes = read_up_to(file.fd, limits::pdf_file);
        // The text must be extracted before the bytes are moved into the result.
        std::string text = pdf_text(bytes, name);
        return {Extracted::Pdf{std::move(bytes), std::move(text)}};
    }
    if (ext == "zip" || ext == "docx" || ext == "xlsx" || ext == "pptx") return zip_file(std::move(file), name, ext);
    // Caught before unknown_file so that the user is told which formats to supply instead of
    // getting the general refusal.
    if (ext == "doc" || ext == "xls" || ext == "ppt")
        return {Unsupported{fmt::format("{} ({}) is a legacy binary Office file. This format is not supported; ask the "
                                        "user for a .docx, .xlsx or .pptx copy.",
                                        name, human_size(file.size))}};
    return unknown_file(file, name);
}

}  // namespace

// “Report.PDF” gives “pdf” and “a.tar.gz” gives “gz”. “README”, “.profile”, “name.” and an
// extension that isn't valid UTF-8 give an empty string.
std::string ext_of(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    const std::string_view ext = name.substr(dot + 1);
    if (!utf8::is_valid(ext)) return {};
    return text::ascii_lower(ext);
}

// Compares exactly, so `ext` must be lower case and without its dot, as ext_of returns it.
bool is_text_ext(std::string_view ext)
{
    // The size must match the number of entries: a larger one would leave empty strings at the
    // end, and a file without an extension would then count as text.
    static constexpr std::array<std::string_view, 25> text_exts{
        "c",   "h",   "md",   "rs",   "py",   "js",   "ts",   "sh",   "txt",   "log",   "yml",   "csv",     "xml",
        "htm", "ini", "cfg",  "cpp",  "json", "yaml", "toml", "html", "conf", "swift", "jsonl", "markdown"};
    return std::find(text_exts.begin(), text_exts.end(), ext) != text_exts.end();
}

Extracted extract_file(const std::filesystem::path& path)
{
    const std::string file_name = path.filename().native();
    // The extension is taken from this name too, so a file whose name isn't valid UTF-8 is handled
    // as one of unknown type.
    const std::string name = utf8::is_valid(file_name) ? file_name : "file";
    try {
        return by_extension(open_attachment(path), name);
    } catch (const std::system_error& error) {
        return {Unsupported{couldnt_read(name, error.code().message())}};
    }
}

std::string zip_read(const std::filesystem::path& zip_path, std::string_view inner)
{
    const std::string file_name = zip_path.filename().native();
    const std::string name = utf8::is_valid(file_name) ? file_name : "file";
    std::optional<std::string> bytes;
    try {
        ZipArchive zip(open_attachment(zip_path), name);
        bytes = zip.read_whole(inner, limits::text_cap + 1);
    } catch (const std::system_error& error) {
        throw AgendoError::invalid(error.code().message());
    }
    // The lookup uses the name exactly as given; only the messages use this cleaned form.
    const std::string shown = utf8::lossy(inner);
    if (!bytes) throw AgendoError::invalid(fmt::format("“{}” isn't in the zip file.", shown));
    // The NUL test and the output see at most the cap, never the extra byte.
    const std::string_view text = std::string_view(*bytes).substr(0, limits::text_cap);
    if (text.find('\0') != std::string_view::npos) throw AgendoError::invalid(fmt::format("“{}” isn't a text file.", shown));
    std::string out = utf8::lossy(text);
    // The one byte read past the cap is what tells a cut entry from one of exactly 1 MB.
    if (bytes->size() > limits::text_cap) out += "\n\n[Truncated at 1 MB.]";
    return out;
}

// std::visit needs an overload for each kind of content, so a new kind doesn't compile until it is
// described here.
std::string describe_as_text(std::string_view name, const Extracted& extracted)
{
    struct Describe {
        std::string_view name;
        std::string operator()(const Extracted::Text& text) const { return text.text; }
        std::string operator()(const Extracted::Image& image) const
        {
            return fmt::format("[{}: image, {}, {}]", name, image.media_type, human_size(image.data.size()));
        }
        std::string operator()(const Extracted::Pdf& pdf) const
        {
            return pdf.text.empty() ? fmt::format("[{}: PDF with no extractable text]", name) : pdf.text;
        }
        std::string operator()(const Extracted::Zip& zip) const
        {
            CappedText out(limits::text_cap);
            // The count covers the whole archive, even when the list below it is cut.
            out.append(fmt::format(
                "{} is a zip file with {} files. Read a text file inside with read_attachment(\"<zip path>!<file "
                "inside>\"):\n",
                name, zip.entries.size()));
            for (const ZipEntry& entry : zip.entries) {
                out.append(fmt::format("- {} ({})\n", entry.name, human_size(entry.size)));
                // full() turns true only once a line didn't fit, and later lines would be ignored
                // anyway. finish_untrimmed then adds the notice.
                if (out.full()) break;
            }
            return out.finish_untrimmed(name);
        }
        std::string operator()(const Extracted::Unsupported& unsupported) const { return unsupported.message; }
    };
    return std::visit(Describe{name}, extracted.content);
}

}  // namespace agendo::ai::extract
