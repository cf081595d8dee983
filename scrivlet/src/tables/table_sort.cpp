#include <scrivlet/markdown_table.h>

#include "text/unicode_text.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

namespace scrivlet {
namespace {

// Comparing numbers by value and everything else as text, pair by pair, is no order at all once
// a column mixes them ("1,000" > "999" as numbers, "999" > "1,0x" and "1,0x" > "1,000" as
// texts) and NaN is neither below nor above any number; std::stable_sort needs a strict weak
// ordering or its behaviour is undefined. So every cell gets a key in one total order: empty
// cells, then numbers by value, then NaN, then texts by collation. Columns of only numbers or
// only texts sort exactly as the pairwise rule says.
struct SortKey {
    enum Group { Empty, Number, NotANumber, Text };
    Group group = Empty;
    double number = 0;
    std::string collation;  // ICU sort key bytes, compared like memcmp
};

bool operator<(const SortKey& a, const SortKey& b)
{
    if (a.group != b.group) return a.group < b.group;
    if (a.group == SortKey::Number) return a.number < b.number;
    if (a.group == SortKey::Text) return a.collation < b.collation;
    return false;
}

// strtod of the C locale, whatever locale the application has set for LC_NUMERIC.
locale_t posixLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// The value of a cell whose text, without commas, is in full a strtod floating-point literal.
std::optional<double> numericValue(QStringView cell)
{
    std::string ascii;
    ascii.reserve(size_t(cell.size()));
    for (QChar c : cell) {
        if (c.unicode() >= 0x80) return std::nullopt;
        if (c != u',') ascii.push_back(char(c.unicode()));
    }
    if (ascii.empty() || std::isspace(static_cast<unsigned char>(ascii.front()))) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, posixLocale());
    if (end != ascii.c_str() + ascii.size()) return std::nullopt;
    return value;
}

// Locale-aware and case-insensitive first (case only breaks ties), digit runs by value. The
// POSIX locale's collation orders by code point and would not ignore case, so it gives way to
// the root collation.
std::unique_ptr<icu::Collator> textCollator()
{
    icu::Locale locale = icu::Locale::getDefault();
    if (std::strcmp(locale.getVariant(), "POSIX") == 0) locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) return nullptr;
    collator->setStrength(icu::Collator::TERTIARY);
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    return collator;
}

std::string collationKey(const icu::Collator* collator, const QString& cell)
{
    if (!collator) return text::lowercased(cell).toStdString();
    const icu::UnicodeString source(false, reinterpret_cast<const UChar*>(cell.utf16()), int32_t(cell.size()));
    std::string key(32, '\0');
    int32_t length = collator->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (size_t(length) > key.size()) {
        key.resize(size_t(length));
        length = collator->getSortKey(source, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    key.resize(size_t(length));
    return key;
}

SortKey sortKey(const icu::Collator* collator, const QString& cell)
{
    if (cell.isEmpty()) return {};
    if (const auto number = numericValue(cell))
        return {std::isnan(*number) ? SortKey::NotANumber : SortKey::Number, *number, {}};
    return {SortKey::Text, 0, collationKey(collator, cell)};
}

}  // namespace

void MarkdownTable::sort(qsizetype column, bool ascending)
{
    if (column < 0 || column >= columnCount()) return;
    normalize();
    const auto collator = textCollator();
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (const TableRow& row : rows) keys.push_back(sortKey(collator.get(), row[column]));

    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });

    std::vector<TableRow> sorted;
    sorted.reserve(rows.size());
    for (size_t index : order) sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

}  // namespace scrivlet
