/*
 * Pulls plain text out of zipped document, slide and worksheet XML. The document and slide
 * functions share xml_paragraphs, which gathers text from the event stream and passes it to a
 * callback; the worksheet function first loads the shared strings and sheet names, then lets
 * sheet_rows rebuild the rows. Output collects in a CappedText, and once that reports full the
 * loops stop without opening later parts. Errors thrown while a part is read pass through to the
 * caller.
 */
#include "ai/files/office_text.h"

#include "ai/files/capped_text.h"
#include "ai/files/limits.h"
#include "base/error.h"
#include "base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace agendo::ai::extract {
namespace {

using Kind = XmlEvents::Kind;

// Appends without letting one paragraph, cell or row outgrow the text cap.
void append_capped(std::string& to, std::string_view text)
{
    // The size test comes first because the subtraction is unsigned and would wrap if `to` were
    // already past the cap.
    if (to.size() < limits::text_cap) to += cut_at_char(text, limits::text_cap - to.size());
}

// Part names that start with `prefix` and end with ".xml", in number order.
std::vector<std::string> numbered_parts(const ZipArchive& zip, std::string_view prefix)
{
    std::vector<std::string> parts;
    for (ZipEntry& entry : zip.list())
        if (entry.name.starts_with(prefix) && entry.name.ends_with(".xml")) parts.push_back(std::move(entry.name));
    // Sorting by number puts slide2 before slide10, which a plain string sort would reverse. Names
    // with equal keys keep their archive order because the sort is stable.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const std::string& a, const std::string& b) { return natural_key(a) < natural_key(b); });
    return parts;
}

// Reads a decimal index, allowing surrounding blanks and one leading plus: "+7" gives 7, while
// "-1", "1.5" and "" give none.
std::optional<std::size_t> parse_index(std::string_view value)
{
    value = text::trim(value);
    if (value.starts_with('+')) value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::size_t index = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        // Past this bound index * 10 + 9 might not fit in size_t, so the value is turned down
        // before the multiplication can wrap.
        if (index > (SIZE_MAX - 9) / 10) return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return index;
}

// Loads the table that cells of type "s" point into. A workbook without this part yields an empty
// table, and such cells then come out empty.
std::vector<std::string> shared_strings(ZipArchive& zip)
{
    std::vector<std::string> strings;
    auto entry = zip.open("xl/sharedStrings.xml", limits::xlsx_part);
    if (!entry) return strings;
    XmlEvents xml(*entry);
    xml_paragraphs(xml, "si", [&](const std::string& text) {
        // Empty texts are stored too: cells refer to strings by position, so leaving one out would
        // shift those after it.
        strings.push_back(text);
        return true;
    });
    return strings;
}

// Collects sheet titles in workbook order. xlsx_text falls back to numbered titles when this list
// is empty or too short.
std::vector<std::string> sheet_names(ZipArchive& zip)
{
    std::vector<std::string> names;
    auto entry = zip.open("xl/workbook.xml", limits::xlsx_workbook);
    if (!entry) return names;
    XmlEvents xml(*entry);
    for (Kind kind; (kind = xml.next()) != Kind::EndOfDocument;)
        if ((kind == Kind::Start || kind == Kind::Empty) && xml.local_name() == "sheet")
            names.push_back(xml.attribute("name"));
    return names;
}

// Rows with at least one non-empty cell, cells joined by tabs.
void sheet_rows(XmlEvents& xml, const std::vector<std::string>& shared, CappedText& out)
{
    std::string type, value, row;
    // row_has_cells decides whether a tab is due, row_has_text whether the row is worth printing.
    // They differ when the first cell is empty: the cells "" and "b" must give "\tb", though the
    // row string is still empty when "b" arrives.
    bool row_has_text = false, row_has_cells = false, in_value = false, in_text = false;
    for (Kind kind; (kind = xml.next()) != Kind::EndOfDocument;) {
        if (kind == Kind::Start) {
            const std::string_view name = xml.local_name();
            if (name == "c") {
                type = xml.attribute("t");
                // The value is gathered across several text events, so it has to start empty for
                // each cell.
                value.clear();
            } else if (name == "v") {
                in_value = true;
            } else if (name == "t") {
                in_text = true;
            }
        } else if (kind == Kind::Text) {
            // Text is taken from "v" (a stored value) and "t" (an inline string) alone, so formula
            // source in other elements stays out.
            if (in_value || in_text) append_capped(value, xml.text());
        } else if (kind == Kind::End) {
            const std::string_view name = xml.local_name();
            if (name == "v") {
                in_value = false;
            } else if (name == "t") {
                in_text = false;
            } else if (name == "c") {
                std::string_view cell = value;
                if (type == "s") {
                    const auto index = parse_index(value);
                    // An index that doesn't parse or lies past the table gives an empty cell,
                    // which still takes its place in the row. The view stays valid because neither
                    // `shared` nor `value` changes before it is appended.
                    cell = index && *index < shared.size() ? std::string_view(shared[*index]) : std::string_view();
                }
                if (row_has_cells) append_capped(row, "\t");
                append_capped(row, cell);
                row_has_cells = true;
                row_has_text = row_has_text || !cell.empty();
            } else if (name == "row") {
                if (row_has_text) {
                    out.append(row);
                    out.append("\n");
                    if (out.full()) return;
                }
                row.clear();
                // Both flags go back with the row text; a stale row_has_cells would put a tab in
                // front of the next row.
                row_has_text = row_has_cells = false;
            }
        }
    }
    out.append("\n");
}

}  // namespace

