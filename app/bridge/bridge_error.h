// The error of the call interface itself, as opposed to the errors the core
// declares: a malformed buffer, an unexpected call status, a panic in the core.
#pragma once

#include <exception>
#include <string>

namespace agendo::ui {

class BridgeInternalError : public std::exception {
public:
    enum class Kind {
        bufferOverflow,
        incompleteData,
        unexpectedOptionalTag,
        unexpectedEnumCase,
        unexpectedNullPointer,
        unexpectedCallStatusCode,
        unexpectedCallError,
        unexpectedStaleHandle,
        corePanic,
    };

    // `panicMessage` is the text of a corePanic; the other kinds carry nothing.
    explicit BridgeInternalError(Kind kind, std::string panicMessage = {});

    Kind kind() const { return kind_; }
    // The description: the kind's fixed text, or a corePanic's message unchanged.
    const char* what() const noexcept override { return description_.c_str(); }
    // The plain text form a callback reports to the core: the case's name, or a corePanic's message.
    std::string plainText() const;

private:
    Kind kind_;
    std::string description_;
};

}  // namespace agendo::ui
