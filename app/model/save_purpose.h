// Why a document is saved. A save before it closes (its tab, its window, the
// application) may instead drop its edits at the user's choice, leaving the
// file on disk as it is: a file that can't be saved must never hold a window open.
#pragma once

namespace agendo::ui {

enum class SavePurpose { keepOpen, close };

}  // namespace agendo::ui
