// Reading and writing files: atomic replacement, free names, reads bounded to the repo.
#pragma once

#include "atomic_write.h"
#include "place_beneath.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace agendo::util {

namespace fs = std::filesystem;

// Replaces `path` atomically: a unique hidden `.<name>.….agendo-tmp` sibling,
// flushed, renamed over the target, then the folder flushed. The new file keeps
// the replaced one's permission bits (and owner where the process may); a
// symbolic link stays, the file it leads to being replaced (a dangling one
// fails); another hard link keeps the old bytes. On failure the target is
// untouched and no temporary file remains. Creates missing parents. Invalid
// for a path holding a NUL byte.
void write_atomic(const fs::path& path, std::string_view bytes);

// Where `path`, below `root`, really is: its folder opened from the root one
// folder at a time and held, links followed by hand while they stay inside,
// missing folders made (`scrivlet::files::placeBeneath`). Invalid when it
// leaves the repo or can't be shown to stay (a dangling link, a loop); Io for
// other failures.
scrivlet::files::PlaceBeneath place_inside(const fs::path& root, const fs::path& path);

// As `write_atomic`, for a file of the repo at `root`, written in the folder
// `place_inside` holds: a folder on the way swapped for a link out while the
// write goes on leads nothing out. Invalid, nothing written, when the path
// leaves the repo or can't be shown to stay.
void write_atomic_inside(const fs::path& root, const fs::path& path, std::string_view bytes);

// How often a file that another program keeps saving is read again before a rewrite gives up.
constexpr int rewrite_tries = 10;

// Replaces the file `path` of the repo at `root` as `write_atomic_inside` does
// with what `rewritten` builds from its text (`read`; none: no file), unless it
// builds none or the same text. Another program's save that lands between the
// read and the last look before the rename is read and built on, not undone;
// Io when the file keeps changing that way, or as `read` for a file that can't
// be read. The file is read in the folder held for the write, so a folder on
// the way swapped for a link meanwhile can't hand in another file's text.
// Without `make_folders` a missing folder holds no file, and text built for
// it is Io.
using Rewrite = std::function<std::optional<std::string>(const std::optional<std::string>&)>;
void rewrite_inside(const fs::path& root, const fs::path& path, const Rewrite& rewritten, bool make_folders = true);
// The same, `rewritten` also given a path that leads to the folder held, as
// `held_folder_path` gives it, to read what else that folder holds.
using RewriteIn = std::function<std::optional<std::string>(const std::optional<std::string>&, const fs::path& folder)>;
void rewrite_inside(const fs::path& root, const fs::path& path, const RewriteIn& rewritten, bool make_folders = true);

// As `rewrite_inside`, for a file that must be there: `edited` builds the new
// text from its text and the held folder. None of its folders is made; Io when
// it or one of them is missing, or as `read`.
using Edit = std::function<std::string(const std::string& text, const fs::path& folder)>;
void edit_inside(const fs::path& root, const fs::path& path, const Edit& edited);

// The folder held in `place` as a path that leads to it whatever becomes of the
// path it was reached by: the process's own descriptor, through /proc.
fs::path held_folder_path(const scrivlet::files::PlaceBeneath& place);

// Where a rewrite stands: its file about to be read, or its new text about to be written.
enum class RewriteStep { reading, writing };
// Called at each step of every rewrite and conversion of an item when set: for
// tests that put another program's change between the read and the write.
extern std::function<void(RewriteStep)> rewrite_step_hook;
void at_rewrite_step(RewriteStep step);

// The text of the file named by `place` in its held folder, its last name never
// followed; none when there is no such file. Throws as `read` does, naming `shown`.
std::optional<std::string> read_at(const scrivlet::files::PlaceBeneath& place, const fs::path& shown);

// Whether the file named by `place` holds `read` now (none: there is no such
// file). One that can't be read as a regular file holds nothing known, so it doesn't.
bool still_holds(const scrivlet::files::PlaceBeneath& place, const std::optional<std::string>& read);

// The folder that holds the entry `path` of the repo at `root`, held as
// `move_to_free_name` holds it, none made, and the entry's name there, never
// followed. Invalid when the folder leads out or can't be shown to stay
// ("… so it wasn't <undone>."); Io for other failures.
scrivlet::files::PlaceBeneath entry_place_inside(const fs::path& root, const fs::path& path, std::string_view undone);

// The whole file as UTF-8 text; throws Io when missing, unreadable, not a
// regular file (a pipe or a device is never waited on), larger than
// `scrivlet::files::maxFileBytes`, or not UTF-8.
std::string read(const fs::path& path);

// At most `limit` bytes, cut before the first incomplete or invalid UTF-8
// character; none when the file can't be opened or read, or isn't a regular file.
std::optional<std::string> read_prefix(const fs::path& path, std::size_t limit);

// How many names a free-name search tries: `name`, then "stem-2.ext" up to
// this number. A folder that full is no user's doing, and without a bound a
// name the system calls can't take (as one they cut short) would loop forever.
constexpr std::uint64_t max_free_name_tries = 10'000;

