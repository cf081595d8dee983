// Atomic replacement, whole and bounded reads, free names in a folder, and new
// files and folders that never replace one.
#include "base/files.h"

#include "base/error.h"
#include "base/names.h"
#include "base/paths.h"
#include "base/utf8.h"

#include "atomic_write.h"
#include "regular_file.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace agendo::util {
namespace {

namespace files = scrivlet::files;

// Call it right after the failed system call, before anything else can overwrite errno.
std::error_code last_error()
{
    return {errno, std::system_category()};
}

// `action`, its filesystem_error thrown as Io naming the same path.
template <typename Action>
auto with_io_errors(Action action)
{
    // Other exceptions, an AgendoError among them, pass through unchanged.
    try {
        return action();
    } catch (const fs::filesystem_error& error) {
        throw AgendoError::io(error.path1(), error.code());
    }
}

// The bytes of the regular file named by `place`, its last name not followed;
// none when there is no such file, `error` saying why another can't be read.
std::optional<std::string> bytes_at(const files::PlaceBeneath& place, std::error_code& error)
{
    int fd;
    // Opened relative to the held folder, so renaming that folder or swapping a link into its path
    // meanwhile doesn't redirect the read. A signal may interrupt the open, which is then
    // repeated.
    do fd = ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A missing file leaves `error` untouched, so callers pass in a clear one. None with a
        // clear `error` means absent; none with an error set means present but unreadable.
        if (errno != ENOENT) error = last_error();
        return std::nullopt;
    }
    const files::FileDescriptor file(fd);
    struct stat info;
    std::string bytes;
    if ((error = files::examine(file, info)) || (error = files::readUpTo(file, info, files::maxFileBytes, bytes, true))) {
        return std::nullopt;
    }
    return bytes;
}

// As `write_atomic_inside`, in the folder `place` holds, for bytes built from what
// the file held (`read`; none: no file): false, nothing written, when it holds
// something else at the last look.
bool write_atomic_if_unchanged(const files::PlaceBeneath& place, const std::optional<std::string>& read,
                               std::string_view bytes)
{
    // Tells two causes of the same exception type apart: the check below refusing the replacement,
    // which is an expected outcome and returns false, and a real failure, which goes on as Io.
    bool changed = false;
    try {
        files::replaceAtomicallyAt(place, bytes, [&] {
            changed = !still_holds(place, read);
            return changed ? std::make_error_code(std::errc::resource_unavailable_try_again) : std::error_code();
        });
    } catch (const fs::filesystem_error& error) {
        if (changed) return false;
        throw AgendoError::io(error.path1(), error.code());
    }
    return true;
}

// Renames `from` in the folder `from_folder` to `to` in `to_folder` (descriptors),
// unless `to` exists (EEXIST then, a dangling link too).
std::error_code rename_without_replacing(int from_folder, const fs::path& from, int to_folder, const fs::path& to)
{
    // The kernel tests for the target and renames in one step, so no other program can create `to`
    // in between.
    if (::renameat2(from_folder, from.c_str(), to_folder, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Some file systems can't rename without replacing; a hard link can't replace either.
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    // linkat fails with EEXIST when the name is taken, which keeps the promise of the rename. For
    // a moment the file has both names. Folders can't be hard linked, so on such a file system
    // moving one ends with an error here.
    if (::linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0) != 0) return last_error();
    ::unlinkat(from_folder, from.c_str(), 0);
    return {};
}

std::error_code rename_without_replacing(int folder, const fs::path& from, const fs::path& to)
{
    return rename_without_replacing(folder, from, folder, to);
}

// Throws Invalid when `error` says a place wasn't shown to stay in the repo at
// `root`: the sentence names `shown` and ends "so it wasn't <undone>".
void refuse_confinement(std::error_code error, const fs::path& root, const fs::path& shown, std::string_view undone)
{
    // A clear error and errors of other categories fall through; the caller still has to look at
    // them.
    if (error.category() == files::confinementCategory()) {
        throw AgendoError::invalid(files::describeRefusal(error, utf8::lossy(rel(root, shown)), undone));
    }
}

// The folder `dir` of the repo at `root`, reached from the root, its missing
// folders made with `make_folders`. Invalid as `refuse_confinement` says; other
// failures in `error`.
files::PlaceBeneath held_folder(const fs::path& root, const fs::path& dir, bool make_folders, const fs::path& shown,
                                std::string_view undone, std::error_code& error)
{
    // A NUL byte would end the path early once it is passed on as a C string, and so name another
    // place.
    refuse_nul(dir.native());
    // Works on the spelling alone: /repo/a/b under /repo becomes a/b, and the root itself becomes
    // ".".
    files::PlaceBeneath folder = files::folderBeneath(root, dir.lexically_relative(root), make_folders, error);
    refuse_confinement(error, root, shown, undone);
    return folder;
}

// The folder that holds the entry `path`, held as `held_folder` holds it, and
// the entry's name there, never followed.
files::PlaceBeneath entry_inside(const fs::path& root, const fs::path& path, std::string_view undone,
                                 std::error_code& error)
{
    refuse_nul(path.native());
    // `path` rather than its parent is passed as the shown name, so a refusal names the entry the
    // user knows. The parent is not created when it is missing.
    files::PlaceBeneath place = held_folder(root, path.parent_path(), false, path, undone, error);
    place.name = path.filename();
    return place;
}

// As `place_inside`, the missing folders made only with `make_folders`; failures
// but a refusal in `error`.
files::PlaceBeneath place_of(const fs::path& root, const fs::path& path, bool make_folders, std::error_code& error)
{
    refuse_nul(path.native());
    // Not below the root even by its spelling: as far outside as a link out.
    const fs::path relative = path.lexically_relative(root);
    // The relative form is empty when none exists, as for a relative `path` with an absolute root.
    // A neighbour such as /other/x already comes out of /repo as ../other/x and needs no special
    // case.
    files::PlaceBeneath place = files::placeBeneath(root, relative.empty() ? fs::path("..") : relative, make_folders, error);
    refuse_confinement(error, root, path, "written");
    return place;
}

}  // namespace

