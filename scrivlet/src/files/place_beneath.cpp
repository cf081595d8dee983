#include "place_beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <vector>

namespace scrivlet::files {
namespace {

namespace fs = std::filesystem;

// The kernel's own bound on links in one look-up. The same bound ends a folder
// made and removed again by another process over and over.
constexpr int maxDetours = 40;

class ConfinementCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "confinement"; }
    std::string message(int why) const override
    {
        switch (Confinement(why)) {
        case Confinement::linkToNothing: return "goes through a symlink that leads nowhere";
        case Confinement::tooManyLinks: return "goes through too many symlinks";
        case Confinement::leadsOutside: break;
        }
        return "leads outside the repo (through a symlink)";
    }
};

std::error_code systemError(int code)
{
    return {code, std::system_category()};
}

// A name still to walk; one a link's target gave that is missing makes the link dangle.
struct Step {
    std::string name;
    bool fromLink = false;
    // Made by this walk already, and gone again when entered.
    bool made = false;
};

// The names of `path`, "" and "." dropped, put before the steps still to walk.
void prepend(std::deque<Step>& steps, const fs::path& path, bool fromLink)
{
    std::vector<Step> names;
    for (const fs::path& part : path.relative_path()) {
        if (!part.empty() && part != ".") names.push_back({part.native(), fromLink});
    }
    steps.insert(steps.begin(), names.begin(), names.end());
}

// What the link `name` in `folder` holds; none when it is no link (or is gone).
std::optional<std::string> linkTarget(int folder, const std::string& name)
{
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    target.resize(std::size_t(length));
    return target;
}

// `path` less the names of `base`, or none when it doesn't start with them ("." skipped, ".." never matched).
std::optional<fs::path> below(const fs::path& base, const fs::path& path)
{
    const auto names = [](const fs::path& of) {
        std::vector<fs::path> kept;
        for (const fs::path& part : of) {
            if (!part.empty() && part != ".") kept.push_back(part);
        }
        return kept;
    };
    const std::vector<fs::path> baseNames = names(base), pathNames = names(path);
    if (pathNames.size() < baseNames.size()) return std::nullopt;
    for (std::size_t i = 0; i < baseNames.size(); ++i) {
        if (pathNames[i] != baseNames[i] || pathNames[i] == "..") return std::nullopt;
    }
    fs::path rest;
    for (std::size_t i = baseNames.size(); i < pathNames.size(); ++i) rest /= pathNames[i];
    return rest;
}

// `path` less its shortest leading part that leads to `realBase` (an alias of
// its path, as a /home that is a link); none when no part does. Only the part
// before the rest is looked up by name: the rest is walked from the held root.
std::optional<fs::path> belowAlias(const fs::path& realBase, const fs::path& path)
{
    fs::path leading;
    for (auto part = path.begin(); part != path.end(); ++part) {
        if (*part == "..") return std::nullopt;
        leading /= *part;
        std::error_code error;
        const fs::path real = fs::canonical(leading, error);
        if (error || real != realBase) continue;
        fs::path rest;
        for (++part; part != path.end(); ++part) rest /= *part;
        return rest;
    }
    return std::nullopt;
}

// The folders walked so far, from the root down, each opened from the one above.
class Walk {
public:
    Walk(FileDescriptor root, fs::path shownRoot) : root_(std::move(shownRoot))
    {
        held_.push_back(std::move(root));
        shown_.push_back(root_);
    }

    int folder() const { return held_.back().get(); }

