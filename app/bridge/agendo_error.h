// The error that the core's fallible operations declare, as the application
// sees it: the core's case and its message for the user, shown unchanged.
#pragma once

#include "bridge/ffi_converters.h"

#include <QString>

#include <exception>
#include <string>

namespace agendo::ui {

class AgendoError : public std::exception {
public:
    // Declaration order is the wire order.
    enum class Kind { Io, InvalidName, NotFound, AlreadyExists, Invalid };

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

struct FfiConverterTypeAgendoError : FfiConverterBuffer<FfiConverterTypeAgendoError, AgendoError> {
    static AgendoError read(ByteReader& reader);
    static void write(const AgendoError& error, ByteWriter& writer);
};

// The error handler of every entry point that declares AgendoError.
std::exception_ptr agendoErrorHandler(ByteBuffer errorBuf);

}  // namespace agendo::ui
