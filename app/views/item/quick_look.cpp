/*
 * Previews a file in one shared window, or hands it to its default application when the window has
 * no form for it. show() records the path and reads the file on a pool thread; the result is
 * posted back to the main thread, where the widgets are filled and the window appears. Loads can
 * finish in any order, so each result is checked against the last path asked for.
 */
#include "views/item/quick_look.h"

#include "agendo_core_wrappers.h"
#include "kit/desktop_hooks.h"
#include "model/disk_file.h"
#include "model/image_file.h"

#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QThreadPool>

namespace agendo::ui {

QuickLookWindow::Form QuickLookWindow::formFor(const QString& path)
{
    switch (attachmentKind(QFileInfo(path).fileName())) {
    case AttachmentKind::image: return Form::image;
    case AttachmentKind::markdown:
    case AttachmentKind::text:
    case AttachmentKind::log: return Form::text;
    default: return Form::external;
    }
}

QuickLookWindow& QuickLookWindow::shared()
{
    // Lives for the rest of the process, like the application's other windows.
    static QPointer<QuickLookWindow> window;
    // The QPointer is empty at first and again if the window gets deleted, so a new one is made in
    // both cases.
    if (!window) window = new QuickLookWindow();
    return *window;
}

QuickLookWindow::QuickLookWindow()
    : QWidget(nullptr, Qt::Tool), stack_(new QStackedLayout(this)), image_(new QLabel(this)), text_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("quickLook"));
    setAccessibleName(QStringLiteral("Quick Look"));
    // An open preview doesn't keep the application running once its other windows are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    image_->setAlignment(Qt::AlignCenter);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    stack_->addWidget(image_);
    stack_->addWidget(text_);
    resize(640, 480);
}

void QuickLookWindow::show(const QString& path)
{
    // Set for external files too, so a load still under way for an earlier file is dropped when it
    // arrives.
    path_ = path;
    const Form form = formFor(path);
    if (form == Form::external) {
        if (!desktopHooks().openWithDefaultApplication(path)) desktopHooks().beep();
        return;
    }
    setWindowTitle(QFileInfo(path).fileName());
    QPointer<QuickLookWindow> self(this);
    QThreadPool::globalInstance()->start([self, path, form] {
        if (form == Form::image) {
            ImageFile file(path);
            QString error = file.openFailure();
            QImage image;
            if (file.isOpen()) {
                QImageReader& reader = file.reader();
                const QSize size = reader.size();
                // Asks the reader for a smaller image before it is read, keeping the proportions.
                // Smaller images are never enlarged, and when the size can't be told beforehand
                // the image is read as it is.
                if (size.isValid() && (size.width() > imageBounds.width() || size.height() > imageBounds.height()))
                    reader.setScaledSize(size.scaled(imageBounds, Qt::KeepAspectRatio));
                image = reader.read();
                if (image.isNull()) error = reader.errorString();
            }
            // Widgets may be touched only on the main thread, where qApp lives. The window is
            // tested there too, since it can be destroyed while the file is being read.
            QMetaObject::invokeMethod(qApp, [self, path, image, error] {
                if (self) self->showImage(path, image, error);
            });
            return;
        }
        QString text;
        QString error;
        // A file that can't be opened leaves the text empty and the reason in `error`. Of a longer
        // file, only the first `textLimit` bytes are read.
        if (const std::unique_ptr<QFile> file = openRegularFile(QFile::encodeName(path).toStdString(), &error))
            text = QString::fromUtf8(file->read(textLimit));
        QMetaObject::invokeMethod(qApp, [self, path, text, error] {
            if (self) self->showText(path, text, error);
        });
    });
}

void QuickLookWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickLookWindow::showImage(const QString& path, const QImage& image, const QString& error)
{
    if (path != path_) return;  // another file was asked for meanwhile
    if (image.isNull()) {
        // Both strings go in with one arg() call, so a "%2" in the file name isn't taken for a
        // placeholder.
        image_->setText(QStringLiteral("Can't show “%1”: %2").arg(QFileInfo(path).fileName(), error));
    } else {
        image_->setPixmap(QPixmap::fromImage(image));
        // Each side has its own minimum: a 64 by 300 image gives a window of 200 by 300.
        resize(image.size().expandedTo(QSize(200, 150)));
    }
    stack_->setCurrentWidget(image_);
    // Qualified because show(path) hides the base class's show().
    QWidget::show();
    raise();
    activateWindow();
    emit loaded();
}

void QuickLookWindow::showText(const QString& path, const QString& text, const QString& error)
{
    if (path != path_) return;
    // An empty file has no error and shows as a blank page; a failure shows its message in place
    // of the text.
    text_->setPlainText(error.isEmpty() ? text : QStringLiteral("Can't show “%1”: %2").arg(QFileInfo(path).fileName(), error));
    stack_->setCurrentWidget(text_);
    QWidget::show();
    raise();
    activateWindow();
    emit loaded();
}

}  // namespace agendo::ui
