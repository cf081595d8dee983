// Which link lies at a position of a line of Markdown, and whether a link target is an
// external address. Markdown links and images win over autolinks, autolinks over bare URLs.
#pragma once

#include <scrivlet/range.h>

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

#pragma GCC visibility push(default)

namespace scrivlet::LinkFinder {

struct Link {
    QString target;        // the destination, decoded for Markdown links
    Range range;           // the whole link in the searched text
    bool isImage = false;  // "![alt](target)"

    friend bool operator==(const Link&, const Link&) = default;
};

// The link whose range holds `index` (location <= index < end). A bare URL loses trailing
// punctuation and an unbalanced ")"; one starting "www." gets "https://" in front.
std::optional<Link> link(QStringView text, qsizetype index);

// The URL of an http, https, ftp or mailto target (percent-encoded first when it does not
// parse as written); nothing for relative paths, anchors and other schemes.
std::optional<QUrl> externalURL(QStringView target);

}  // namespace scrivlet::LinkFinder

#pragma GCC visibility pop
