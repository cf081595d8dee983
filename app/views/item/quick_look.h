// A quick look at one file in a small window of our own: an image scaled to
// fit, a text read-only; other files (PDF among them) go to their default
// application. One window per process, kept for reuse; main thread only.
#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QStackedLayout;

namespace agendo::ui {

class QuickLookWindow : public QWidget {
    Q_OBJECT

public:
    enum class Form { image, text, external };

    // How a file of this name is shown.
    static Form formFor(const QString& path);
    static QuickLookWindow& shared();

    // Shows `path`; the file is read on a worker and appears when it has been.
    void show(const QString& path);
    const QString& path() const { return path_; }

    // The largest image size shown; larger images are scaled down to fit.
    static constexpr QSize imageBounds{900, 700};
    // Texts are shown up to this many bytes.
    static constexpr qint64 textLimit = 1 << 20;

signals:
    // The file's content is on screen (or could not be read: then a message is).
    void loaded();

protected:
    // Escape closes the look, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QuickLookWindow();

    void showImage(const QString& path, const QImage& image, const QString& error);
    void showText(const QString& path, const QString& text, const QString& error);

    QString path_;
    QStackedLayout* stack_;
    QLabel* image_;
    QPlainTextEdit* text_;
};

}  // namespace agendo::ui