    std::error_code enter(const std::string& name)
    {
        if (name == "..") {
            // The folder it was reached from, never a parent of the root.
            if (held_.size() == 1) return Confinement::leadsOutside;
            held_.pop_back();
            shown_.pop_back();
            return {};
        }
        int fd;
        do fd = ::openat(folder(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) return systemError(errno);
        held_.emplace_back(fd);
        shown_.push_back(shown_.back() / name);
        return {};
    }

    // The link's target put before `steps`: relative ones from here, absolute
    // ones when they name the root (as given, by its real path, or through an alias).
    std::error_code follow(const std::string& target, std::deque<Step>& steps)
    {
        if (++detours_ > maxDetours) return Confinement::tooManyLinks;
        const fs::path path(target);
        if (path.is_absolute()) {
            std::optional<fs::path> rest = below(root_, path);
            if (!rest) {
                std::error_code error;
                if (realRoot_.empty()) realRoot_ = fs::canonical(root_, error);
                if (error) return error;
                rest = below(realRoot_, path);
                if (!rest) rest = belowAlias(realRoot_, path);
            }
            if (!rest) return Confinement::leadsOutside;
            while (held_.size() > 1) {
                held_.pop_back();
                shown_.pop_back();
            }
            prepend(steps, *rest, true);
        } else {
            prepend(steps, path, true);
        }
        return {};
    }

    bool detour() { return ++detours_ <= maxDetours; }
    // A folder made here vanished before it was entered: made again, within a bound.
    bool remake() { return ++remade_ <= maxDetours; }

    PlaceBeneath place(std::string name)
    {
        return {FileDescriptor(held_.back().release()), std::move(name), shown_.back()};
    }

private:
    fs::path root_;
    fs::path realRoot_;
    std::vector<FileDescriptor> held_;
    std::vector<fs::path> shown_;
    int detours_ = 0;
    int remade_ = 0;
};

// Walks every step but the last `kept` ones.
std::error_code walkFolders(Walk& walk, std::deque<Step>& steps, bool makeFolders, std::size_t kept)
{
    while (steps.size() > kept) {
        Step step = std::move(steps.front());
        steps.pop_front();
        const std::error_code error = walk.enter(step.name);
        if (!error) continue;
        if (error == std::errc::not_a_directory || error == std::errc::too_many_symbolic_link_levels) {
            const std::optional<std::string> target = linkTarget(walk.folder(), step.name);
            if (target) {
                if (const std::error_code followed = walk.follow(*target, steps)) return followed;
                continue;
            }
            // A link when opened, no link when read, and a folder or link now: swapped meanwhile, so tried again.
            struct stat info;
            if (::fstatat(walk.folder(), step.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !(S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))) {
                return error;
            }
            if (!walk.detour()) return Confinement::tooManyLinks;
            steps.push_front(std::move(step));
            continue;
        }
        if (error != std::errc::no_such_file_or_directory) return error;
        if (step.fromLink) return Confinement::linkToNothing;
        if (!makeFolders) return error;
        if (step.made && !walk.remake()) return error;
        // Below a missing folder nothing exists yet that ".." could be taken from.
        for (const Step& later : steps) {
            if (later.name == "..") return Confinement::leadsOutside;
        }
        if (::mkdirat(walk.folder(), step.name.c_str(), 0777) != 0 && errno != EEXIST) return systemError(errno);
        // Entered next time round; something put there meanwhile is taken as found.
        step.made = true;
        steps.push_front(std::move(step));
    }
    return {};
}

PlaceBeneath reach(const fs::path& root, const fs::path& relative, bool makeFolders, bool wholeFolder,
                   std::error_code& error)
{
    FileDescriptor rootFolder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFolder.isOpen()) {
        error = systemError(errno);
        return {};
    }
    Walk walk(std::move(rootFolder), root);
    std::deque<Step> steps;
    prepend(steps, relative, false);
    if (wholeFolder) {
        error = walkFolders(walk, steps, makeFolders, 0);
        return error ? PlaceBeneath{} : walk.place({});
    }
    for (;;) {
        // The last step names the file.
        if ((error = walkFolders(walk, steps, makeFolders, 1))) return {};
        if (steps.empty() || steps.front().name == "..") {
            error = systemError(EISDIR);
            return {};
        }
        // A link in the last place: the file it leads to is the one meant.
        const std::optional<std::string> target = linkTarget(walk.folder(), steps.front().name);
        if (!target) break;
        steps.pop_front();
        if ((error = walk.follow(*target, steps))) return {};
    }
    struct stat info;
    if (steps.front().fromLink && ::fstatat(walk.folder(), steps.front().name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT) {
        error = Confinement::linkToNothing;
        return {};
    }
    error.clear();
    return walk.place(std::move(steps.front().name));
}

}  // namespace

const std::error_category& confinementCategory()
{
    static const ConfinementCategory category;
    return category;
}

PlaceBeneath placeBeneath(const fs::path& root, const fs::path& relative, bool makeFolders, std::error_code& error)
{
    return reach(root, relative, makeFolders, false, error);
}

PlaceBeneath folderBeneath(const fs::path& root, const fs::path& relative, bool makeFolders, std::error_code& error)
{
    return reach(root, relative, makeFolders, true, error);
}

std::string describeRefusal(std::error_code why, std::string_view shownRelative, std::string_view undone)
{
    std::string sentence = "\u201C" + std::string(shownRelative) + "\u201D " + why.message();
    if (!undone.empty()) sentence += ", so it wasn't " + std::string(undone);
    return sentence + ".";
}

void flushHeldFolder(const FileDescriptor& folder)
{
    const FileDescriptor opened(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.isOpen()) ::fsync(opened.get());
}

}  // namespace scrivlet::files
