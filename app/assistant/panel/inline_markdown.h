// The inline Markdown of one line of a reply: strong, emphasised and struck
// text, code spans and links, as styled runs of the line's visible text.
// Block syntax (headings, list markers, fences) is not looked at and stays
// as written. Emphasis follows CommonMark's delimiter rules (flanking runs,
// `_` not inside words, the rule of three), strikethrough takes one or two
// tildes on both sides; spans do not reach across lines.
//
// Replies are written by the model, and so by whatever it read: a link
// becomes one only for an http or https address. Any other link stays as
// written, its target visible.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace agendo::ui {

struct InlineRun {
    enum Style : unsigned { strong = 1, emphasis = 2, strikethrough = 4, code = 8 };

    QString text;
    unsigned styles = 0;
    // An http or https address, else empty.
    QString link;

    bool operator==(const InlineRun&) const = default;
};

// Adjacent runs always differ in style or link.
QList<InlineRun> inlineMarkdown(QStringView line);

// The links the panel opens: http and https only.
bool isWebLink(const QUrl& url);

}  // namespace agendo::ui
