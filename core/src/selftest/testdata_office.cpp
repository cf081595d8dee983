// The Office Open XML packages: the fewest parts that the attachment text
// extraction needs to find each document's text by part name.
#include "selftest/testdata.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace agendo::testdata {

namespace {

constexpr std::string_view xml_declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// One default type covers every part ending in .xml, which is enough for pptx and xlsx. docx also
// has a .rels part and writes its own list.
constexpr std::string_view xml_only_content_types =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="xml" ContentType="application/xml"/></Types>)";

// Lines split at line feeds, a carriage return before one dropped; a final
// line feed starts no empty last line and an empty text has no line.
std::vector<std::string_view> lines_of(std::string_view text)
{
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    // "a\r\n\nb\n" gives "a", "" and "b": after the last line feed nothing is left and the loop
    // ends, while the empty line in the middle is kept.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A carriage return at the very end of the text, with no line feed after it, stays in the
        // line.
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// strtod alone would take "inf", "nan" and hexadecimal text as numbers, which a
// spreadsheet reader rejects as cell values.
bool is_finite_decimal(const std::string& text)
{
    // regex_match needs the whole text to fit: "5.", ".5" and "-1.5e3" pass, while "", " 1" and
    // "1,5" don't.
    static const std::regex decimal(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
    // "1e999" fits the pattern but overflows to infinity in strtod, so the isfinite test is still
    // needed.
    return std::regex_match(text, decimal) && std::isfinite(std::strtod(text.c_str(), nullptr));
}

// Attribute values are quoted with '"', which `esc` leaves as it is.
std::string esc_attribute(std::string_view text)
{
    std::string out;
    // esc has to run first; done the other way round, it would escape the ampersand of each quote
    // entity.
    for (char c : esc(text)) {
        if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

}  // namespace

std::string docx(std::string_view text)
{
    std::string body;
    // An empty line still gets a paragraph of its own, while an empty text leaves the body empty.
    for (std::string_view line : lines_of(text)) body += fmt::format("<w:p><w:r><w:t>{}</w:t></w:r></w:p>", esc(line));
    // The relationship in _rels/.rels leads a reader to word/document.xml, and the Override gives
    // that part its own type in place of the general one for .xml. The part name has to agree in
    // all three places.
    return zip({
        {"[Content_Types].xml",
         fmt::format(R"({}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                     R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                     R"(<Default Extension="xml" ContentType="application/xml"/>)"
                     R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
                     R"(</Types>)",
                     xml_declaration)},
        {"_rels/.rels",
         fmt::format(R"({}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                     R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
                     R"(</Relationships>)",
                     xml_declaration)},
        {"word/document.xml",
         fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>{}</w:body></w:document>)",
                     body)},
    });
}

std::string pptx(const std::vector<std::vector<std::string>>& slides)
{
    std::vector<std::pair<std::string, std::string>> entries = {{"[Content_Types].xml", std::string(xml_only_content_types)}};
    for (std::size_t k = 0; k < slides.size(); ++k) {
        std::string paragraphs;
        for (const std::string& text : slides[k]) paragraphs += fmt::format("<a:p><a:r><a:t>{}</a:t></a:r></a:p>", esc(text));
        // Part names count from 1, so slides[0] becomes slide1.xml. A slide without texts still
        // gets its part, which keeps the numbers in step with the input.
        entries.emplace_back(
            fmt::format("ppt/slides/slide{}.xml", k + 1),
            fmt::format(R"({}<p:sld xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" )"
                        R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
                        R"(<p:cSld><p:spTree><p:sp><p:txBody>{}</p:txBody></p:sp></p:spTree></p:cSld></p:sld>)",
                        xml_declaration, paragraphs));
    }
    return zip(entries);
}

std::string column_name(std::size_t index)
{
    std::string name;
    // The digits run from 1 (A) to 26 (Z) with no zero, hence the n - 1 in both the remainder and
    // the division. Index 27 starts with n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A
    // in front, so "AB". Index 25 gives Z and stops, as 25 / 26 is 0.
    for (std::size_t n = index + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

std::string xlsx(std::string_view sheet_name, const std::vector<std::vector<std::string>>& rows)
{
    // Distinct texts in order of first use; a text's position here is the number its cells carry,
    // so the order mustn't change once a cell is written.
    std::vector<std::string> shared;
    std::string sheet_data;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        sheet_data += fmt::format(R"(<row r="{}">)", r + 1);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& text = rows[r][c];
            const std::string ref = column_name(c) + std::to_string(r + 1);
            if (is_finite_decimal(text)) {
                // Written as given and without esc: the number pattern admits no character that
                // XML reserves.
                sheet_data += fmt::format(R"(<c r="{}"><v>{}</v></c>)", ref, text);
                continue;
            }
            auto found = std::find(shared.begin(), shared.end(), text);
            // The insertion may move the whole vector, so `found` is taken from its result. Cells
            // "a", "b", "a" get the indexes 0, 1 and 0. An empty cell isn't a number and is shared
            // like other text.
            if (found == shared.end()) found = shared.insert(shared.end(), text);
            sheet_data += fmt::format(R"(<c r="{}" t="s"><v>{}</v></c>)", ref, found - shared.begin());
        }
        sheet_data += "</row>";
    }
    std::string strings;
    for (const std::string& text : shared) strings += fmt::format("<si><t>{}</t></si>", esc(text));
    constexpr std::string_view main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    return zip({
        {"[Content_Types].xml", std::string(xml_only_content_types)},
        {"xl/workbook.xml",
         fmt::format(R"({}<workbook xmlns="{}" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                     R"(<sheets><sheet name="{}" sheetId="1" r:id="rId1"/></sheets></workbook>)",
                     xml_declaration, main_ns, esc_attribute(sheet_name))},
        {"xl/sharedStrings.xml",
         fmt::format(R"({}<sst xmlns="{}" count="{}" uniqueCount="{}">{}</sst>)", xml_declaration, main_ns, shared.size(),
                     shared.size(), strings)},
        {"xl/worksheets/sheet1.xml",
         fmt::format(R"({}<worksheet xmlns="{}"><sheetData>{}</sheetData></worksheet>)", xml_declaration, main_ns, sheet_data)},
    });
}

}  // namespace agendo::testdata
