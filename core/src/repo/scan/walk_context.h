// What one call learns while it walks the repo, handed to each step of it so
// that no step probes a folder again or reads an item file for nothing.
#pragma once

#include <string>
#include <unordered_map>

namespace agendo::scan {

class ItemHeaders;

struct WalkContext {
    // Subfolders of agendo folders by path: whether each is a nested agendo
    // folder, as the folder walk found them; item discovery asks here first.
    std::unordered_map<std::string, bool> nested;
    // The repo's cache of what item files say; none: every item file is read.
    ItemHeaders* headers = nullptr;
};

}  // namespace agendo::scan
