#include <scrivlet/image_sources.h>

#include "text/percent_encoding.h"
#include "text/unicode_text.h"

#include <QStringList>

#include <system_error>

namespace scrivlet::PreviewImagePath {
namespace {

namespace fs = std::filesystem;

bool startsWithScheme(QStringView s)
{
    // "^[A-Za-z][A-Za-z0-9+.-]*:"; a Windows drive ("C:") counts too.
    auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    if (s.isEmpty() || !isLetter(s[0])) return false;
    for (qsizetype i = 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u':') return true;
        if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'.' && c != u'-') return false;
    }
    return false;
}

// Whether `candidate` lies strictly below `root` (both canonical): a sibling whose name starts
// with the root's name is not below it, nor is the root itself.
bool isBelow(const fs::path& candidate, const fs::path& root)
{
    auto c = candidate.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++c) {
        if (r->empty()) continue;  // the empty last element of a root with a trailing "/"
        if (c == candidate.end() || *c != *r) return false;
    }
    while (c != candidate.end() && c->empty()) ++c;
    return c != candidate.end();
}

}  // namespace

std::optional<fs::path> resolve(QStringView path, const fs::path& notesFolder)
{
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(QChar(0))) return std::nullopt;
    std::error_code error;
    // Real paths: symbolic links are followed first, then "..", as the kernel does when the
    // file is opened.
    const fs::path root = fs::weakly_canonical(notesFolder, error);
    if (error) return std::nullopt;
    const fs::path candidate = fs::weakly_canonical(root / fs::path(path.toString().toStdString()), error);
    if (error || !isBelow(candidate, root)) return std::nullopt;
    return candidate;
}

std::optional<QString> relativeToNotes(QStringView reference, QStringView noteFolder)
{
    QStringView s = text::trimmed(reference);
    if (s.size() >= 2 && s.startsWith(u'<') && s.endsWith(u'>')) s = s.sliced(1, s.size() - 2);
    if (s.isEmpty() || s.startsWith(u'/') || s.startsWith(u'\\')) return std::nullopt;
    if (s.contains(u'?') || s.contains(u'#') || startsWithScheme(s)) return std::nullopt;
    const auto decoded = percent::decoded(s);
    if (!decoded || decoded->contains(QChar(0))) return std::nullopt;

    QStringList stack = noteFolder.toString().split(u'/', Qt::SkipEmptyParts);
    for (QStringView piece : QStringView(*decoded).split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u".") continue;
        if (piece == u"..") {
            if (stack.isEmpty()) return std::nullopt;
            stack.removeLast();
        } else {
            stack.append(piece.toString());
        }
    }
    if (stack.isEmpty()) return std::nullopt;
    return stack.join(u'/');
}

QString encoded(QStringView path)
{
    QStringList pieces;
    for (QStringView piece : path.split(u'/', Qt::SkipEmptyParts)) {
        // The path set without "/", "?", "#", "%" and ";": a piece is one segment.
        pieces.append(percent::encoded(piece, percent::Allowed::Path).value_or(piece.toString()));
    }
    return pieces.join(u'/');
}

}  // namespace scrivlet::PreviewImagePath
