/*
 * Chooses names for image files and converts between file locations and the destinations written
 * in Markdown. placement learns about existing files only through its two callbacks, whereas
 * relativePath looks at the disk to resolve symbolic links. markdownPath writes a destination in
 * one of two styles, and decodeMarkdownPath reads both back, whichever style is in use.
 */
#include <scrivlet/image_naming.h>

#include "text/path_text.h"
#include "text/percent_encoding.h"
#include "text/regex_replace.h"
#include "text/unicode_text.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace scrivlet {

QString rawValue(ImagePathStyle style)
{
    return style == ImagePathStyle::AngleBrackets ? u"angleBrackets"_qs : u"urlEncoded"_qs;
}

// The inverse of rawValue(ImagePathStyle): both spell the same strings, so they have to change
// together. The match is exact, and any other text gives nothing.
std::optional<ImagePathStyle> imagePathStyle(QStringView rawValue)
{
    if (rawValue == u"angleBrackets") return ImagePathStyle::AngleBrackets;
    if (rawValue == u"urlEncoded") return ImagePathStyle::UrlEncoded;
    return std::nullopt;
}

const std::vector<ImagePathStyle>& allImagePathStyles()
{
    static const std::vector<ImagePathStyle> styles{ImagePathStyle::AngleBrackets, ImagePathStyle::UrlEncoded};
    return styles;
}

namespace ImageNaming {
namespace {

// Path components with the root "/" as the first one, after resolving symbolic links.
QStringList resolvedComponents(const QUrl& url)
{
    const std::filesystem::path local(QFile::encodeName(url.toLocalFile()).toStdString());
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and normalises the rest, so a
    // file not yet written still gets a usable path.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(local, error);
    // A path that cannot be resolved (no permission to look) is still normalised by its text.
    if (error) resolved = local.lexically_normal();
    QStringList components;
    for (const auto& part : resolved) {
        // A trailing slash can produce an empty last part, which relativePath would count as one
        // more folder to climb out of.
        if (!part.empty()) components << QFile::decodeName(part.string().c_str());
    }
    return components;
}

}  // namespace

const QSet<QString>& supportedExtensions()
{
    static const QSet<QString> extensions{u"png"_qs, u"jpg"_qs,  u"jpeg"_qs, u"gif"_qs, u"webp"_qs, u"svg"_qs,
                                          u"heic"_qs, u"heif"_qs, u"bmp"_qs,  u"tiff"_qs, u"tif"_qs};
    return extensions;
}

bool isImage(const QUrl& url)
{
    // The path leaves out a query or fragment, so neither can end up in the extension.
    const QString urlPath = url.path();
    const QStringView ext = path::extension(urlPath);
    return !ext.isEmpty() && supportedExtensions().contains(text::lowercased(ext));
}

// `identical` is asked only about names already found to exist. If "a.png" is taken by other
// bytes, "a-1.png" is tried: when free it is written, when it holds the same bytes it is reused,
// and otherwise "a-2.png" follows.
Placement placement(const QString& name, const std::function<bool(const QString&)>& exists,
                    const std::function<bool(const QString&)>& identical)
{
    if (!exists(name)) return Placement::write(name);
    const QStringView stem = path::deletingExtension(name);
    const QStringView ext = path::extension(name);
    QString candidate = name;
    for (qint64 n = 1;; ++n) {
        if (identical(candidate)) return Placement::reuse(candidate);
        // Built from the original stem each time, so the numbers do not pile up as "a-1-2".
        candidate = stem.toString() + u'-' + QString::number(n);
        if (!ext.isEmpty()) candidate += u'.' + ext.toString();
        if (!exists(candidate)) return Placement::write(candidate);
    }
}

// Zero-padded fields in falling order make names from one time zone sort by time. The resolution
// is one second, so two calls within a second and with the same extension give the same name.
QString pastedName(const QDateTime& date, QStringView ext, const QTimeZone& timeZone)
{
    const QDateTime local = date.toTimeZone(timeZone);
    const QDate day = local.date();
    const QTime time = local.time();
    return QString::asprintf("image-%04d%02d%02d-%02d%02d%02d.", day.year(), day.month(), day.day(), time.hour(),
                             time.minute(), time.second())
        + ext.toString();
}

// From /notes/a to /notes/img/x.png the components "/" and "notes" are shared, "a" becomes "..",
// and the result is "../img/x.png". `fromFolder` has to be the folder itself, as each of its
// unshared components adds a step up.
QString relativePath(const QUrl& fromFolder, const QUrl& toFile)
{
    const QStringList from = resolvedComponents(fromFolder);
    const QStringList to = resolvedComponents(toFile);
    qsizetype shared = 0;
    while (shared < from.size() && shared < to.size() && from[shared] == to[shared]) ++shared;
    QStringList parts;
    for (qsizetype i = shared; i < from.size(); ++i) parts << u".."_qs;
    for (qsizetype i = shared; i < to.size(); ++i) parts << to[i];
    return parts.join(u'/');
}

QString sanitize(QStringView name, bool normalize)
{
    QString out = name.toString();
    // With no slash left, the name stays a single path component.
    out.replace(u'/', u'-').replace(u':', u'-');
    if (!normalize) return out;
    static const Regex whiteSpaceRun(u"\\s+");
    // "My  Cat.PNG" becomes "my-cat.png": a whole run of white space gives one hyphen.
    return replacingMatches(whiteSpaceRun, text::lowercased(out), [](const RegexMatch&) { return u"-"_qs; });
}

QString markdownPath(QStringView path, ImagePathStyle style)
{
    // Only blanks and parentheses call for a special form. "a b(1).png" becomes "<a b(1).png>" or
    // "a%20b%281%29.png".
    if (!path.contains(u' ') && !path.contains(u'(') && !path.contains(u')')) return path.toString();
    if (style == ImagePathStyle::AngleBrackets) return u'<' + path.toString() + u'>';
    // The path set keeps parentheses, which would end the destination: escape them too.
    std::optional<QString> encoded = percent::encoded(path, percent::Allowed::Path);
    if (!encoded) return path.toString();
    return encoded->replace(u'(', u"%28"_qs).replace(u')', u"%29"_qs);
}

QString decodeMarkdownPath(QStringView destination)
{
    QStringView dest = text::trimmed(destination);
    if (dest.startsWith(u'<')) {
        // Without a closing ">" the text is read as a plain destination, "<" included.
        const qsizetype close = dest.indexOf(u'>');
        if (close >= 0) {
            const QStringView inside = dest.sliced(1, close - 1);
            return percent::decoded(inside).value_or(inside.toString());
        }
    }
    // The title is cut off before decoding, so an encoded blank and quote inside the path are not
    // taken for the start of one.
    const qsizetype title = dest.indexOf(u" \"");
    if (title >= 0) dest = dest.first(title);
    return percent::decoded(dest).value_or(dest.toString());
}

}  // namespace ImageNaming
}  // namespace scrivlet
