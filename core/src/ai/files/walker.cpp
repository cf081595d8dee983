/*
 * Walks a folder tree depth first, reporting entries that the ignore rules let through. The
 * constructor loads the rules from the root down to the starting folder; after that walk_folder
 * pushes a frame of rules before it descends and pops it on return, so the stack matches the path
 * being read. Each entry is classified, tested against the rules and the include pattern, shown to
 * the visitor and then perhaps entered. A set of folder identities, shared by the whole walk,
 * stops a folder from being entered twice.
 */
#include "ai/files/walker.h"

#include "base/files.h"
#include "base/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace agendo::ai {
namespace {

// Ignore files larger than this are not real ignore files; reading them whole would cost a walk too much.
constexpr std::size_t max_ignore_file = 1 << 20;

// The rules of one folder, with its path relative to the root ("" for the root).
struct Frame {
    // Has no trailing slash; ignored() relies on that when it cuts the base off a path.
    std::string base;
    IgnoreRules rules;
};

struct Child {
    std::string name;
    bool is_dir = false;
    // When this is false, dev and ino are not used and may still be zero.
    bool enter = false;  // a real folder, not a link to one
    dev_t dev = 0;
    ino_t ino = 0;
};

// Holds references to the options and the visitor, so both must outlive it; walk() builds and runs
// it in a single expression.
class Walk {
public:
    Walk(const WalkOptions& options, const std::function<bool(const WalkEntry&)>& visit)
        : options_(options), visit_(visit)
    {
        const std::string rel = options.folder == options.root ? std::string() : util::rel(options.root, options.folder);
        if (const auto exclude = read_small(options.root / ".git" / "info" / "exclude")) exclude_.add_file_text(*exclude);
        push_frame(options.root, "");
        std::size_t at = 0;
        // Pushes one frame per path step. For "a/b" the first pass finds the slash at 1 and pushes
        // "a"; the second finds none, takes the full length 3 and pushes "a/b". The starting
        // folder's own rules are thus in place before run(), which doesn't push them again.
        while (at < rel.size()) {
            at = std::min(rel.find('/', at), rel.size());
            push_frame(options.root / rel.substr(0, at), rel.substr(0, at));
            ++at;
        }
        folder_rel_ = rel;
    }

    void run()
    {
        struct stat info;
        // Marks the starting folder as entered, so a mount further down that leads back to it is
        // reported but not walked again.
        if (::stat(options_.folder.c_str(), &info) == 0) visited_.insert({info.st_dev, info.st_ino});
        walk_folder(options_.folder, folder_rel_, 1);
    }

private:
    std::optional<std::string> read_small(const fs::path& path) const
    {
        return util::read_regular_inside(options_.root, path, max_ignore_file);
    }

    void push_frame(const fs::path& dir, std::string rel)
    {
        Frame frame{std::move(rel), {}};
        if (const auto text = read_small(dir / ".gitignore")) frame.rules.add_file_text(*text);
        // .ignore lines come later, so they take precedence over .gitignore's.
        if (const auto text = read_small(dir / ".ignore")) frame.rules.add_file_text(*text);
        // The frame is pushed even when neither file exists, so that each descent has exactly one
        // frame to pop.
        frames_.push_back(std::move(frame));
    }

    // Expects every frame on the stack to belong to a folder above `rel`; the push and pop in
    // walk_folder keep it so.
    bool ignored(const std::string& rel, bool is_dir) const
    {
        // The deepest folder's rules decide first; the exclude file last.
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (it->rules.empty()) continue;
            // Rules see paths relative to their own folder: with base "src", the path
            // "src/gen/a.c" becomes "gen/a.c", the extra 1 dropping the slash.
            const std::string_view sub = it->base.empty() ? std::string_view(rel)
                                                          : std::string_view(rel).substr(it->base.size() + 1);
            const IgnoreMatch match = it->rules.match(sub, is_dir);
            // Any match settles the question, so a deeper rule that re-includes a path beats an
            // outer one that ignores it.
            if (match != IgnoreMatch::None) return match == IgnoreMatch::Ignored;
        }
        return exclude_.match(rel, is_dir) == IgnoreMatch::Ignored;
    }

