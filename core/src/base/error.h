// The core's one error type. Every fallible operation throws it; the call
// interface turns it into a status. `msg` is a complete sentence for the user.
#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace agendo {

class AgendoError : public std::exception {
public:
    // Declaration order is the wire order of the call interface.
    enum class Kind { Io, InvalidName, NotFound, AlreadyExists, Invalid };

    AgendoError(Kind kind, std::string msg) : kind_(kind), msg_(std::move(msg)) {}

    // "<path>: <system description>"; invalid UTF-8 in the path is shown as U+FFFD.
    static AgendoError io(const std::filesystem::path& path, const std::error_code& error);
    static AgendoError io(std::string_view path, const std::error_code& error);
    static AgendoError invalid(std::string msg) { return {Kind::Invalid, std::move(msg)}; }
    static AgendoError not_found(std::string msg) { return {Kind::NotFound, std::move(msg)}; }
    static AgendoError invalid_name(std::string msg) { return {Kind::InvalidName, std::move(msg)}; }
    static AgendoError already_exists(std::string msg) { return {Kind::AlreadyExists, std::move(msg)}; }

    Kind kind() const { return kind_; }
    const std::string& msg() const { return msg_; }
    // The display form is the message alone.
    const char* what() const noexcept override { return msg_.c_str(); }

private:
    Kind kind_;
    std::string msg_;
};

}  // namespace agendo