// Calls `take` with `name` in `dir`, then with its numbered forms, until it
// returns true, and returns that path. `take` returns false for a name that
// is taken and throws for other failures. AlreadyExists once all
// `max_free_name_tries` are taken; Invalid when either argument holds NUL.
fs::path take_free_name(const fs::path& dir, std::string_view name,
                        const std::function<bool(const fs::path&)>& take);

// `name` in `dir`, or the first free "stem-N.ext" for N = 2, 3, … (errors of `take_free_name`).
fs::path unique_path(const fs::path& dir, std::string_view name);

// Moves the entry `from` of the repo at `root` (a link itself, never what it
// leads to) to `name` in the folder `dir`, or to its first free numbered name,
// never replacing anything: a name taken meanwhile (a dangling link too) moves
// on to the next. Both folders are reached from the root and held as
// `folder_inside` holds one, none made, so a folder on the way swapped for a
// link out moves nothing out of the repo. Returns the new path; Invalid when
// either folder leads out or can't be shown to stay ("… so it wasn't moved.");
// throws Io with the path it couldn't take.
fs::path move_to_free_name(const fs::path& root, const fs::path& from, const fs::path& dir, std::string_view name);
// The same, reporting a failure but leading out in `error` instead; the result is then the path it couldn't take.
fs::path move_to_free_name(const fs::path& root, const fs::path& from, const fs::path& dir, std::string_view name,
                           std::error_code& error);

// Renames the entry `from` of the repo at `root` to `to`, never replacing what
// is there (EEXIST, a dangling link too), its folders held as
// `move_to_free_name` holds them. Invalid when either leads out or can't be
// shown to stay ("… so it wasn't moved."); other failures are returned.
std::error_code rename_inside(const fs::path& root, const fs::path& from, const fs::path& to);

// Removes the entry `path` of the repo at `root`, never following its last
// name (a link goes, not what it leads to), in its folder held as
// `move_to_free_name` holds it. Invalid when the folder leads out or can't be
// shown to stay ("… so it wasn't removed."); other failures (ENOENT too) are
// returned.
std::error_code remove_inside(const fs::path& root, const fs::path& path);

// The folder `dir` of the repo at `root`, reached and held as `place_inside`
// holds a file's, its missing folders made. Invalid when it leads out of the
// repo or can't be shown to stay, the message naming `name` in it (the file
// about to be made there); Io for other failures.
scrivlet::files::PlaceBeneath folder_inside(const fs::path& root, const fs::path& dir, std::string_view name);

// Makes the folder `dir` of the repo at `root` and its missing parents, each in
// the folder held before it, so that a folder on the way swapped for a link out
// meanwhile gets nothing made outside; returns it held. Invalid when it leads
// out or can't be shown to stay ("… so it wasn't made."); Io for other failures.
scrivlet::files::PlaceBeneath make_folder_inside(const fs::path& root, const fs::path& dir);

// Where the folder held in `folder` lies now, by its real path (no link on the
// way). Invalid when that isn't in the repo at `root`, a canonical path: the
// folder was moved out meanwhile ("… so it wasn't <undone>."). Io when the
// system can't tell.
fs::path real_location_of(const fs::path& root, const scrivlet::files::PlaceBeneath& folder, std::string_view undone);

// Makes the folder `name`, or its first free numbered name, in the held folder
// `parent`, never taking a name that exists, and holds it open (readable, so
// that its mode and owner can be set through it). Io with the path it couldn't
// make, or the errors of `take_free_name`.
scrivlet::files::PlaceBeneath create_free_folder_at(const scrivlet::files::PlaceBeneath& parent, std::string_view name);

// Writes `bytes` as the new file named as `place` in its held folder in one
// step: a flushed temporary renamed into place without replacing, so a crash
// leaves either no file or the whole of it (and perhaps a stray temporary,
// which no listing reads). False, nothing left behind, when the name exists
// (a dangling link too); Io otherwise.
bool write_exclusive_at(const scrivlet::files::PlaceBeneath& place, std::string_view bytes);

// Writes `bytes` as a new file named `name`, or its first free numbered name, in
// the folder `dir` of the repo at `root`, held open as `folder_inside` holds it:
// into a unique hidden `.<name>.….agendo-tmp` sibling, flushed, then moved into
// place without replacing, so no reader sees a partial file. On failure the
// temporary is removed; throws Io, or Invalid when `dir` leads out of the repo
// or can't be shown to stay.
fs::path write_new(const fs::path& root, const fs::path& dir, std::string_view name, std::string_view bytes);
// The same, the temporary filled by `fill` (a copy): its error is thrown as Io
// naming the temporary.
fs::path write_new(const fs::path& root, const fs::path& dir, std::string_view name,
                   const scrivlet::files::Fill& fill);

// At most `limit` bytes of `path` (and no more than `scrivlet::files::maxFileBytes`)
// when it is a regular file that stays under `real_root`, as `is_regular_file_inside` says; none otherwise or when it
// can't be read. Never waits on a pipe. The bytes aren't checked for UTF-8.
std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, std::size_t limit);
// The same, opened as `name` below the folder held open as `folder` (a
// descriptor, or AT_FDCWD), which `path` names too: the kernel looks up the
// few names of `name` instead of every name of a long path.
std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, int folder,
                                               const char* name, std::size_t limit);

}  // namespace agendo::util
