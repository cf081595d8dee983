// Where raw HTML in Markdown is markup rather than prose: the tags, their attribute names and
// values, and comments. Only the text of `alt` and `title` values is prose (a reader sees it as a
// picture's description or a tooltip).
#pragma once

#include <scrivlet/range.h>

#include <QList>
#include <QStringView>

namespace agendo::ui {

// The markup of `text`, in order. A tag may run over several lines (an image's long alt text);
// a "<" that opens no complete tag is text.
QList<scrivlet::Range> htmlMarkup(QStringView text);

}  // namespace agendo::ui
