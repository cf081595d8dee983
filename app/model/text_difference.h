// The smallest single replacement that turns one text into another: what an
// edit that rewrites the whole text records, so undo and the caret touch only
// the part that changed.
#pragma once

#include <scrivlet/range.h>

#include <QString>

namespace agendo::ui {

struct TextDifference {
    // The part of the old text between the common beginning and the common end.
    scrivlet::Range range;
    QString replacement;
};

// Never splits a surrogate pair. Equal texts give an empty range and replacement.
TextDifference textDifference(const QString& before, const QString& after);

}  // namespace agendo::ui
