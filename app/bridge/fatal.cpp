/*
 * Prints the failure and its position to stderr, then aborts without unwinding.
 */
#include "bridge/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace agendo::ui {

void fatalError(std::string_view message, std::source_location where)
{
    // The precision bounds the output because a string_view need not be null-terminated.
    std::fprintf(stderr, "%s:%u: Fatal error: %.*s\n", where.file_name(), unsigned(where.line()), int(message.size()),
                 message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace agendo::ui
