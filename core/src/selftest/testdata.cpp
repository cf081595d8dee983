/*
 * Builds a PDF, a PNG and zip archives wholly in memory and returns each as a std::string of raw
 * bytes. The PDF is put together by hand, with the byte position of each object noted for its
 * cross-reference table; the other two go through libpng and libzip. The zip writer lets libzip
 * fill a memory source and reads the bytes back once the archive is closed. Library failures
 * surface as std::runtime_error, and the functions share no state.
 */
#include "selftest/testdata.h"

#include <fmt/format.h>
#include <png.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace agendo::testdata {

// One pass over the input, so the ampersand of an entity just written isn't escaped again.
std::string esc(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// A PDF literal string: a lone backslash would escape the character after it,
// so backslashes are doubled as well as parentheses escaped.
std::string pdf_string(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string pdf(std::string_view line)
{
    // Kept apart from its object because /Length must count exactly these bytes, after escaping.
    const std::string content = fmt::format("BT /F1 18 Tf 72 720 Td ({}) Tj ET", pdf_string(line));
    // The place in this array fixes the object number, index 0 being object 1. References such as
    // 4 0 R (contents) and 5 0 R (font) rely on this order.
    const std::array<std::string, 5> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        fmt::format("<< /Length {} >>\nstream\n{}\nendstream", content.size(), content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    std::string out = "%PDF-1.4\n";
    std::array<std::size_t, 5> offsets{};
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        // Taken before the object is appended, so it points at its "N 0 obj" line; the first
        // offset is 9, the length of the header line.
        offsets[i] = out.size();
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, bodies[i]);
    }
    const std::size_t xref = out.size();
    out += "xref\n0 6\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, because readers find an object's entry by multiplying.
    for (std::size_t offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
    out += fmt::format("trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", xref);
    return out;
}

std::string png()
{
    constexpr int side = 4;
    std::array<png_byte, side * side * 3> pixels{};
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = 15;
        pixels[i + 1] = 95;
        pixels[i + 2] = 99;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = side;
    image.height = side;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // Without a buffer libpng only stores the size it needs; the second call does the writing.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(fmt::format("PNG encoder: {}", image.message));
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(fmt::format("PNG encoder: {}", image.message));
    out.resize(size);
    return out;
}

namespace {

[[noreturn]] void zip_failed(zip_error_t* error)
{
    // Copied first: zip_error_fini may free the text that zip_error_strerror returned.
    const std::string message = zip_error_strerror(error);
    zip_error_fini(error);
    throw std::runtime_error("zip writer: " + message);
}

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The whole content of an in-memory source that libzip has finished writing.
std::string read_source(zip_source_t* source)
{
    if (zip_source_open(source) < 0) zip_failed(zip_source_error(source));
    std::string out;
    std::array<char, 8192> chunk;
    zip_int64_t got;
    while ((got = zip_source_read(source, chunk.data(), chunk.size())) > 0) out.append(chunk.data(), std::size_t(got));
    const bool failed = got < 0;
    zip_source_close(source);
    if (failed) zip_failed(zip_source_error(source));
    return out;
}

}  // namespace

std::string zip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // libzip writes no archive at all when it has no entries: an empty archive
    // is its end-of-central-directory record alone.
    if (entries.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) zip_failed(&error);
    // The archive frees its source on close; keep it to read the bytes back.
    zip_source_keep(buffer.get());
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    // The failed open took over no reference, so the extra one is dropped here and `buffer` drops
    // its own during unwinding.
    if (archive == nullptr) {
        zip_source_free(buffer.get());
        zip_failed(&error);
    }
    for (const auto& [name, text] : entries) {
        // The final 0 leaves the memory with `entries`, which libzip reads only at zip_close, so
        // it must stay unchanged until then.
        zip_source_t* data = zip_source_buffer(archive, text.data(), text.size(), 0);
        if (data == nullptr || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add owns the source only when it succeeds. A repeated name makes it fail,
            // as no overwrite flag is passed.
            if (data != nullptr) zip_source_free(data);
            // Copied out before zip_discard frees the archive together with its error.
            zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
            zip_discard(archive);
            zip_failed(&error);
        }
    }
    // The entries are written here. A failed close leaves the archive allocated, hence the
    // discard.
    if (zip_close(archive) < 0) {
        zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
        zip_discard(archive);
        zip_failed(&error);
    }
    zip_error_fini(&error);
    return read_source(buffer.get());
}

}  // namespace agendo::testdata
