// Taking one image into the repo, the same way for every source (paste, drop, picker, pasted
// HTML, download): load within the size limit, let the toolkit check and re-encode it, store it
// where the document keeps its images, and return the Markdown reference to insert. Runs on a
// background thread: it reads and writes the disk and asks the core. Failures are reported as
// the lines the status bar shows.
#pragma once

#include "editor/image_input.h"
#include "model/document.h"

#include <scrivlet/image_ingest.h>

#include <QDateTime>
#include <QString>

#include <exception>

namespace agendo::ui {

// The largest input accepted: 100 MiB when converting to PNG, else 20 MiB.
qsizetype maxImageInput(bool convertToPNG);

// Images that came without a name of their own get the time: "pasted-image.png" is stored as
// "pasted-yyyyMMdd-HHmmss.png", "downloaded-image.…" as "image-yyyyMMdd-HHmmss.<ext>".
QString storedImageName(const scrivlet::PreparedImage& image, const QDateTime& now);

// Writes the image and returns "![alt](link)". A spec's image becomes an attachment of the spec
// (empty alt); an item's goes into its images folder under a free name, never replacing a file
// another store wrote meanwhile. Throws the core's AgendoError or std::filesystem's error.
QString storeImage(const ImageDestination& destination, const scrivlet::PreparedImage& image,
                   const QDateTime& now = QDateTime::currentDateTime());

// load, prepare and store.
QString placeImage(const ImageInput& input, const ImageDestination& destination, bool convertToPNG);

// What went wrong, in the words of whoever failed: the toolkit's and the core's messages as
// they are, the system's reason for file errors.
QString errorDescription(const std::exception& error);

// The toolkit's own message for its errors, prefixed by "name: " only when `prefixed`; any
// other error always with the name.
QString imageFailure(const std::exception& error, const QString& name, bool prefixed);

}  // namespace agendo::ui
