// Why a document is saved. A save before it closes (its tab, its window, the
// application) may instead drop its edits at the user's choice, leaving the
// file on disk as it is: a file that can't be saved must never hold a window open.
// A file deleted from outside is written again only by a save the user asked
// for; the program's own saves leave it gone.
#pragma once

namespace agendo::ui {

enum class SavePurpose {
    // The program's own: the autosave, a tab switch, the session, a field edit.
    automatic,
    // The user's Save command.
    asked,
    close,
};

}  // namespace agendo::ui
