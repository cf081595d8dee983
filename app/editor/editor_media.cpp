// Paste and drop: files, images, HTML with images or lists, links over a selection and delimited
// text; image ingest in the background; image existence for the highlighter.
#include "editor/editor_media.h"

#include "bridge/agendo_error.h"
#include "bridge/main_thread.h"
#include "editor/image_placement.h"
#include "editor/markdown_text_view.h"
#include "editor/table_assist.h"
#include "model/app_settings.h"

#include <scrivlet/html_markdown.h>
#include <scrivlet/html_table_parser.h>
#include <scrivlet/image_naming.h>
#include <scrivlet/markdown_editing.h>
#include <scrivlet/markdown_table.h>

#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QThreadPool>

#include <algorithm>

namespace agendo::ui {
namespace {

using scrivlet::Range;

// Turns pasted and dropped content into Markdown edits and tells the highlighter which image files
// exist. Content is sorted on the UI thread; storing images goes to the thread pool, whose results
// are posted back to a finishing method that makes the edit. Workers get copies of what they need
// and touch neither the editor nor the settings. The selection is read when the result arrives,
// because the user may have moved on by then. Both background paths pair beginBusy with an endBusy
// in their finishing method. Inserted images also clear the existence cache.
constexpr double imageMessageSeconds = 8;

// Reported for an image in pasted HTML whose source is neither a data URL, a local file nor an
// http address.
const QString missingHTMLImageData =
    QStringLiteral("An image couldn't be pasted: the app it came from didn't include its data.");

// Expects trimmed text, as the pattern is anchored at both ends and allows no white space. The
// pattern needs at least one slash after the colon, so a plain mailto address is caught by the
// second test.
bool isPastedLink(const QString& trimmed)
{
    static const QRegularExpression address(QStringLiteral("^(https?|mailto|ftp)://?\\S+$"));
    return address.match(trimmed).hasMatch() || trimmed.startsWith(u"mailto:");
}

}  // namespace

EditorMedia::EditorMedia(EditorController& editor) : editor_(editor) {}

EditorMedia::~EditorMedia() = default;

bool EditorMedia::convertsImagesToPNG() const
{
    // Without settings, images are converted.
    return editor_.settings() ? editor_.settings()->convertImagesToPNG() : true;
}

// The clipboard can hold the same content in several forms, and the first step that matches wins.
// True means the paste was taken over, although the text may only arrive later, after background
// work or an answered question.
bool EditorMedia::handlePaste(const QMimeData& source)
{
    if (editor_.textView().isReadOnly()) return false;
    // 1. Files: when some are no images, those become attachments and the images are ingested.
    const QList<QUrl> files = localFileUrls(source);
    // When all files are images this step is passed over, and the image step below reads them.
    if (!files.isEmpty() && !std::all_of(files.begin(), files.end(), scrivlet::ImageNaming::isImage)) {
        QStringList images, others;
        for (const QUrl& url : files) (scrivlet::ImageNaming::isImage(url) ? images : others).append(url.toLocalFile());
        // Runs before the ingest starts, so the image references go to the selection that the hook
        // leaves behind.
        if (!others.isEmpty() && hooks.attachFiles) hooks.attachFiles(others);
        if (!images.isEmpty()) insertImageFiles(images);
        return true;
    }
    // 2. Images.
    if (std::optional<std::vector<ImageInput>> inputs = ImageInput::read(source)) {
        ingestImages(std::move(*inputs));
        return true;
    }
    const Range selection = editor_.selectionRange();
    // The line lookup needs a filled table, hence the check for an empty one. The start of the
    // selection decides.
    const bool inCode = !editor_.scan().lineStarts.empty() && editor_.scan().isInCodeOrFrontMatter(editor_.scan().line(selection.location));
    // 3. HTML with images or lists, outside code and the front matter.
    const QString html = source.hasHtml() ? source.html() : QString();
    if (!html.isEmpty() && (scrivlet::HTMLMarkdown::hasImages(html) || scrivlet::HTMLMarkdown::hasLists(html)) &&
        !inCode) {
        pasteHTMLWithImages(html);
        return true;
    }
    // 4. Plain text.
    const QString plain = source.text();
    if (plain.isEmpty()) return false;
    const QString trimmed = plain.trimmed();
    if (selection.length > 0 && isPastedLink(trimmed)) {
        const QString selected = editor_.text().mid(selection.location, selection.length);
        // A selection over several lines is not made a link; the paste goes on to the table tests.
        if (!selected.contains(u'\n')) {
            const QString link = u'[' + selected + QStringLiteral("](") + trimmed + u')';
            // The caret lands behind the link: 4 selected characters at 10 and an address of 11
            // give a link of 19, so the caret goes to 29.
            editor_.apply({selection, link, {selection.location + link.size(), 0}}, QStringLiteral("Paste Link"));
            return true;
        }
    }
    // What remains are offers to make a table, which would be out of place in code.
    if (inCode) return false;
    if (const std::optional<QChar> delimiter = scrivlet::MarkdownTable::detectDelimiter(trimmed)) {
        const std::optional<scrivlet::MarkdownTable> table = scrivlet::MarkdownTable::fromDelimited(trimmed, *delimiter);
        // A single column is not worth a question; the HTML may still hold a table.
        if (table && table->columnCount() > 1) {
            askConvert(*delimiter == u'\t' ? QStringLiteral("tab-separated data") : QStringLiteral("CSV data"),
                       table->formatted(), plain);
            return true;
        }
    }
    if (html.isEmpty()) return false;
    const auto rows = scrivlet::HTMLTableParser::rows(html);
    if (!rows || rows->empty()) return false;
    scrivlet::MarkdownTable table;
    table.setAllRows(*rows);
    // The rows must be set first, because the column count that sizes this list comes from them.
    table.alignments.assign(std::size_t(table.columnCount()), scrivlet::TableAlignment::None);
    table.layoutWidth = editor_.tables().tableLayoutWidth();
    askConvert(QStringLiteral("an HTML table"), table.formatted(), plain);
    return true;
}

// Returns at once; the edit is made when the box finishes. Until then the handler holds copies of
// both texts and a tracked range.
void EditorMedia::askConvert(const QString& kind, const QString& table, const QString& plain)
{
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Convert to a Markdown table?"),
                                QStringLiteral("Convert to a Markdown table?"), QMessageBox::NoButton,
                                editor_.textView().window());
    box->setInformativeText(QStringLiteral("The clipboard holds ") + kind + u'.');
    QPushButton* convert = box->addButton(QStringLiteral("Convert to Table"), QMessageBox::AcceptRole);
    QPushButton* asText = box->addButton(QStringLiteral("Paste as Text"), QMessageBox::RejectRole);
    convert->setAccessibleName(convert->text());
    asText->setAccessibleName(asText->text());
    box->setDefaultButton(convert);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box blocks typing, not a reload nor edits made for the user: the range follows them.
    connect(box, &QMessageBox::finished, this, [this, box, convert, at = editor_.track(editor_.selectionRange()), table, plain] {
        // Everything but the convert button, closing the box included, pastes the plain text, so
        // the clipboard's content isn't lost.
        if (box->clickedButton() == convert) pasteQuestionAnswered(at, table, QStringLiteral("Paste Table"), true);
        else pasteQuestionAnswered(at, plain, QStringLiteral("Paste"), false);
    });
    box->open();
}

