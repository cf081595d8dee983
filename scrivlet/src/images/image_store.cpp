/*
 * Writes prepared images into a folder below a note's directory without storing the same bytes
 * twice. store resolves the folder name, creates the folder, and then follows one of two naming
 * schemes: a hash name, where an existing file settles the matter, or a readable name, where file
 * contents are compared. It returns the path of the file, whether new or already there.
 */
#include <scrivlet/image_store.h>

#include <scrivlet/atomic_file.h>
#include <scrivlet/image_naming.h>

#include "regular_file.h"
#include "text/file_name_order.h"
#include "text/unicode_text.h"

#include <QFile>

#include <string>
#include <system_error>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;

fs::path pathOf(const QString& name) { return fs::path(name.toStdString()); }

bool holdsBytes(const fs::path& path, const QByteArray& data)
{
    std::error_code error;
    // symlink_status does not follow links, so a link is refused even when its target holds the
    // same bytes.
    if (!fs::is_regular_file(fs::symlink_status(path, error)) || error) return false;
    std::string bytes;
    // Bounded by the size wanted: a longer file, or a pipe swapped in meanwhile, is refused at once.
    if (files::readRegularFile(path, bytes, std::size_t(data.size()))) return false;
    return QByteArrayView(bytes) == QByteArrayView(data);
}

// A link counts as taken even when its target is gone, so its name is not given to a new file.
bool isTaken(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

namespace ImageFolder {

// Empty pieces are dropped, so "a//b/" becomes "a/b". Refusing "..", a leading "/" and "~" keeps
// the name relative and free of steps upwards.
std::optional<QString> validated(QStringView name)
{
    const QStringView trimmed = text::trimmedWithNewlines(name);
    if (trimmed.isEmpty() || trimmed.startsWith(u'/') || trimmed.startsWith(u'~') || trimmed.contains(u'\\')) {
        return std::nullopt;
    }
    // Goes by code points, so that a character made of a surrogate pair is judged as a whole.
    for (char32_t c : trimmed.toUcs4()) {
        const auto category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format) return std::nullopt;
    }
    QStringList pieces;
    for (QStringView piece : trimmed.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == u"." || piece == u".." || text::trimmed(piece).isEmpty()) return std::nullopt;
        pieces << piece.toString();
    }
    return pieces.join(u'/');
}

QString resolve(QStringView name) { return validated(name).value_or(defaultName.toString()); }

}  // namespace ImageFolder

namespace ImageStore {

std::optional<fs::path> identicalFile(const QByteArray& data, const fs::path& folder)
{
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    if (error) return std::nullopt;
    // Directory order is unspecified; sorting makes the first match the same each time.
    sortByFileName(entries);
    for (const fs::path& entry : entries) {
        if (holdsBytes(entry, data)) return entry;
    }
    return std::nullopt;
}

fs::path store(const PreparedImage& image, const fs::path& noteDirectory, QStringView folder, Naming naming)
{
    const fs::path target = noteDirectory / pathOf(ImageFolder::resolve(folder));
    // Has to come before identicalFile, which cannot list a folder that does not exist. This
    // overload throws on failure.
    fs::create_directories(target);

    if (naming.kind == Naming::Kind::Hash) {
        const QString name = ImageIngest::hashName(image);
        // The extension comes with the image, so one that is empty, longer than 16 characters or
        // not lowercase letters and digits is refused here.
        if (!ImageIngest::isHashName(name)) throw ImageIngestError::invalid();
        const fs::path file = target / pathOf(name);
        // Equal names mean equal bytes: nothing to read or write.
        if (!isTaken(file)) writeFileAtomically(file, image.data);
        return file;
    }

    // Finds the bytes under any name in the folder, so a wanted name that is still free does not
    // lead to a second copy.
    if (auto same = identicalFile(image.data, target)) return *same;
    const QString wanted = ImageNaming::sanitize(image.filename, naming.normalize);
    const ImageNaming::Placement placement = ImageNaming::placement(
        wanted, [&](const QString& name) { return isTaken(target / pathOf(name)); },
        [&](const QString& name) { return holdsBytes(target / pathOf(name), image.data); });
    const fs::path file = target / pathOf(placement.name);
    if (placement.kind == ImageNaming::Placement::Kind::Write) writeFileAtomically(file, image.data);
    return file;
}

}  // namespace ImageStore

}  // namespace scrivlet
