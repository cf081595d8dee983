// How much of an attachment the assistant reads, and how sizes and the
// refusals of what is too large read. Every reader checks its input's size
// before reading, so a huge or sparse file costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace agendo::ai::limits {

constexpr std::size_t MiB = 1 << 20;

// Text handed to the model per attachment or zip entry.
constexpr std::size_t text_cap = 1 * MiB;
// Images travel to the model whole, as data URLs.
constexpr std::uint64_t image_file = 20 * MiB;
// PDFs travel whole as well, and their parser holds them in memory.
constexpr std::uint64_t pdf_file = 64 * MiB;
// Zip archives (Office files too) are read from the file, never whole; these
// bound what their central directory may promise before anything is unpacked.
constexpr std::uint64_t zip_file = 1024 * MiB;
constexpr std::uint64_t zip_unpacked = 1024 * MiB;
constexpr std::uint64_t zip_entries = 10'000;
// What one archive may actually unpack, whatever its directory said.
constexpr std::uint64_t zip_read_budget = 256 * MiB;

// Office parts: read only up to these.
constexpr std::size_t docx_document = 64 * MiB;
constexpr std::size_t pptx_slide = 16 * MiB;
constexpr std::size_t xlsx_part = 64 * MiB;
constexpr std::size_t xlsx_workbook = 4 * MiB;

// HEIC pictures are decoded to RGBA before they become PNG.
constexpr std::uint64_t heic_pixels = 50'000'000;
constexpr double svg_long_side = 2048;
constexpr double svg_max_scale = 2;

}  // namespace agendo::ai::limits

namespace agendo::ai::extract {

// "1023 bytes", "1.5 KB", "3.0 MB".
std::string human_size(std::uint64_t bytes);

// "<name> (<size>) is too large for the assistant to read (the limit is <limit>)."
std::string too_large(std::string_view name, std::uint64_t size, std::uint64_t limit);

}  // namespace agendo::ai::extract