void EditorMedia::pasteQuestionAnswered(const EditorController::TrackedRange& at, const QString& inserted, const QString& actionName,
                                             bool asBlock)
{
    // Empty when the range could not be followed, in which case no position is left to paste at.
    const std::optional<Range> range = editor_.trackedRange(at);
    if (!range) {
        editor_.beep();
        editor_.status().show(QStringLiteral("The text was reloaded while the question was open; nothing was pasted."), 10);
        return;
    }
    // A table has to stand as a block of its own, while plain text replaces the range exactly and
    // leaves the caret behind it.
    if (asBlock) editor_.apply(scrivlet::MarkdownEditing::insertBlock(editor_.text(), *range, inserted), actionName);
    else editor_.apply({*range, inserted, {range->location + inserted.size(), 0}}, actionName);
}

bool EditorMedia::handleDrop(const QMimeData& source)
{
    const QList<QUrl> files = localFileUrls(source);
    if (!files.isEmpty()) {
        // The drop counts as handled although nothing is inserted, which keeps it from going on to
        // the plain-text handling.
        if (editor_.textView().isReadOnly()) return true;
        QStringList others;
        bool hasImages = false;
        for (const QUrl& url : files) {
            if (scrivlet::ImageNaming::isImage(url)) hasImages = true;
            else others.append(url.toLocalFile());
        }
        if (hasImages) {
            if (std::optional<std::vector<ImageInput>> inputs = ImageInput::read(source)) ingestImages(std::move(*inputs));
        }
        if (!others.isEmpty() && hooks.attachFiles) hooks.attachFiles(others);
        return true;
    }
    if (editor_.textView().isReadOnly()) return false;
    std::optional<std::vector<ImageInput>> inputs = ImageInput::read(source);
    if (!inputs) return false;
    ingestImages(std::move(*inputs));
    return true;
}

