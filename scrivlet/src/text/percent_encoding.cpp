/*
 * Converts text to and from percent escapes by way of its UTF-8 bytes. encoded asks isAllowed
 * about each character and writes the rest as escapes, while decoded gathers the bytes of the
 * whole text and checks them before turning them back into a string. Both return nothing rather
 * than a partly converted result.
 */
#include "text/percent_encoding.h"

#include <QByteArray>

#include <unicode/utf8.h>

namespace scrivlet::percent {
namespace {

bool isUnreservedOrSubDelimiter(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
    return QStringView(u"-._~!$&'()*+,=:@/").contains(QChar(c));
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// U8_NEXT advances i itself and sets c to a negative value at an ill-formed sequence.
bool isValidUtf8(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

bool isAllowed(char16_t c, Allowed set)
{
    if (isUnreservedOrSubDelimiter(c)) return true;
    return set != Allowed::Path && (c == u';' || c == u'?');
}

std::optional<QString> encoded(QStringView text, Allowed set)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isAllowed(c, set)) {
            out += QChar(c);
            continue;
        }
        // A surrogate pair has to be converted as one character, since neither half has a UTF-8
        // form of its own.
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) units = 2;
        else if (QChar::isSurrogate(c)) return std::nullopt;
        // Gives one escape per byte, high four bits first: "é" is the bytes C3 A9 and becomes
        // "%C3%A9".
        for (char byte : text.sliced(i, units).toUtf8()) {
            const auto b = static_cast<unsigned char>(byte);
            out += u'%';
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
        i += units - 1;
    }
    return out;
}

// A "+" is kept as it is, not read as a space.
std::optional<QString> decoded(QStringView text)
{
    // Bytes are collected first because one character may be spread over several escapes.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            // Copy the run of plain text up to the next escape in one piece.
            qsizetype next = text.indexOf(u'%', i);
            if (next < 0) next = text.size();
            bytes += text.sliced(i, next - i).toUtf8();
            // One short of the next escape, as the loop's own increment adds the last step.
            i = next - 1;
            continue;
        }
        // Two digits must follow the percent sign, so a text ending in "%4" fails.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1].unicode());
        const int low = hexValue(text[i + 2].unicode());
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Checked beforehand because fromUtf8 puts replacement characters in place of bad bytes
    // instead of failing.
    if (!isValidUtf8(bytes)) return std::nullopt;
    return QString::fromUtf8(bytes);
}

}  // namespace scrivlet::percent
