/*
 * Builds the core's error value, renders it as text for what(), and carries it through the call
 * interface's buffers. The text is composed once, in the constructor, so what() only hands out a
 * pointer. Reading and writing must mirror each other: the case number first, then the message.
 */
#include "bridge/agendo_error.h"

#include "bridge/record_hash.h"

namespace agendo::ui {
namespace {

const char* caseName(AgendoError::Kind kind)
{
    switch (kind) {
    case AgendoError::Kind::Io: return "Io";
    case AgendoError::Kind::InvalidName: return "InvalidName";
    case AgendoError::Kind::NotFound: return "NotFound";
    case AgendoError::Kind::AlreadyExists: return "AlreadyExists";
    case AgendoError::Kind::Invalid: return "Invalid";
    }
    return "";
}

std::string quoted(const QString& text)
{
    std::string out = "\"";
    for (char c : text.toStdString()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            // Works on UTF-8 bytes: without the cast, bytes from 0x80 up would be negative where
            // char is signed, and accented letters would be escaped instead of copied.
            if (std::uint8_t(c) < 0x20 || c == 0x7F) {
                // Any other ASCII control character as a literal writes it: \u{1B}.
                static constexpr char hex[] = "0123456789ABCDEF";
                out += {'\\', 'u', '{', hex[std::uint8_t(c) >> 4], hex[c & 0xF], '}'};
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

}  // namespace

// The description reads the members because msg has been moved from by then, so kind_ and msg_
// must stay declared before description_.
AgendoError::AgendoError(Kind kind, QString msg)
    : kind_(kind),
      msg_(std::move(msg)),
      description_(std::string("Agendo_Scoutry.AgendoError.") + caseName(kind_) + "(msg: " + quoted(msg_) + ")")
{
}

size_t qHash(const AgendoError& error, size_t seed)
{
    RecordHasher hasher(seed);
    hasher.add(error.kind());
    hasher.add(error.msg());
    return hasher.result();
}

AgendoError FfiConverterTypeAgendoError::read(ByteReader& reader)
{
    // A statement of its own, since the evaluation order of call arguments is unspecified and the
    // case precedes the message in the buffer.
    const auto kind = AgendoError::Kind(readEnumCase(reader, AgendoError::caseCount));
    return AgendoError(kind, FfiConverterString::read(reader));
}

void FfiConverterTypeAgendoError::write(const AgendoError& error, ByteWriter& writer)
{
    // Cases count from 1 in the buffer: Io is written as 1, Invalid as 5.
    writer.writeInt(std::int32_t(error.kind()) + 1);
    FfiConverterString::write(error.msg(), writer);
}

std::exception_ptr agendoErrorHandler(ByteBuffer errorBuf)
{
    return std::make_exception_ptr(FfiConverterTypeAgendoError::lift(errorBuf));
}

}  // namespace agendo::ui