void EditorMedia::insertImageFiles(const QStringList& files)
{
    std::vector<ImageInput> inputs;
    for (const QString& file : files) inputs.push_back(ImageInput::file(file));
    ingestImages(std::move(inputs));
}

void EditorMedia::imageFailed(const QString& message)
{
    editor_.status().show(message, imageMessageSeconds);
}

std::optional<ImageDestination> EditorMedia::imageDestinationOrReport()
{
    try {
        // Thrown here so that a missing hook and a hook that fails are reported in the same way.
        if (!hooks.imageDestination) throw AgendoError(AgendoError::Kind::Invalid, QStringLiteral("No repo is open."));
        return hooks.imageDestination();
    } catch (const std::exception& error) {
        imageFailed(errorDescription(error));
        return std::nullopt;
    }
}

// Everything that depends on the editor, its settings or the hooks is settled here before the
// worker starts. The busy state begins only after the last early return, so it isn't left without
// its end.
void EditorMedia::ingestImages(std::vector<ImageInput> inputs)
{
    if (inputs.empty() || editor_.textView().isReadOnly()) return;
    const std::optional<ImageDestination> destination = imageDestinationOrReport();
    if (!destination) return;
    const bool convert = convertsImagesToPNG();
    editor_.status().beginBusy();
    // The guarded pointer is needed because this object may be gone before the worker is done.
    QThreadPool::globalInstance()->start([self = QPointer(this), inputs = std::move(inputs), destination = *destination, convert] {
        // Folders are walked here, off the UI thread.
        const std::vector<ImageInput> all = ImageInput::expanded(inputs);
        QStringList blocks, errors;
        for (const ImageInput& input : all) {
            // Caught for each image, so one failure doesn't stop the others, and no exception
            // leaves the worker.
            try {
                // The line feed keeps joined references on lines of their own.
                blocks.append(placeImage(input, destination, convert) + u'\n');
            } catch (const std::exception& error) {
                errors.append(imageFailure(error, input.displayName(), all.size() > 1));
            }
        }
        postToMainThread(self, [blocks, errors](EditorMedia& media) { media.finishIngest(blocks, errors); });
    });
}

void EditorMedia::finishIngest(const QStringList& blocks, const QStringList& errors)
{
    // Comes before the early return, or the busy state would stay on when no image could be
    // stored.
    editor_.status().endBusy();
    if (!errors.isEmpty()) imageFailed(errors.join(QStringLiteral("  ")));
    if (blocks.isEmpty()) return;
    const Range selection = editor_.selectionRange();
    QString inserted = blocks.join(QString());
    // A caret in the middle of a line needs a line feed first. With the caret at 5 and one block
    // of 11 characters, 12 are inserted and the caret ends at 17.
    if (selection.location > 0 && editor_.text().at(selection.location - 1) != u'\n') inserted.prepend(u'\n');
    editor_.apply({selection, inserted, {selection.location + inserted.size(), 0}},
          blocks.size() == 1 ? QStringLiteral("Insert Image") : QStringLiteral("Insert Images"));
    imagesInserted();
}

void EditorMedia::imagesInserted()
{
    // Must precede the highlighting, which asks imageExists and would otherwise get the old answer
    // for a file just stored. Expiry timers may keep running, since their callback copes with a
    // missing entry.
    imageExistsCache_.clear();
    editor_.rehighlight();
    if (hooks.imagesChanged) hooks.imagesChanged();
}

