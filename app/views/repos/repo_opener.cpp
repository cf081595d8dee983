/*
 * Holds one opener, shared by reference and empty until assigned.
 */
#include "views/repos/repo_opener.h"

namespace agendo::ui {

RepoOpener& repoOpener()
{
    static RepoOpener opener;
    return opener;
}

}  // namespace agendo::ui
