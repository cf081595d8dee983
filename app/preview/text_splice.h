// The one replaced range that turns one text into another: what an edit sends
// instead of the whole text. Offsets count UTF-16 units, as the page's do.
#pragma once

#include <QString>

namespace agendo::ui {

struct TextSplice {
    qsizetype start = 0;  // [start, end) of the old text is replaced by `insert`
    qsizetype end = 0;
    QString insert;

    // The shortest such range: the texts' common start and end are left out.
    // Never splits a surrogate pair, so both sides stay valid UTF-16.
    static TextSplice between(const QString& before, const QString& after);

    friend bool operator==(const TextSplice&, const TextSplice&) = default;
};

}  // namespace agendo::ui