// Takes any path, with no root to stay beneath; write_atomic_inside is the form for paths of a
// repo.
void write_atomic(const fs::path& path, std::string_view bytes)
{
    refuse_nul(path.native());
    // True for an empty path and for "/", which name no file to replace.
    if (path.empty() || !path.has_relative_path()) {
        throw AgendoError::invalid(fmt::format("{} has no parent folder", utf8::lossy(path.native())));
    }
    const fs::path parent = path.parent_path();
    // A bare name such as "a.md" has an empty parent and goes to the current folder, so there is
    // nothing to create.
    if (!parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) throw AgendoError::io(parent, error);
    }

    with_io_errors([&] { scrivlet::files::replaceAtomically(path, bytes); });
}

// Creates missing folders on the way. The result holds the folder open, so later steps act on that
// same folder whatever happens to its path.
files::PlaceBeneath place_inside(const fs::path& root, const fs::path& path)
{
    std::error_code error;
    files::PlaceBeneath place = place_of(root, path, true, error);
    if (error) throw AgendoError::io(path, error);
    return place;
}

void write_atomic_inside(const fs::path& root, const fs::path& path, std::string_view bytes)
{
    const files::PlaceBeneath place = place_inside(root, path);
    with_io_errors([&] { files::replaceAtomicallyAt(place, bytes); });
}

// A plain global read without a lock: set or clear it only while no rewrite is running.
std::function<void(RewriteStep)> rewrite_step_hook;

void at_rewrite_step(RewriteStep step)
{
    if (rewrite_step_hook) rewrite_step_hook(step);
}

// Adapts a callback that has no use for the folder to the form below, which does the work.
void rewrite_inside(const fs::path& root, const fs::path& path, const Rewrite& rewritten, bool make_folders)
{
    rewrite_inside(root, path, [&](const std::optional<std::string>& old, const fs::path&) { return rewritten(old); },
                   make_folders);
}

// Opens the folder, reads the old text, lets `rewritten` make the new one, and writes only if the
// file still holds the old. Otherwise it starts over from the folder, so `rewritten` can run up to
// `rewrite_tries` times and has to work from its arguments each time, not from what an earlier run
// left behind.
void rewrite_inside(const fs::path& root, const fs::path& path, const RewriteIn& rewritten, bool make_folders)
{
    for (int tries = 0; tries < rewrite_tries; ++tries) {
        std::error_code error;
        const files::PlaceBeneath place = place_of(root, path, make_folders, error);
        // With no folder there is no file, but `rewritten` is still asked. If it returns text, the
        // missing folder is the error, as it may not be made; if it returns none, there is nothing
        // to do.
        if (error == std::errc::no_such_file_or_directory && !make_folders) {
            if (rewritten(std::nullopt, path.parent_path())) throw AgendoError::io(path, error);
            return;
        }
        if (error) throw AgendoError::io(path, error);
        at_rewrite_step(RewriteStep::reading);
        // Anything but a missing file that stops the read (a folder in its place, no permission,
        // invalid UTF-8) throws, so that such a file is reported rather than replaced.
        const std::optional<std::string> old = read_at(place, path);
        const std::optional<std::string> text = rewritten(old, held_folder_path(place));
        // None means leave the file alone, and equal text saves a write. An empty text for a
        // missing file is not equal to none, so it does create an empty file.
        if (!text || text == old) return;
        at_rewrite_step(RewriteStep::writing);
        // False means the file changed after it was read: `old` is stale, and the next round reads
        // it again.
        if (write_atomic_if_unchanged(place, old, *text)) return;
    }
    throw AgendoError(AgendoError::Kind::Io, fmt::format("“{}” kept being changed by another program, so it wasn't written.",
                                                         utf8::lossy(path.native())));
}

