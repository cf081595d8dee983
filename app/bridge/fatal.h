// Fatal stops of the application's side of the call interface: failures that
// no caller can handle end the process at once, naming the failure and the
// source position where it happened.
#pragma once

#include <exception>
#include <source_location>
#include <string_view>

namespace agendo::ui {

[[noreturn]] void fatalError(std::string_view message, std::source_location where = std::source_location::current());

// Runs `body`; anything it throws stops the process.
template <class Body>
auto fatalOnThrow(Body&& body, std::source_location where = std::source_location::current())
{
    try {
        return body();
    } catch (const std::exception& error) {
        fatalError(error.what(), where);
    } catch (...) {
        fatalError("an exception of an unknown type", where);
    }
}

}  // namespace agendo::ui
