#include "repo/repo.h"

#include "base/error.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/paths.h"
#include "repo/scan/change_journal.h"
#include "repo/scan/folder_listings.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/kept_walks.h"
#include "repo/scan/known_statuses.h"
#include "repo/scan/path_names.h"
#include "repo/scan/walk_context.h"

#include <fmt/format.h>

#include <malloc.h>
#include <sys/stat.h>

#include <system_error>
#include <thread>

namespace agendo {

namespace fs = std::filesystem;

AgendoRepo::AgendoRepo(fs::path root)
    : root_(std::move(root)), names_(std::make_shared<scan::PathNames>()),
      headers_(std::make_shared<scan::ItemHeaders>(names_)), listings_(std::make_shared<scan::FolderListings>(names_)),
      statuses_(std::make_shared<scan::KnownStatuses>(names_)),
      journal_(std::make_shared<scan::ChangeJournal>(root_.native())), kept_walks_(std::make_shared<scan::KeptWalks>())
{
}

AgendoRepo::~AgendoRepo()
{
    // Freeing the caches of 10,000 items took the caller 8 ms, a window
    // closing or a new object's first refresh ending.
    constexpr std::size_t many_items = 1000;
    // Trimming walks the whole heap, and whoever allocates next takes the
    // pages back one fault at a time: worth it only for caches of many more.
    constexpr std::size_t large_cache_items = 20000;
    const std::size_t items = headers_->size();
    if (items >= many_items) freed_apart_.caches = {names_, headers_, listings_, statuses_, kept_walks_};
    freed_apart_.trim = items >= large_cache_items;
}

AgendoRepo::FreedApart::~FreedApart()
{
    if (caches.empty() && !trim) return;
    try {
        std::thread([caches = std::move(caches), trim = trim]() mutable {
            caches.clear();
            if (trim) ::malloc_trim(0);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the caches go here, and the pages stay with the allocator.
    }
}

scan::WalkContext AgendoRepo::walk_context() const
{
    // What changed since the last call is taken in before anything kept is used.
    const bool journal_usable = journal_->sync();
    scan::WalkContext context;
    context.headers = headers_.get();
    context.listings = listings_.get();
    context.statuses = statuses_.get();
    context.journal = journal_usable ? journal_.get() : nullptr;
    if (journal_usable) {
        context.call = journal_->begin_call();
        context.call_began = journal_->now();
    }
    context.kept = kept_walks_.get();
    context.names = names_;
    return context;
}

std::shared_ptr<AgendoRepo> AgendoRepo::open(std::string_view root)
{
    util::refuse_nul(root);
    const fs::path given(root);
    std::error_code error;
    if (!fs::is_directory(given, error)) {
        throw AgendoError::not_found(fmt::format("{} isn't a folder.", utf8::lossy(root)));
    }
    fs::path canonical = fs::canonical(given, error);
    if (error) throw AgendoError::io(root, error);
    return std::shared_ptr<AgendoRepo>(new AgendoRepo(std::move(canonical)));
}

std::string AgendoRepo::root() const
{
    return utf8::lossy(root_.native());
}

std::string AgendoRepo::absolute(std::string_view rel_path) const
{
    return utf8::lossy(util::resolve(root_, rel_path).native());
}

std::string AgendoRepo::read_text(std::string_view md_path) const
{
    return util::read(util::resolve(root_, md_path));
}

void AgendoRepo::write_text(std::string_view md_path, std::string_view text) const
{
    util::write_atomic_inside(root_, util::resolve_inside(root_, md_path), text);
}

void AgendoRepo::finish_arming() const
{
    journal_->finish_arming();
}

bool AgendoRepo::is_git_repo() const
{
    std::error_code error;
    return fs::exists(root_ / ".git", error);
}

std::optional<std::string> find_repo_root(std::string_view path)
{
    // No real path holds NUL, and the system calls would see a shorter one.
    if (path.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path at(path);
    while (!at.empty()) {
        struct stat info;
        if (::lstat((at / ".git").c_str(), &info) == 0) return utf8::lossy(at.native());
        fs::path parent = at.parent_path();
        if (parent == at) break;
        at = std::move(parent);
    }
    return std::nullopt;
}

}  // namespace agendo