// For files that must exist: a missing one throws from inside the callback, which also covers a
// missing folder. `edited` can therefore count on getting a text, but may be called again after a
// change by another program.
void edit_inside(const fs::path& root, const fs::path& path, const Edit& edited)
{
    const RewriteIn rewritten = [&](const std::optional<std::string>& old, const fs::path& folder) {
        if (!old) throw AgendoError::io(path, std::make_error_code(std::errc::no_such_file_or_directory));
        return std::optional(edited(*old, folder));
    };
    rewrite_inside(root, path, rewritten, false);
}

// On Linux this link leads to the open folder even after it has been renamed. The path works only
// in this process and only while `place` keeps the descriptor open.
fs::path held_folder_path(const files::PlaceBeneath& place)
{
    return fmt::format("/proc/self/fd/{}", place.folder.get());
}

// None means the file is absent; one that can't be read or isn't UTF-8 throws. `shown` serves the
// messages alone, as the file is found through the descriptor and name in `place`.
std::optional<std::string> read_at(const files::PlaceBeneath& place, const fs::path& shown)
{
    std::error_code error;
    std::optional<std::string> text = bytes_at(place, error);
    if (error) throw AgendoError(AgendoError::Kind::Io, files::describeReadFailure(utf8::lossy(shown.native()), error));
    if (text && !utf8::is_valid(*text)) throw AgendoError::io(shown, std::make_error_code(std::errc::illegal_byte_sequence));
    return text;
}

// Compares the whole content, so a change that keeps size and time is noticed too. None equals
// none, so a file that was absent and still is counts as unchanged. An unreadable file also gives
// none, which is why `error` is tested, after the read has set it.
bool still_holds(const files::PlaceBeneath& place, const std::optional<std::string>& read)
{
    std::error_code error;
    return bytes_at(place, error) == read && !error;
}

// Holds the parent folder only; the entry itself need not exist.
files::PlaceBeneath entry_place_inside(const fs::path& root, const fs::path& path, std::string_view undone)
{
    std::error_code error;
    files::PlaceBeneath place = entry_inside(root, path, undone, error);
    if (error) throw AgendoError::io(path, error);
    return place;
}

std::string read(const fs::path& path)
{
    std::string text;
    if (const std::error_code error = files::readRegularFile(path, text)) {
        throw AgendoError(AgendoError::Kind::Io, files::describeReadFailure(utf8::lossy(path.native()), error));
    }
    if (!utf8::is_valid(text)) throw AgendoError::io(path, std::make_error_code(std::errc::illegal_byte_sequence));
    return text;
}

std::optional<std::string> read_prefix(const fs::path& path, std::size_t limit)
{
    struct stat info;
    std::error_code error;
    const files::FileDescriptor file = files::openRegularFile(path, info, error, std::string().max_size());
    if (error) return std::nullopt;
    std::string bytes;
    if (files::readUpTo(file, info, std::min(limit, files::maxFileBytes), bytes)) return std::nullopt;
    // The limit can fall inside a character: "é" is C3 A9, and a cut after C3 leaves a byte that
    // is no text by itself. Cutting back to the valid part removes it.
    bytes.resize(utf8::valid_prefix_length(bytes));
    return bytes;
}

// With AT_FDCWD, openat resolves the path just as open would, a relative one from the current
// folder.
std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, std::size_t limit)
{
    return read_regular_inside(real_root, path, AT_FDCWD, path.c_str(), limit);
}

