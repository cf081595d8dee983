/*
 * Joins a path and a system error's description into one Io error, with the path made valid UTF-8
 * first.
 */
#include "base/error.h"

#include "base/utf8.h"

namespace agendo {

AgendoError AgendoError::io(const std::filesystem::path& path, const std::error_code& error)
{
    return io(std::string_view(path.native()), error);
}

AgendoError AgendoError::io(std::string_view path, const std::error_code& error)
{
    return {Kind::Io, utf8::lossy(path) + ": " + error.message()};
}

}  // namespace agendo
