// Small, well-formed sample documents built in memory for the self-test: the
// formats that items carry as attachments. Each writer produces only the parts
// named in its comment, not a complete office file. None reports an error: an
// encoder failure, which can't happen for in-memory output this small, throws
// std::runtime_error.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::testdata {

// XML character data: "&", "<" and ">" as entities; quotes left as they are.
std::string esc(std::string_view text);

// A one-page PDF 1.4 (US Letter) showing `line` in 18-point Helvetica.
std::string pdf(std::string_view line);

// A 4 × 4 PNG, every pixel opaque RGB (15, 95, 99).
std::string png();

// A zip archive with one file entry per (name, text) pair, in order.
std::string zip(const std::vector<std::pair<std::string, std::string>>& entries);

// A DOCX with one paragraph per line of `text`; a final line feed adds none.
std::string docx(std::string_view text);

// A PPTX with one slide part per slide, one paragraph per text.
std::string pptx(const std::vector<std::vector<std::string>>& slides);

// An XLSX with one sheet: finite decimal numbers as value cells, every other
// text as a shared string.
std::string xlsx(std::string_view sheet_name, const std::vector<std::vector<std::string>>& rows);

// The spreadsheet column name of a cell counted from 0: A … Z, AA, AB, …
std::string column_name(std::size_t index);

}  // namespace agendo::testdata
