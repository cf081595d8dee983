// The character ranges a text storage reported as edited since the last text-change pass,
// merged into one range in post-edit offsets, with the sum of their length changes.
#pragma once

#include <scrivlet/range.h>

#include <algorithm>
#include <optional>

namespace agendo::ui {

struct PendingEdit {
    std::optional<scrivlet::Range> range;
    qsizetype delta = 0;

    // `edited` is in offsets after this edit; an earlier range at or after its start moves with it.
    void add(scrivlet::Range edited, qsizetype lengthChange)
    {
        if (!range) {
            range = edited;
        } else {
            qsizetype start = std::min(edited.location, range->location);
            qsizetype oldEnd = range->location >= edited.location ? range->end() + lengthChange : range->end();
            qsizetype end = std::max(oldEnd, edited.end());
            range = scrivlet::Range{start, std::max<qsizetype>(end - start, 0)};
        }
        delta += lengthChange;
    }
};

}  // namespace agendo::ui
