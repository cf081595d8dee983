// The refusal of a rename whose source is a link itself.
#pragma once

#include <filesystem>
#include <string_view>

namespace agendo {

// Refuses the entry `path` of the repo at `root` when it is a link itself:
// renaming it would move the link, not what the user sees there, and a
// relative one would then lead nowhere. Invalid, naming where it leads and
// asking to `act` on that `what` instead; Io when it can't be looked at.
void refuse_link(const std::filesystem::path& root, const std::filesystem::path& path, std::string_view act,
                 std::string_view what);

}  // namespace agendo
