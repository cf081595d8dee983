// Image references under a position: width, removal, download; insertion at the caret for the
// document's own links.
#include "editor/editor_media.h"

#include "bridge/main_thread.h"
#include "editor/image_placement.h"
#include "editor/markdown_text_view.h"
#include "net/capped_fetch.h"

#include <scrivlet/image_naming.h>
#include <scrivlet/image_references.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QThreadPool>

namespace agendo::ui {
namespace {

using scrivlet::Range;

// "<img src=… alt=… width=…>" with a width, else the Markdown image again.
QString resizedReference(const QString& path, const QString& alt, const QString& digits)
{
    // No digits means no width, which Markdown has no place for, so the plain image form is
    // enough. Both values are filled in by one call: a "%2" inside the alt text is then not taken
    // for a placeholder.
    if (digits.isEmpty()) {
        return QStringLiteral("![%1](%2)")
            .arg(alt, scrivlet::ImageNaming::markdownPath(path, scrivlet::ImagePathStyle::AngleBrackets));
    }
    QString tag = QStringLiteral("<img src=\"%1\"").arg(path);
    // Quotes in the alt text would end the attribute early, so they become entities. Each piece is
    // filled in before it is joined, which keeps a percent sign in the path or alt text from being
    // read as a placeholder.
    if (!alt.isEmpty()) tag += QStringLiteral(" alt=\"%1\"").arg(QString(alt).replace(u'"', QStringLiteral("&quot;")));
    return tag + QStringLiteral(" width=\"%1\">").arg(digits);
}

QString currentWidth(const QString& tag)
{
    // Matches only whole numbers in double quotes. A width of "50%" gives an empty string, and the
    // prompt then offers 300.
    static const QRegularExpression width(QStringLiteral("width=\"(\\d+)\""));
    const QRegularExpressionMatch match = width.match(tag);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// Returns as soon as the prompt is open; the edit happens in the handler below, which runs only
// when the prompt is accepted. It therefore holds copies of the path, the alt text and the
// reference as written, since the text may have changed by then.
void EditorMedia::setImageWidth(qsizetype index)
{
    const std::optional<EditorController::ImageRef> ref = editor_.imageReference(index);
    if (!ref) return;
    const QString written = editor_.text().mid(ref->range.location, ref->range.length);
    const QString width = ref->isTag ? currentWidth(written) : QString();
    auto* prompt = new QInputDialog(editor_.textView().window());
    prompt->setWindowTitle(QStringLiteral("Set Image Width"));
    prompt->setLabelText(QStringLiteral("Width in pixels (leave empty to remove):"));
    prompt->setTextValue(width.isEmpty() ? QStringLiteral("300") : width);
    prompt->setOkButtonText(QStringLiteral("OK"));
    prompt->setCancelButtonText(QStringLiteral("Cancel"));
    prompt->setAccessibleName(QStringLiteral("Set Image Width"));
    prompt->setWindowModality(Qt::WindowModal);
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    // The prompt blocks typing, not a reload nor edits made for the user: the range follows
    // them, and a reference changed meanwhile is left alone.
    connect(prompt, &QInputDialog::textValueSelected, this,
            [this, at = editor_.track(ref->range), written, path = ref->path, alt = ref->alt](const QString& answer) {
                const std::optional<Range> range = editor_.trackedRange(at);
                if (!range || editor_.text().mid(range->location, range->length) != written) {
                    editor_.beep();
                    editor_.status().show(QStringLiteral("The image reference changed while the prompt was open; its width "
                                                 "was not set."),
                                  10);
                    return;
                }
                // Only digits are kept, so "300 px" gives 300. An answer without digits counts as
                // empty and turns the reference back into a Markdown image.
                QString digits;
                for (QChar c : answer) {
                    if (c.isDigit()) digits += c;
                }
                const QString replacement = resizedReference(path, alt, digits);
                editor_.apply({*range, replacement, {range->location + replacement.size(), 0}}, QStringLiteral("Set Image Width"));
            });
    prompt->open();
}

void EditorMedia::removeImage(qsizetype index)
{
    const std::optional<EditorController::ImageRef> ref = editor_.imageReference(index);
    if (!ref) return;
    // The index serves only to find the path; the scanner is given that path and the whole text,
    // not the position.
    editor_.replaceText(scrivlet::ImageReferenceScanner::removingReferences(ref->path, editor_.text()), QStringLiteral("Remove Image"));
}

// Fetches on the main thread's event loop, prepares and stores the file on a pool thread, then
// returns to the main thread to edit the text. The checks come before beginBusy(), so an early
// return leaves no busy state behind; from there on, failure and success both go through
// finishDownload(), which ends it.
void EditorMedia::downloadImage(qsizetype index)
{
    const std::optional<EditorController::ImageRef> ref = editor_.imageReference(index);
    if (!ref || !ref->isRemote) return;
    const QUrl url(ref->path);
    if (!url.isValid()) return;
    const std::optional<ImageDestination> destination = imageDestinationOrReport();
    if (!destination) return;
    // Read once and carried along, so the size limit of the fetch and the later conversion agree
    // even if the preference changes during the download.
    const bool convert = convertsImagesToPNG();
    editor_.status().beginBusy();
    if (!network_) network_ = new QNetworkAccessManager(this);
    // Tracks the destination alone, not the whole reference: the alt text, and the other
    // attributes of a tag, stay as they are when the local path replaces the address.
    const EditorController::TrackedRange at = editor_.track(ref->pathRange);
    fetchCapped(*network_, url, {maxImageInput(convert), downloadTimeout}, this,
                [this, at, raw = ref->raw, url, destination = *destination, convert](FetchResult fetched) {
                    if (fetched.outcome == FetchResult::Outcome::TooLarge)
                        return finishDownload(at, raw, {}, scrivlet::ImageIngestError::tooLarge().message());
                    if (fetched.outcome == FetchResult::Outcome::Failed)
                        return finishDownload(at, raw, {},
                                              QStringLiteral("Couldn't download the image: ") + fetched.errorString);
                    // The worker uses only copies of its values. The guarded pointer is merely
                    // passed on to the main thread, because this object may be destroyed while the
                    // image is being prepared.
                    QThreadPool::globalInstance()->start([self = QPointer(this), at, raw, url, destination, convert,
                                                          data = std::move(fetched.data)] {
                        // The last part of the address names the file: "cat.png" is kept, while an
                        // address ending in a slash, or in a name that is not an image's, gives
                        // "downloaded-image".
                        QString name = url.fileName();
                        if (name.isEmpty() || !scrivlet::ImageNaming::isImage(QUrl::fromLocalFile(name)))
                            name = QStringLiteral("downloaded-image");
                        QString reference, error;
                        // An exception must not leave the pool thread's function, as that would
                        // end the program. Both kinds become text for finishDownload(); an ingest
                        // error keeps its own message, others get the download prefix.
                        try {
                            reference = storeImage(destination, scrivlet::ImageIngest::prepare(data, name, convert));
                        } catch (const scrivlet::ImageIngestError& failure) {
                            error = failure.message();
                        } catch (const std::exception& failure) {
                            error = QStringLiteral("Couldn't download the image: ") + errorDescription(failure);
                        }
                        postToMainThread(self, [at, raw, reference, error](EditorMedia& media) {
                            media.finishDownload(at, raw, reference, error);
                        });
                    });
                });
}

void EditorMedia::finishDownload(const EditorController::TrackedRange& at, const QString& raw, const QString& reference,
                                      const QString& error)
{
    // Comes before every return below, so the busy state ends even when the download failed or its
    // reference is gone.
    editor_.status().endBusy();
    if (!error.isEmpty()) return imageFailed(error);
    // Where the destination went meanwhile; after a reload, or when another text sits there
    // now, the same destination elsewhere; else the text is left as it is (the file stays).
    std::optional<Range> target;
    if (const std::optional<Range> moved = editor_.trackedRange(at)) {
        // The tracked range alone is not enough, since its text may have been edited. The
        // destination there must still read exactly as it did when the download began.
        const std::optional<EditorController::ImageRef> there = editor_.imageReference(moved->location);
        if (there && there->raw == raw) target = there->pathRange;
    }
    if (!target) {
        const QString current = editor_.text();
        // The first destination with the same text wins, so an address used twice is replaced in
        // one place only.
        for (const scrivlet::ImageReferenceScanner::Match& match : scrivlet::ImageReferenceScanner::matches(current)) {
            if (current.mid(match.destinationRange.location, match.destinationRange.length) == raw) {
                target = match.destinationRange;
                break;
            }
        }
    }
    if (!target) return;
    // Only the destination is wanted from a Markdown reference: in "![a](img/x.png)" the marker is
    // at 3, the text from 5 is "img/x.png)", and dropping the last character leaves "img/x.png". A
    // reference without the marker is used whole.
    const qsizetype opening = reference.indexOf(QStringLiteral("]("));
    const QString destination = opening < 0 ? reference : reference.mid(opening + 2).chopped(1);
    editor_.apply({*target, destination, {target->location, destination.size()}}, QStringLiteral("Download Image"));
    imagesInserted();
}

void EditorMedia::insertAtCaret(const QString& inserted)
{
    // apply() would refuse the edit as well, but returning here also skips clearing the cache and
    // highlighting again for a text that did not change.
    if (editor_.textView().isReadOnly()) return editor_.beep();
    const Range selection = editor_.selectionRange();
    editor_.apply({selection, inserted, {selection.location + inserted.size(), 0}}, QStringLiteral("Insert Link"));
    // Answers cached before the insertion are dropped first, so a lookup made while highlighting
    // starts afresh.
    imageExistsCache_.clear();
    editor_.rehighlight();
}

}  // namespace agendo::ui
