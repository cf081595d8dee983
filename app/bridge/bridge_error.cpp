/*
 * Gives each kind of bridge failure two texts: a sentence chosen at construction, and a short form
 * that repeats the kind's name. A core panic has no text of its own here, so the message handed to
 * the constructor serves as both.
 */
#include "bridge/bridge_error.h"

namespace agendo::ui {
namespace {

const char* fixedDescription(BridgeInternalError::Kind kind)
{
    using Kind = BridgeInternalError::Kind;
    // Without a default label, a compiler that warns about unhandled enumerators points out a new
    // kind that has no sentence yet.
    switch (kind) {
    case Kind::bufferOverflow: return "Reading the requested value would read past the end of the buffer";
    case Kind::incompleteData: return "The buffer still has data after lifting its containing value";
    case Kind::unexpectedOptionalTag: return "Unexpected optional tag; should be 0 or 1";
    case Kind::unexpectedEnumCase: return "Raw enum value doesn't match any cases";
    case Kind::unexpectedNullPointer: return "Raw pointer value was null";
    case Kind::unexpectedCallStatusCode: return "The call status carried an unexpected code";
    case Kind::unexpectedCallError: return "CALL_ERROR but no errorClass specified";
    case Kind::unexpectedStaleHandle: return "The object in the handle map has been dropped already";
    case Kind::corePanic: break;
    }
    return "";
}

}  // namespace

// The panic message is kept for corePanic alone; with another kind it is ignored in favour of the
// fixed sentence.
BridgeInternalError::BridgeInternalError(Kind kind, std::string panicMessage)
    : kind_(kind), description_(kind == Kind::corePanic ? std::move(panicMessage) : fixedDescription(kind))
{
}

std::string BridgeInternalError::plainText() const
{
    switch (kind_) {
    case Kind::bufferOverflow: return "bufferOverflow";
    case Kind::incompleteData: return "incompleteData";
    case Kind::unexpectedOptionalTag: return "unexpectedOptionalTag";
    case Kind::unexpectedEnumCase: return "unexpectedEnumCase";
    case Kind::unexpectedNullPointer: return "unexpectedNullPointer";
    case Kind::unexpectedCallStatusCode: return "unexpectedCallStatusCode";
    case Kind::unexpectedCallError: return "unexpectedCallError";
    case Kind::unexpectedStaleHandle: return "unexpectedStaleHandle";
    // Leaves the switch to return the stored panic message, whereas bufferOverflow, for example,
    // yields its bare name and not its sentence.
    case Kind::corePanic: break;
    }
    return description_;
}

}  // namespace agendo::ui
