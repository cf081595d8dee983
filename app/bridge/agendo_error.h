// The error that the core's fallible operations declare, as the application
// sees it: the core's case and its message for the user, shown unchanged
// whatever the case. Thrown by every wrapper of an entry point that declares it.
#pragma once

#include "bridge/ffi_converters.h"

#include <QString>

#include <exception>
#include <string>

namespace agendo::ui {

class AgendoError : public std::exception {
public:
    // Declaration order is the wire order; the generated converters check both against the definition.
    enum class Kind { Io, InvalidName, NotFound, AlreadyExists, Invalid };
    static constexpr int caseCount = 5;

    AgendoError(Kind kind, QString msg);

    Kind kind() const { return kind_; }
    const QString& msg() const { return msg_; }
    bool operator==(const AgendoError& other) const { return kind_ == other.kind_ && msg_ == other.msg_; }

    // For generic error reporting only, e.g. Agendo_Scoutry.AgendoError.Io(msg: "a: b"); users see msg().
    const char* what() const noexcept override { return description_.c_str(); }

private:
    Kind kind_;
    QString msg_;
    std::string description_;
};

// The case, then the message.
size_t qHash(const AgendoError& error, size_t seed = 0);

struct FfiConverterTypeAgendoError : FfiConverterBuffer<FfiConverterTypeAgendoError, AgendoError> {
    static AgendoError read(ByteReader& reader);
    static void write(const AgendoError& error, ByteWriter& writer);
};
inline AgendoError FfiConverterTypeAgendoError_lift(ByteBuffer buffer)
{
    return FfiConverterTypeAgendoError::lift(buffer);
}
inline ByteBuffer FfiConverterTypeAgendoError_lower(const AgendoError& error)
{
    return FfiConverterTypeAgendoError::lower(error);
}

// The error handler of every entry point that declares AgendoError.
std::exception_ptr agendoErrorHandler(ByteBuffer errorBuf);

}  // namespace agendo::ui
