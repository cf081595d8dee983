// Images and pasted content in the editor: paste and drop (files, images, HTML with images or
// lists, links over a selection, delimited text), image ingest in the background, the image
// width, removal and download of a reference, and the cache of which written image paths exist
// that the highlighter asks. It works over the controller's public edit API.
#pragma once

#include "editor/editor_controller.h"
#include "editor/image_input.h"
#include "model/timer_clock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QMimeData;
class QNetworkAccessManager;

namespace agendo::ui {

class EditorMedia : public QObject {
    Q_OBJECT
public:
    explicit EditorMedia(EditorController& editor);
    ~EditorMedia() override;

    // What the images need of the document shown; set by its owner. Unset, images can't be stored.
    struct Hooks {
        // Throws AgendoError with the message to show when the document has no place for images.
        std::function<ImageDestination()> imageDestination;
        // After image files were stored for the document.
        std::function<void()> imagesChanged;
        // Files that are no images, pasted: attached to the document with links at the caret.
        std::function<void(const QStringList& files)> attachFiles;
    };
    Hooks hooks;

    // The clipboard's files, images, HTML with images or lists, links over a selection and
    // delimited text, in that order; false leaves the paste to plain text.
    bool handlePaste(const QMimeData& source);
    // Files, images and image data dropped at the caret; false leaves the drop to plain text.
    bool handleDrop(const QMimeData& source);
    void insertImageFiles(const QStringList& files);
    // Stores the images in the background and inserts their references at the selection then.
    void ingestImages(std::vector<ImageInput> inputs);
    bool convertsImagesToPNG() const;
    // For the highlighter: whether the image a written path names exists. Cached; a missing file
    // is asked again after imageRecheckDelay.
    static constexpr std::chrono::milliseconds imageRecheckDelay{3000};
    bool imageExists(const QString& written);
    // Asks for a width in a window-modal prompt; a number makes the reference an img tag with
    // that width, an empty answer makes it Markdown again.
    void setImageWidth(qsizetype index);
    // Removes every reference to the image under `index`; the file stays.
    void removeImage(qsizetype index);
    // Downloads the remote image under `index` into the repo and points the reference at it.
    void downloadImage(qsizetype index);
    static constexpr std::chrono::milliseconds downloadTimeout{30000};
    // Replaces the selection as one undo step "Insert Link", the caret after it.
    void insertAtCaret(const QString& inserted);

private:
    void finishIngest(const QStringList& blocks, const QStringList& errors);
    void pasteHTMLWithImages(const QString& html);
    void finishHTMLPaste(const QString& markdown, QStringList errors);
    // Asks in a window-modal box whether to paste `table` or `plain`; the answer goes where the
    // selection then is.
    void askConvert(const QString& kind, const QString& table, const QString& plain);
    void imagesInserted();
    void imageFailed(const QString& message);
    // Where the document keeps images; none, with the reason on the status bar, when nowhere.
    std::optional<ImageDestination> imageDestinationOrReport();
    void pasteQuestionAnswered(const EditorController::TrackedRange& at, const QString& inserted,
                               const QString& actionName, bool asBlock);
    void finishDownload(const EditorController::TrackedRange& at, const QString& raw, const QString& reference,
                        const QString& error);

    EditorController& editor_;
    // Decoded path → whether the file exists; a missing one is forgotten after imageRecheckDelay.
    std::map<QString, bool> imageExistsCache_;
    std::map<QString, std::unique_ptr<ClockTimer>> missingImageExpiry_;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace agendo::ui
