// Turns an attachment into something the assistant's model can use: text,
// an image, a PDF with its text, a zip listing, or a sentence saying why it
// can't be read. Reads the file only; never writes, keeps no state. Every
// reader checks the file's size before reading, and text is capped at 1 MB.
#pragma once

#include "ai/files/extracted.h"
#include "ai/files/limits.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace agendo::ai::extract {

// Never fails: every problem becomes `Unsupported`.
Extracted extract_file(const std::filesystem::path& path);

// The text file `inner` inside the zip archive at `zip_path`, at most 1 MB of
// it with "[Truncated at 1 MB.]" after. Throws AgendoError (Invalid) with the
// message for the model: a missing entry, a binary one, an unreadable archive.
std::string zip_read(const std::filesystem::path& zip_path, std::string_view inner);

// The text form of a result, for a model without image or file input.
std::string describe_as_text(std::string_view name, const Extracted& extracted);

// The lower-cased extension; "" without one or for a leading dot only.
std::string ext_of(std::string_view name);
bool is_text_ext(std::string_view ext);

}  // namespace agendo::ai::extract
