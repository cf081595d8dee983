/*
 * Opens a picture and attaches the reader only if that succeeded.
 */
#include "model/image_file.h"

#include "model/disk_file.h"

namespace agendo::ui {

// openFailure_ must be declared before file_, whose initializer writes the message into it.
ImageFile::ImageFile(const QString& path)
    : file_(openRegularFile(QFile::encodeName(path).toStdString(), &openFailure_))
{
    if (!file_) return;
    reader_.setDevice(file_.get());
    reader_.setDecideFormatFromContent(true);
    reader_.setAutoTransform(true);
}

}  // namespace agendo::ui