// `folder` with `name` and `path` must mean the same entry: the first pair is used for the direct
// open, the full path only when the entry turns out to be a link. Every failure gives none,
// without a reason.
std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, int folder,
                                               const char* name, std::size_t limit)
{
    // O_NOFOLLOW turns a link in the last place into ELOOP, so only a link
    // costs the look-up of its real path. O_NONBLOCK keeps a pipe from holding the open.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    int fd;
    do fd = ::openat(folder, name, flags | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && real_path_inside(real_root, path)) {
        do fd = ::open(path.c_str(), flags);
        while (fd < 0 && errno == EINTR);
    }
    // Takes over a failed open's -1 as well, so isOpen is asked before the file is examined.
    const files::FileDescriptor file(fd);
    struct stat info;
    if (!file.isOpen() || files::examine(file, info, std::string().max_size())) return std::nullopt;
    std::string bytes;
    if (files::readUpTo(file, info, std::min(limit, files::maxFileBytes), bytes, true)) return std::nullopt;
    return bytes;
}

// `take` returns true to end the search, false to go on to the next number. When it creates or
// renames something itself, finding the name free and claiming it are one step, so two programs
// can't both get it. Exceptions from `take` pass through and end the search.
fs::path take_free_name(const fs::path& dir, std::string_view name,
                        const std::function<bool(const fs::path&)>& take)
{
    refuse_nul(dir.native());
    refuse_nul(name);
    for (std::uint64_t n = 1; n <= max_free_name_tries; ++n) {
        fs::path candidate = dir / numbered_name(name, n);
        if (take(candidate)) return candidate;
    }
    throw AgendoError::already_exists(fmt::format("“{}” and its numbered names up to {} are all taken in {}.",
                                                  utf8::lossy(name), max_free_name_tries,
                                                  utf8::lossy(dir.native())));
}

// Only looks and reserves nothing: the name can be taken before the caller uses it. The functions
// here that create or move an entry claim the name inside `take` instead.
fs::path unique_path(const fs::path& dir, std::string_view name)
{
    // A dangling link counts as free, as stat() follows links.
    return take_free_name(dir, name, [](const fs::path& candidate) {
        struct stat info;
        return ::stat(candidate.c_str(), &info) != 0;
    });
}

fs::path move_to_free_name(const fs::path& root, const fs::path& from, const fs::path& dir, std::string_view name)
{
    std::error_code error;
    fs::path moved = move_to_free_name(root, from, dir, name, error);
    // On failure `moved` is the place that was tried, and serves to name it in the message.
    if (error) throw AgendoError::io(moved, error);
    return moved;
}

fs::path move_to_free_name(const fs::path& root, const fs::path& from, const fs::path& dir, std::string_view name,
                           std::error_code& error)
{
    // A place outside the root throws Invalid; other failures come back in `error`. Look at
    // `error` before using the returned path, which on failure names only the attempted target.
    error.clear();
    const files::PlaceBeneath source = entry_inside(root, from, "moved", error);
    if (error) return dir / name;
    const files::PlaceBeneath target = held_folder(root, dir, false, dir / name, "moved", error);
    if (error) return dir / name;
    // A taken name clears the error and tries the next number. Any other failure returns true as
    // well, to stop the search: more numbers wouldn't help, and `error` stays set for the caller.
    return take_free_name(dir, name, [&](const fs::path& candidate) {
        error = rename_without_replacing(source.folder.get(), source.name, target.folder.get(), candidate.filename());
        if (error == std::errc::file_exists) {
            error.clear();
            return false;
        }
        return true;
    });
}

// An existing `to` gives EEXIST and nothing moves. Leading outside the root throws Invalid, while
// other failures are returned.
std::error_code rename_inside(const fs::path& root, const fs::path& from, const fs::path& to)
{
    std::error_code error;
    const files::PlaceBeneath source = entry_inside(root, from, "moved", error);
    if (error) return error;
    const files::PlaceBeneath target = entry_inside(root, to, "moved", error);
    if (error) return error;
    return rename_without_replacing(source.folder.get(), source.name, target.folder.get(), target.name);
}

std::error_code remove_inside(const fs::path& root, const fs::path& path)
{
    std::error_code error;
    const files::PlaceBeneath place = entry_inside(root, path, "removed", error);
    if (error) return error;
    // Without AT_REMOVEDIR this removes files and links but fails for a folder. A link is removed
    // itself, not its target.
    if (::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0) return last_error();
    return {};
}

// `name` is checked and shown in a refusal, but not stored in the result; write_new fills it in
// afterwards.
files::PlaceBeneath folder_inside(const fs::path& root, const fs::path& dir, std::string_view name)
{
    refuse_nul(name);
    std::error_code error;
    files::PlaceBeneath folder = held_folder(root, dir, true, dir / name, "written", error);
    if (error) throw AgendoError::io(dir, error);
    return folder;
}