// The HTML is converted first, leaving places for the images that the worker fills once it has
// stored them.
void EditorMedia::pasteHTMLWithImages(const QString& html)
{
    if (editor_.textView().isReadOnly()) return editor_.beep();
    scrivlet::HTMLMarkdown::Result converted = scrivlet::HTMLMarkdown::convert(html, editor_.tables().tableLayoutWidth());
    const bool convert = convertsImagesToPNG();
    ImageDestination destination;
    // A destination is required only when there are images, so HTML with nothing but lists can be
    // pasted without one.
    if (!converted.images.empty()) {
        const std::optional<ImageDestination> found = imageDestinationOrReport();
        if (!found) return;
        destination = *found;
    }
    editor_.status().beginBusy();
    QThreadPool::globalInstance()->start([self = QPointer(this), converted = std::move(converted), destination, convert] {
        // Holds one entry per image in the order of converted.images. Each branch adds exactly
        // one, an empty one on failure, or later images would end up in the wrong places.
        std::vector<QString> replacements;
        QStringList errors;
        for (const scrivlet::HTMLMarkdown::Image& image : converted.images) {
            std::optional<ImageInput> input;
            const QUrl url(image.src);
            if (std::optional<scrivlet::HTMLMarkdown::DataURL> decoded = scrivlet::HTMLMarkdown::decodeDataURL(image.src)) {
                input = ImageInput::bytes(decoded->data, QStringLiteral("pasted-image.") + decoded->ext);
            } else if (url.isValid() && url.isLocalFile()) {
                input = ImageInput::file(url.toLocalFile());
            } else if (url.isValid() && (url.scheme().toLower() == u"http" || url.scheme().toLower() == u"https")) {
                QString alt = image.alt;
                // Brackets or line feeds could break the reference, so the alt text "a[1]" becomes
                // "a1".
                alt.remove(u'[').remove(u']').remove(u'\n');
                // Markdown accepts a space in a destination only between angle brackets.
                const QString src = image.src.contains(u' ') ? u'<' + image.src + u'>' : image.src;
                // Remote images are not fetched. Passing both values in one arg call keeps a "%2"
                // within the alt text from being taken as a placeholder.
                replacements.push_back(QStringLiteral("![%1](%2)").arg(alt, src));
                continue;
            } else {
                replacements.emplace_back();
                errors.append(missingHTMLImageData);
                continue;
            }
            try {
                replacements.push_back(placeImage(*input, destination, convert));
            } catch (const std::exception& error) {
                replacements.emplace_back();
                errors.append(imageFailure(error, input->displayName(), true));
            }
        }
        const QString markdown = scrivlet::HTMLMarkdown::fill(converted.markdown, replacements);
        postToMainThread(self, [markdown, errors](EditorMedia& media) { media.finishHTMLPaste(markdown, errors); });
    });
}

void EditorMedia::finishHTMLPaste(const QString& markdown, QStringList errors)
{
    editor_.status().endBusy();
    if (!errors.isEmpty()) {
        // Several images without data yield the same message, which should appear once.
        errors.removeDuplicates();
        errors.sort();
        imageFailed(errors.join(QStringLiteral("  ")));
    }
    const QString trimmed = markdown.trimmed();
    // The view may have become read-only while the worker ran.
    if (trimmed.isEmpty() || editor_.textView().isReadOnly()) return;
    const Range selection = editor_.selectionRange();
    // Several lines go in as a block; a single line stays within the sentence around the
    // selection.
    if (trimmed.contains(u'\n')) editor_.apply(scrivlet::MarkdownEditing::insertBlock(editor_.text(), selection, trimmed), QStringLiteral("Paste"));
    else editor_.apply({selection, trimmed, {selection.location + trimmed.size(), 0}}, QStringLiteral("Paste"));
    imagesInserted();
}

// The cache is keyed by the decoded path, so different spellings of one path share an entry. A
// found file stays cached until images are inserted, a missing one only until its timer fires.
bool EditorMedia::imageExists(const QString& written)
{
    const QString path = scrivlet::ImageNaming::decodeMarkdownPath(written);
    // Empty, remote and embedded sources have no file to look for, so they count as existing.
    if (path.isEmpty() || path.startsWith(u"http://") || path.startsWith(u"https://") || path.startsWith(u"data:"))
        return true;
    // Without a document nothing can be resolved: nothing is marked missing.
    if (!editor_.resolveLink) return true;
    if (const auto cached = imageExistsCache_.find(path); cached != imageExistsCache_.end()) return cached->second;
    const std::optional<QString> file = editor_.resolveLink(path);
    // Not cached, so a path that can't be resolved now is tried again at the next request.
    if (!file) return false;
    const bool exists = QFileInfo::exists(*file);
    imageExistsCache_[path] = exists;
    if (!exists) {
        // The reference is to the map's own slot, empty at first, so each path gets one timer that
        // later misses start again.
        std::unique_ptr<ClockTimer>& expiry = missingImageExpiry_[path];
        if (!expiry) {
            expiry = editor_.clock().createTimer([self = QPointer(this), path] {
                if (!self) return;
                const auto entry = self->imageExistsCache_.find(path);
                // Only a "missing" entry is dropped; one that has since become true stays.
                if (entry != self->imageExistsCache_.end() && !entry->second) self->imageExistsCache_.erase(entry);
            });
        }
        expiry->start(imageRecheckDelay);
    }
    return exists;
}

}  // namespace agendo::ui
