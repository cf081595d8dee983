/*
 * Tests the file name first, so that the folder scan runs only for a file that is called spec.md.
 */
#include "repo/spec_paths.h"

#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "repo/scan/scan.h"

#include <string>

namespace agendo::planning {

bool is_spec_path(const fs::path& root, const fs::path& path)
{
    const std::string name = path.filename().native();
    if (!utf8::is_valid(name) || !text::iequals_ascii(name, "spec.md")) return false;
    const std::string rel = util::rel(root, path);
    for (const scan::Detected& folder : scan::detect_folders(root)) {
        const std::string& agendo = folder.node.rel_path;
        // The slash test keeps a folder `plans` from claiming `plans-old/spec.md`, which merely
        // starts with the same letters.
        if (folder.node.is_agendo && rel.size() > agendo.size() && rel.starts_with(agendo) && rel[agendo.size()] == '/') {
            return false;
        }
    }
    return true;
}

}  // namespace agendo::planning
