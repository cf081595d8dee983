// The text layer of a PDF, pages in order, through poppler.
#pragma once

#include <string>
#include <string_view>

namespace agendo::ai::extract {

// Trimmed, at most the text cap with a truncation notice naming `name`;
// empty when the PDF can't be parsed or has no text.
std::string pdf_text(std::string_view bytes, std::string_view name);

}  // namespace agendo::ai::extract
