// Text of Office Open XML files (zip packages of XML parts): Word paragraphs,
// slides in their number order, worksheets as tab-separated rows. The parts
// are streamed from the archive, and extraction ends once the text is full.
#pragma once

#include "ai/files/xml_events.h"
#include "ai/files/zip_archive.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace agendo::ai::extract {

// Each takes the file's name for the truncation notice. Throws AgendoError
// (Invalid) with the archive's error text or "word/document.xml is missing".
std::string docx_text(ZipArchive& zip, std::string_view name);
std::string pptx_text(ZipArchive& zip, std::string_view name);
std::string xlsx_text(ZipArchive& zip, std::string_view name);

// Hands the text of each paragraph element (compared by local name) to
// `sink`, which returns false to stop. Text counts inside "t" elements; "tab"
// and "br" add a tab and a line break. A paragraph is cut at the text cap.
void xml_paragraphs(XmlEvents& xml, std::string_view paragraph, const std::function<bool(const std::string&)>& sink);

// The number at the end of a part's name ("ppt/slides/slide12.xml" gives 12), 0 without one.
std::uint32_t natural_key(std::string_view part);

}  // namespace agendo::ai::extract
