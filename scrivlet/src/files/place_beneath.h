// Finding a file's place below a root folder without ever leaving it, so that
// a write or read happens where it was allowed at the moment it happens. A
// path checked by its real location and then used by name is walked again by
// the kernel, and a folder on the way swapped for a link meanwhile leads out;
// here each folder is opened from the one before it, never through a link, and
// the place is held open, so that nothing later can lead it elsewhere. Links
// are followed by hand while they stay below the root: a relative one from
// the folder that holds it, an absolute one when it names the root (as given,
// by its real path, or by any path that leads to it, as through a linked /home).
//
// Plain C++, without Qt, so that the core and the application confine alike.
#pragma once

#include "file_descriptor.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace scrivlet::files {

// Why a place was refused, beside the system's own errors: nothing shows it to
// stay inside the root.
enum class Confinement {
    // A link (or "..", or ".." below a missing folder) leads out of the root.
    leadsOutside = 1,
    // A link on the way, or the last one, leads to nothing.
    linkToNothing,
    // Links loop, or more than the kernel's 40 lie on the way.
    tooManyLinks,
};
const std::error_category& confinementCategory();
inline std::error_code make_error_code(Confinement refusal) { return {int(refusal), confinementCategory()}; }

// A file's place: the folder that holds it, held open (O_PATH, usable for the
// *at calls), and its name there.
struct PlaceBeneath {
    FileDescriptor folder{-1};
    std::string name;
    // The folder as reached from the root, for messages.
    std::filesystem::path shownFolder;
    std::filesystem::path shown() const { return shownFolder / name; }
};

// The place of `relative`, a path below the folder `root` (".." taken from the
// folder reached), its links followed as above, the last one too: the place
// is where the file a link leads to lies. With `makeFolders` the missing
// folders are made (0777 less the umask); otherwise a missing one is ENOENT.
// On failure `error` says why (leadsOutside as above, ENOTDIR when a file
// stands where a folder should, EISDIR when `relative` names no file) and the
// place holds nothing.
PlaceBeneath placeBeneath(const std::filesystem::path& root, const std::filesystem::path& relative, bool makeFolders,
                          std::error_code& error);

// The folder `relative` itself, reached as `placeBeneath` reaches a file's
// folder, as a place without a name.
PlaceBeneath folderBeneath(const std::filesystem::path& root, const std::filesystem::path& relative, bool makeFolders,
                           std::error_code& error);

// A place refused for `why`, a Confinement, as the sentence the user reads,
// "“<relative>” <what happened>, so it wasn't <undone>.", where what happened is
// "leads outside the repo (through a symlink)", "goes through a symlink that
// leads nowhere" or "goes through too many symlinks". Without `undone` the
// sentence ends after what happened.
std::string describeRefusal(std::error_code why, std::string_view shownRelative, std::string_view undone = {});

// The folder `folder` made durable after a rename in it; a failure changes nothing.
void flushHeldFolder(const FileDescriptor& folder);

}  // namespace scrivlet::files

template <>
struct std::is_error_code_enum<scrivlet::files::Confinement> : std::true_type {};
