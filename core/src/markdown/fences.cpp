/*
 * Decides line by line whether text is fenced code; the opening marker is kept between calls, so
 * each text needs its own tracker, fed in order.
 */
#include "markdown/fences.h"

#include "base/text.h"

namespace agendo::fences {

std::string_view fence_marker(std::string_view line)
{
    const std::string_view trimmed = text::trim(line);
    const std::size_t length = trimmed.find_first_not_of("`~");
    const std::string_view marker = trimmed.substr(0, length);
    if (marker.starts_with("```") || marker.starts_with("~~~")) return marker;
    return {};
}

bool FenceTracker::is_code_line(std::string_view line)
{
    const std::string_view marker = fence_marker(line);
    if (open_marker_.empty()) {
        open_marker_ = marker;
        return !marker.empty();
    }
    // After an opening "````", a "```" line is still code and leaves the fence open.
    if (!marker.empty() && marker.starts_with(open_marker_)) open_marker_.clear();
    return true;
}

}  // namespace agendo::fences