void xml_paragraphs(XmlEvents& xml, std::string_view paragraph, const std::function<bool(const std::string&)>& sink)
{
    // One buffer serves the whole stream. If paragraph elements nest, the inner end tag hands over
    // what the outer one has gathered so far, and the outer one continues from an empty buffer.
    bool in_text = false;
    std::string current;
    for (Kind kind; (kind = xml.next()) != Kind::EndOfDocument;) {
        if (kind == Kind::Start) {
            const std::string_view name = xml.local_name();
            if (name == "t") in_text = true;
            else if (name == "tab") append_capped(current, "\t");
        } else if (kind == Kind::End) {
            const std::string_view name = xml.local_name();
            if (name == "t") in_text = false;
            if (name == paragraph) {
                // The return skips the final call below, so a sink that has said stop isn't called
                // again.
                if (!sink(current)) return;
                current.clear();
            }
        } else if (kind == Kind::Empty) {
            const std::string_view name = xml.local_name();
            if (name == "br") append_capped(current, "\n");
            else if (name == "tab") append_capped(current, "\t");
        } else if (kind == Kind::Text && in_text) {
            append_capped(current, xml.text());
        }
    }
    // Text is left over when the document ended inside a paragraph, for instance at an XML error
    // or the part's size cap. It is still delivered, and the sink's answer no longer matters.
    if (!current.empty()) sink(current);
}

std::uint32_t natural_key(std::string_view part)
{
    while (part.ends_with(".xml")) part.remove_suffix(4);
    // Walks back over the trailing digits: for "slide12" it stops at the "1", leaving "12" to
    // parse. Without digits the loop below has nothing to read and the key is 0.
    std::size_t start = part.size();
    while (start > 0 && part[start - 1] >= '0' && part[start - 1] <= '9') --start;
    std::uint64_t number = 0;
    for (const char c : part.substr(start)) {
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        // Checking after each digit keeps the 64-bit number from overflowing however long the name
        // is. 4294967295 is still accepted; 4294967296 gives 0.
        if (number > UINT32_MAX) return 0;
    }
    return static_cast<std::uint32_t>(number);
}

std::string docx_text(ZipArchive& zip, std::string_view name)
{
    auto entry = zip.open("word/document.xml", limits::docx_document);
    if (!entry) throw AgendoError::invalid("word/document.xml is missing");
    XmlEvents xml(*entry);
    CappedText out(limits::text_cap);
    // A flag, not a test for empty output, decides on the line break, so empty paragraphs keep
    // their lines: "a", "" and "b" give "a\n\nb".
    bool first = true;
    xml_paragraphs(xml, "p", [&](const std::string& text) {
        if (!first) out.append("\n");
        first = false;
        out.append(text);
        return !out.full();
    });
    return out.finish(name);
}

std::string pptx_text(ZipArchive& zip, std::string_view name)
{
    CappedText out(limits::text_cap);
    std::size_t number = 0;
    for (const std::string& part : numbered_parts(zip, "ppt/slides/slide")) {
        // The heading counts slides by position, not by part name: slide2.xml and slide5.xml alone
        // become Slide 1 and Slide 2. It is written before the part is opened, so a slide that
        // can't be opened still keeps its number.
        out.append(fmt::format("## Slide {}\n", ++number));
        if (auto entry = zip.open(part, limits::pptx_slide)) {
            XmlEvents xml(*entry);
            bool first = true;
            xml_paragraphs(xml, "p", [&](const std::string& text) {
                // Blank paragraphs are dropped here, unlike in docx_text; returning true keeps the
                // walk going.
                if (text::trim(text).empty()) return true;
                if (!first) out.append("\n");
                first = false;
                out.append(text);
                return !out.full();
            });
        }
        out.append("\n\n");
        if (out.full()) break;
    }
    return out.finish(name);
}

std::string xlsx_text(ZipArchive& zip, std::string_view name)
{
    // The strings must be loaded before any sheet, since sheet_rows resolves indexes as it meets
    // them. These reads draw on the same archive budget as the sheets.
    const std::vector<std::string> shared = shared_strings(zip);
    const std::vector<std::string> titles = sheet_names(zip);
    CappedText out(limits::text_cap);
    std::size_t number = 0;
    for (const std::string& part : numbered_parts(zip, "xl/worksheets/sheet")) {
        ++number;
        // Titles are paired with parts by position; with two titles, a third part is headed "Sheet
        // 3".
        out.append(fmt::format("## {}\n", number <= titles.size() ? titles[number - 1] : fmt::format("Sheet {}", number)));
        if (auto entry = zip.open(part, limits::xlsx_part)) {
            XmlEvents xml(*entry);
            sheet_rows(xml, shared, out);
        } else {
            // Stands in for the blank line sheet_rows writes at its end, so the next heading stays
            // apart.
            out.append("\n");
        }
        if (out.full()) break;
    }
    return out.finish(name);
}

}  // namespace agendo::ai::extract
