// Spec files: the `spec.md` (any ASCII letter case) that describes the repo or
// one of its component folders, a folder of the scan outside every agendo
// folder. Specs have no front matter and no id; inside an agendo folder a file
// of that name is an item. Only reads; nothing here reports an error.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::spec {

namespace fs = std::filesystem;

// The folder's spec file: one named exactly spec.md, else the first other
// spelling in listing order; none when the folder holds none or can't be listed.
std::optional<fs::path> find(const fs::path& folder);
// `name` spells spec.md in some ASCII letter case.
bool may_be_spec(std::string_view name);
// `find` among `names`: those of the folder's regular files (links followed)
// that `may_be_spec` accepts, in listing order.
std::optional<fs::path> choose(const fs::path& folder, const std::vector<std::string>& names);

// The name of the folder a spec describes (the repo's for an empty `dir`);
// "Spec" when there is none or it isn't valid UTF-8.
std::string folder_title(const fs::path& root, std::string_view dir);

// For the repo (empty `dir`): some folder is an agendo folder. For a
// component: an agendo folder lies below `dir` (`dir` itself doesn't count).
bool has_agendo_folder(std::string_view dir, const std::vector<FolderNode>& folders);

// The `SpecFile` of `spec_file`, describing `dir`: titled by its first "# "
// heading within 8 KiB, else by the folder's name.
SpecFile describe(const fs::path& root, const fs::path& spec_file, std::string_view dir,
                  const std::vector<FolderNode>& folders);

// The specs of the repo and of its component folders among `folders` (those
// of a scan): the repo's own first, then the others by path, case ignored.
// `find_in` answers as `find` does, from what its caller already listed.
using SpecFinder = std::function<std::optional<fs::path>(const fs::path& folder)>;
std::vector<SpecFile> collect(const fs::path& root, const std::vector<FolderNode>& folders,
                              const SpecFinder& find_in = find);

// The text a new spec.md starts with: `title` as its heading and an outline
// of comments for the product, or for a component when `component` holds.
std::string template_text(std::string_view title, bool component);

}  // namespace agendo::spec
