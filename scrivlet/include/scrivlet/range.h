// A span of UTF-16 code units in a QString: the toolkit's only position type.
#pragma once

#include <QtGlobal>

#pragma GCC visibility push(default)

namespace scrivlet {

struct Range {
    qsizetype location = 0;
    qsizetype length = 0;

    constexpr qsizetype end() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }

    friend constexpr bool operator==(const Range&, const Range&) = default;
};

}  // namespace scrivlet

#pragma GCC visibility pop
