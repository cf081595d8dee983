/*
 * Settles whether a folder known under one path keeps it, moves or is refused when another path
 * turns up, and compares device and inode numbers.
 */
#include "watcher/watch_tree.h"

#include <sys/stat.h>

namespace agendo::watch {

TwoPaths two_paths(std::string_view known, std::string_view path, bool known_still_reaches_it)
{
    if (known == path) return TwoPaths::Same;
    if (lies_below(path, known)) return TwoPaths::Refuse;
    return known_still_reaches_it ? TwoPaths::Refuse : TwoPaths::MoveHere;
}

bool same_folder(const std::string& known, const std::string& path)
{
    struct stat was, is;
    // False too when either path can't be examined.
    return ::lstat(known.c_str(), &was) == 0 && ::lstat(path.c_str(), &is) == 0 && was.st_dev == is.st_dev &&
           was.st_ino == is.st_ino;
}

}  // namespace agendo::watch
