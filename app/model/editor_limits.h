// The largest text the editor takes. Qt lays a line out whole and builds a document's blocks all
// at once on the main thread: 50 rows of a 50 MB line took 14 s, 50 MB of ordinary lines 8 s.
// Within these limits a document opens in well under a second; a larger one opens as a notice
// in place of its text, and the file stays as it is on disk.
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace agendo::ui {

inline constexpr qsizetype largestEditedText = 4'000'000;
inline constexpr qsizetype longestEditedLine = 200'000;

// The figures a notice gives for a text of `size` characters past `limit`: both
// in millions ("12.3 million"), or both in full ("4,000,001") where in millions
// they would read the same. The editor's notice and the preview's share them.
std::pair<QString, QString> sizeAndLimitFigures(qsizetype size, qsizetype limit);

// What the editor shows in place of `text`, or nullopt when it takes the text.
std::optional<QString> tooLargeToEditNotice(const QString& text);

}  // namespace agendo::ui
