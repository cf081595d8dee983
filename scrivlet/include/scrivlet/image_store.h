// The toolkit's own way of putting a PreparedImage on disk beside a note: into an image folder
// below the note's folder ("assets" unless another valid name is configured), under the
// image's own file name or a name derived from its content, never writing a second copy of
// bytes the folder already holds.
//
// Every call works on the folder as it finds it; stores into one folder are not coordinated,
// so callers that store concurrently into one folder serialise those stores.
#pragma once

#include <scrivlet/image_ingest.h>

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <filesystem>
#include <optional>

#pragma GCC visibility push(default)

namespace scrivlet {

namespace ImageFolder {

inline constexpr QStringView defaultName = u"assets";

// The cleaned relative folder path ("images/2024" for " images/2024// "), or nothing for an
// empty, absolute ("/", "~"), backslashed, "."/".." or control-character name.
std::optional<QString> validated(QStringView name);
// validated(name), or "assets".
QString resolve(QStringView name);

}  // namespace ImageFolder

namespace ImageStore {

struct Naming {
    enum class Kind {
        Original,  // the image's filename made safe, "-1", "-2", … added when taken by other bytes
        Hash,      // ImageIngest::hashName: SHA-256 digits, ".", the extension
    };
    Kind kind = Kind::Original;
    bool normalize = false;  // Original only: lowercase, white space runs as "-"

    static Naming original(bool normalize) { return {Kind::Original, normalize}; }
    static Naming hash() { return {Kind::Hash, false}; }
};

// The path of the file that now holds the image: written, or an existing file with the same
// bytes. Throws std::filesystem::filesystem_error when the folder cannot be made or the file
// cannot be written (nothing partial is left), and ImageIngestError::invalid() for hash naming
// of an image whose extension is not 1 to 16 lowercase ASCII letters or digits.
std::filesystem::path store(const PreparedImage& image, const std::filesystem::path& noteDirectory,
                            QStringView folder, Naming naming);

// The first regular file directly in the folder (by name) whose bytes equal `data`; only files
// of the same size are read. Nothing when the folder cannot be listed or holds no such file.
std::optional<std::filesystem::path> identicalFile(const QByteArray& data, const std::filesystem::path& folder);

}  // namespace ImageStore

}  // namespace scrivlet

#pragma GCC visibility pop