// Differs from folder_inside in its refusal, which names the folder itself and says it wasn't
// made.
files::PlaceBeneath make_folder_inside(const fs::path& root, const fs::path& dir)
{
    std::error_code error;
    files::PlaceBeneath folder = held_folder(root, dir, true, dir, "made", error);
    if (error) throw AgendoError::io(dir, error);
    return folder;
}

fs::path real_location_of(const fs::path& root, const files::PlaceBeneath& folder, std::string_view undone)
{
    std::error_code error;
    // Asks the kernel where the held folder is now, which can differ from the path it was opened
    // by.
    fs::path real = fs::read_symlink(held_folder_path(folder), error);
    if (error) throw AgendoError::io(folder.shownFolder, error);
    // Compared by spelling, so `root` has to be a real path without links. Against /repo, the
    // folder /repo/x gives x and passes, while /repo2 gives ../repo2 and is refused.
    const fs::path inside = real.lexically_relative(root);
    if (!real.is_absolute() || inside.empty() || *inside.begin() == "..") {
        throw AgendoError::invalid(files::describeRefusal(files::Confinement::leadsOutside,
                                                          utf8::lossy(rel(root, folder.shownFolder)), undone));
    }
    return real;
}

// Creating the folder is also the test for a free name: EEXIST moves on to the next number, any
// other failure throws. Names are created relative to the held parent; its shown path serves for
// messages and the result.
files::PlaceBeneath create_free_folder_at(const files::PlaceBeneath& parent, std::string_view name)
{
    const int folder = parent.folder.get();
    const fs::path taken = take_free_name(parent.shownFolder, name, [&](const fs::path& candidate) {
        if (::mkdirat(folder, candidate.filename().c_str(), 0777) == 0) return true;
        if (errno != EEXIST) throw AgendoError::io(candidate, last_error());
        return false;
    });
    // mkdirat returns no descriptor, so the folder is opened by name. The flags make this fail if
    // a link or a file has taken its place since.
    files::FileDescriptor made(::openat(folder, taken.filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.isOpen()) throw AgendoError::io(taken, last_error());
    return {std::move(made), {}, taken};
}

// The bytes go to a temporary file in the same folder first, so `place.name` never shows a
// half-written file. False means the name was taken; the temporary file is removed then and when
// the rename fails.
bool write_exclusive_at(const files::PlaceBeneath& place, std::string_view bytes)
{
    refuse_nul(place.name);
    const int folder = place.folder.get();
    const std::string temporary = with_io_errors([&] { return files::writeTemporaryAt(place, bytes); });
    const std::error_code error = rename_without_replacing(folder, temporary, place.name);
    if (error) {
        ::unlinkat(folder, temporary.c_str(), 0);
        if (error == std::errc::file_exists) return false;
        throw AgendoError::io(place.shown(), error);
    }
    // Comes after the rename, as the folder has no entry of the new name before it.
    files::flushHeldFolder(place.folder);
    return true;
}

fs::path write_new(const fs::path& root, const fs::path& dir, std::string_view name, std::string_view bytes)
{
    return write_new(root, dir, name, files::filledWith(bytes));
}

// The content is written once, to a temporary file; for each candidate only the rename is tried
// again. That makes `fill` independent of how many names are taken.
fs::path write_new(const fs::path& root, const fs::path& dir, std::string_view name, const files::Fill& fill)
{
    files::PlaceBeneath folder = folder_inside(root, dir, name);
    folder.name = name;
    const std::string temporary = with_io_errors([&] { return files::writeTemporaryAt(folder, fill); });
    // From here on the temporary file exists and has to go if it gets no final name:
    // take_free_name throws AlreadyExists after the last number, and the callback throws Io for
    // other failures. Both are AgendoError.
    try {
        fs::path target = take_free_name(dir, name, [&](const fs::path& candidate) {
            const std::error_code moved = rename_without_replacing(folder.folder.get(), temporary, candidate.filename());
            if (moved == std::errc::file_exists) return false;
            if (moved) throw AgendoError::io(candidate, moved);
            return true;
        });
        files::flushHeldFolder(folder.folder);
        return target;
    } catch (const AgendoError&) {
        ::unlinkat(folder.folder.get(), temporary.c_str(), 0);
        throw;
    }
}

}  // namespace agendo::util