    // Gives none for entries to pass over: those that can't be examined, and those that are
    // neither file, folder nor link to one. File systems that don't report a type take the lstat
    // route too.
    std::optional<Child> classify(const fs::path& dir, const dirent* entry) const
    {
        Child child{entry->d_name};
        // Most entries say their type; only folders need their identity.
        if (entry->d_type == DT_REG) return child;
        struct stat info;
        const fs::path path = dir / child.name;
        if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
        if (S_ISLNK(info.st_mode)) {
            // The location check comes before stat follows the link. A dangling link fails at stat
            // and is skipped as well.
            if (!util::real_path_inside(options_.root, path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
            child.is_dir = S_ISDIR(info.st_mode);
            if (!child.is_dir && !S_ISREG(info.st_mode)) return std::nullopt;
            // `enter` stays false, so a linked folder is reported as a folder but its contents are
            // not walked.
            return child;
        }
        if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) return std::nullopt;
        child.is_dir = child.enter = S_ISDIR(info.st_mode);
        child.dev = info.st_dev;
        child.ino = info.st_ino;
        return child;
    }

    // Reads the whole folder and closes the handle before returning, so a deep walk doesn't hold
    // one open descriptor per level.
    std::vector<Child> read_folder(const fs::path& dir) const
    {
        std::vector<Child> children;
        DIR* handle = ::opendir(dir.c_str());
        if (handle == nullptr) return children;
        while (const dirent* entry = ::readdir(handle)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == ".." || name == ".git") continue;
            if (auto child = classify(dir, entry)) children.push_back(std::move(*child));
        }
        ::closedir(handle);
        // Directory order is up to the file system; sorting makes the walk repeatable.
        std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.name < b.name; });
        return children;
    }

    // Returns false when the visitor ended the walk.
    bool walk_folder(const fs::path& dir, const std::string& rel, std::size_t depth)
    {
        for (const Child& child : read_folder(dir)) {
            const std::string child_rel = rel.empty() ? child.name : rel + '/' + child.name;
            // An ignored folder is neither reported nor entered, so rules inside it can't bring
            // its files back.
            if (ignored(child_rel, child.is_dir)) continue;
            const fs::path path = dir / child.name;
            if (!child.is_dir && options_.include != nullptr && !included(child_rel)) continue;
            if (!visit_(WalkEntry{path, child.is_dir, depth})) return false;
            // The depth test follows the visit: with max_depth 1 the direct children are reported,
            // but none is entered.
            if (!child.enter || (options_.max_depth && depth >= *options_.max_depth)) continue;
            if (!visited_.insert({child.dev, child.ino}).second) continue;
            push_frame(path, child_rel);
            const bool go_on = walk_folder(path, child_rel, depth + 1);
            // Popped before the result is checked, so the stack is balanced on both ways out.
            frames_.pop_back();
            if (!go_on) return false;
        }
        return true;
    }

    bool included(const std::string& rel) const
    {
        const std::string_view sub =
            folder_rel_.empty() ? std::string_view(rel) : std::string_view(rel).substr(folder_rel_.size() + 1);
        return options_.include->matches(sub, false);
    }

    const WalkOptions& options_;
    const std::function<bool(const WalkEntry&)>& visit_;
    IgnoreRules exclude_;
    std::vector<Frame> frames_;
    std::string folder_rel_;
    // Device and inode are needed together, since inode numbers are unique only within one file
    // system.
    std::set<std::pair<dev_t, ino_t>> visited_;
};

}  // namespace

void walk(const WalkOptions& options, const std::function<bool(const WalkEntry&)>& visit)
{
    Walk(options, visit).run();
}

}  // namespace agendo::ai
