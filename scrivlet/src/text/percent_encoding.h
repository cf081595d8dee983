// Percent encoding of URL parts: UTF-8 bytes of every character outside an allowed set become
// "%XX" escapes, and escapes decode back to text.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace scrivlet::percent {

// ASCII characters a URL part keeps unescaped; no other character is ever allowed.
enum class Allowed {
    Path,      // letters, digits and -._~!$&'()*+,=:@/
    Query,     // the path set and ;?
    Fragment,  // the same as Query
};

bool isAllowed(char16_t c, Allowed set);

// Nothing when the text holds a lone surrogate, which has no UTF-8 form.
std::optional<QString> encoded(QStringView text, Allowed set);
// Nothing when an escape is malformed or the decoded bytes are not valid UTF-8.
std::optional<QString> decoded(QStringView text);

}  // namespace scrivlet::percent
