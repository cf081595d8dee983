// Finding the attachment files of a base folder on disk.
#include "repo/attachments/attachments.h"

#include "base/utf8.h"
#include "base/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <utility>

namespace agendo::attachments {
namespace {

struct Walk {
    fs::path base;
    fs::path real_base;
    std::set<std::pair<dev_t, ino_t>> walked;  // real folders already walked
    std::vector<fs::path> links;               // links to folders, followed after every real folder
    std::vector<std::string> files;
};

// A link whose target leaves the base folder could hand out any file of the
// machine (a cloned repo may carry one), so it is not followed.
bool may_follow(const fs::path& path, const fs::path& real_base)
{
    std::error_code error;
    if (!fs::is_symlink(path, error)) return !error;
    const fs::path real = fs::canonical(path, error);
    if (error) return false;
    const auto [base_end, real_end] = std::mismatch(real_base.begin(), real_base.end(), real.begin(), real.end());
    return base_end == real_base.end();
}

void visit_folder(Walk& walk, const fs::path& folder);

// Links to folders wait until every real folder is walked, so a file reached
// both ways is listed under its real path, and each folder is walked once.
// Only links cost a system call: the type of anything else comes with the listing.
void visit(Walk& walk, const fs::directory_entry& entry)
{
    std::error_code error;
    const fs::path& path = entry.path();
    if (entry.is_symlink(error)) {
        if (fs::is_directory(path, error)) {
            walk.links.push_back(path);
        } else if (fs::is_regular_file(path, error) && may_follow(path, walk.real_base)) {
            walk.files.push_back(util::rel(walk.base, path));
        }
    } else if (entry.is_directory(error)) {
        visit_folder(walk, path);
    } else if (entry.is_regular_file(error)) {
        walk.files.push_back(util::rel(walk.base, path));
    }
}

void visit_folder(Walk& walk, const fs::path& folder)
{
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !walk.walked.insert({info.st_dev, info.st_ino}).second) return;

    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (!name.starts_with('.') && utf8::is_valid(name)) entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) visit(walk, entry);
}

}  // namespace

std::vector<std::string> files_on_disk(const fs::path& base)
{
    std::error_code error;
    Walk walk{base, fs::canonical(base, error), {}, {}, {}};
    if (error) return {};
    for (const char* subdir : {"images", "attachments"}) {
        const fs::directory_entry folder(base / subdir, error);
        if (!error && folder.is_directory(error)) visit(walk, folder);
    }
    for (std::size_t i = 0; i < walk.links.size(); ++i) {
        const fs::path link = walk.links[i];  // a copy: walking it may add links
        if (may_follow(link, walk.real_base)) visit_folder(walk, link);
    }
    std::sort(walk.files.begin(), walk.files.end());
    return std::move(walk.files);
}

}  // namespace agendo::attachments
