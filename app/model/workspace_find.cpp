/*
 * Stores two find bar flags and signals only real changes.
 */
#include "model/workspace.h"

namespace agendo::ui {

void Workspace::setShowFindBar(bool shown)
{
    if (showFindBar_ == shown) return;
    showFindBar_ = shown;
    emit showFindBarChanged();
}

void Workspace::setFindShowsReplace(bool shows)
{
    if (findShowsReplace_ == shows) return;
    // Stored before the signal, so a directly connected slot setting it again stops above.
    findShowsReplace_ = shows;
    emit findShowsReplaceChanged();
}

}  // namespace agendo::ui
