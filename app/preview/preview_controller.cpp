/*
 * Keeps the web page showing the latest text and acts on what the page reports. render() sends
 * either a whole payload or the change against the text last sent, and call() holds such scripts
 * back until the page is ready. Readiness comes from the page's own "ready" message or from the
 * check after loading, whichever is first, and releases the waiting scripts. handleMessage() is
 * the way back: it remembers the scroll position, sends the text whole again when the page has
 * lost it, and turns clicks into signals or clipboard writes.
 */
#include "preview/preview_controller.h"

#include "kit/desktop_hooks.h"
#include "model/app_settings.h"
#include "model/editor_limits.h"
#include "preview/custom_css.h"
#include "preview/image_clipboard.h"
#include "preview/image_scheme_handler.h"
#include "preview/image_schemes.h"
#include "preview/preview_bridge.h"
#include "preview/preview_page.h"
#include "preview/text_splice.h"

#include <scrivlet/image_sources.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>

namespace agendo::ui {

namespace {

// JSON numbers are doubles, so whole ones are picked out here: 12 gives 12, while 12.5 or the
// string "12" gives nothing.
std::optional<int> integer(const QJsonValue& value)
{
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number))) return std::nullopt;
    return int(number);
}

QString jsonText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

// The members are built in the order of their declaration, so the image handler is on the profile
// before the page that uses it exists. The view gets no parent; a widget that takes it in may
// delete it, which the QPointer notices.
PreviewController::PreviewController(AppSettings& settings, QObject* parent)
    : QObject(parent),
      settings_(settings),
      customCss_(new CustomCss(this)),
      // A profile without a storage name is off the record: no cache, cookies or history on disk.
      profile_(new QWebEngineProfile(this)),
      images_(ImageSchemeHandler::install(*profile_)),
      page_(new PreviewPage(profile_, this)),
      bridge_(new PreviewBridge(this)),
      channel_(new QWebChannel(this)),
      view_(new QWebEngineView)
{
    channel_->registerObject(QStringLiteral("bridge"), bridge_);
    page_->setWebChannel(channel_);
    // Under the page's own background (page.css); nothing of the window shows
    // through while it loads. A transparent page is never composited on this
    // web engine's OpenGL path: the pane stayed grey.
    page_->setBackgroundColor(pageBackground(theme(settings_.previewTheme(), systemDark_)));
    view_->setPage(page_);
    connect(bridge_, &PreviewBridge::message, this, &PreviewController::handleMessage);
    connect(page_, &QWebEnginePage::loadFinished, this, &PreviewController::pageLoaded);
    connect(page_, &PreviewPage::copyImageRequested, this, &PreviewController::copyImage);
    connect(page_, &PreviewPage::externalLinkRequested, this, [](const QUrl& url) { openWebAddress(url); });
    connect(&settings_, &AppSettings::customCSSPathChanged, customCss_, &CustomCss::setPath);
    // A changed style sheet shows at once, where the reader was.
    connect(customCss_, &CustomCss::changed, this, [this] {
        if (pageHasText_) render(renderedText_, lastTopLine_);
    });
    // Set after the connection above, so a change it signals is heard; with no text on the page
    // yet, that renders nothing.
    customCss_->setPath(settings_.customCSSPath());
    // A changed preference shows without an edit, once a burst of changes has settled.
    auto* preferencesChanged = new QTimer(this);
    // Each change starts the 100 ms anew: changes at 0, 40 and 80 ms lead to one render at about
    // 180 ms.
    preferencesChanged->setSingleShot(true);
    preferencesChanged->setInterval(preferenceRenderDelay);
    connect(preferencesChanged, &QTimer::timeout, this, [this] {
        if (pageHasText_) render(renderedText_, lastTopLine_);
    });
    // Picks the start() without arguments, which keeps the interval set above.
    const auto restart = qOverload<>(&QTimer::start);
    connect(&settings_, &AppSettings::previewThemeChanged, preferencesChanged, restart);
    connect(&settings_, &AppSettings::showFrontMatterChanged, preferencesChanged, restart);
    connect(&settings_, &AppSettings::loadRemoteImagesChanged, preferencesChanged, restart);
    // Loaded last, when the channel and the connections that hear of the load are in place.
    page_->load(PreviewPage::pageUrl);
}

// The view may already be gone with its parent widget; its pointer is then null and the delete
// does nothing. The profile, a child of the controller, outlives this body and goes in QObject's
// destructor.
PreviewController::~PreviewController()
{
    // A going page answers its pending queries; their askers may be going too.
    closing_ = true;
    // The page must go before its profile.
    delete view_.data();
    delete page_;
}

QString PreviewController::pageText(const QString& text)
{
    QString shown = text;
    // The pairs go first: replacing lone CRs before them would turn one CRLF into two line breaks
    // and shift the line numbers after it.
    if (shown.contains(u'\r')) shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return shown;
}

QString PreviewController::tooLargeNotice(qsizetype length)
{
    const auto [size, limit] = sizeAndLimitFigures(length, largestPreviewedText);
    return QStringLiteral("*This document is too large to preview: it has %1 characters, the preview "
                          "shows up to %2. The editor opens, edits and saves it whole.*\n")
        .arg(size, limit);
}

// Any setting other than "light" and "dark" follows the system, not just "system".
QString PreviewController::theme(const QString& previewTheme, bool systemDark)
{
    if (previewTheme == QStringLiteral("light") || previewTheme == QStringLiteral("dark")) return previewTheme;
    return systemDark ? QStringLiteral("dark") : QStringLiteral("light");
}

QColor PreviewController::pageBackground(const QString& theme)
{
    return theme == QStringLiteral("dark") ? QColor(0x0d, 0x11, 0x17) : QColor(Qt::white);
}

// Reads the document, the settings and the style sheet as they are now, so setDocument() and
// setSystemDark() have to come before the render() they are meant for. Without a scroll line the
// key is left out altogether.
QJsonObject PreviewController::payload(const QString& text, std::optional<int> scrollLine) const
{
    QJsonObject payload{
        {QStringLiteral("text"), text},
        {QStringLiteral("docDir"), document_.docDir},
        {QStringLiteral("wiki"), QJsonObject()},
        {QStringLiteral("theme"), theme(settings_.previewTheme(), systemDark_)},
        {QStringLiteral("showFrontMatter"), settings_.showFrontMatter()},
        {QStringLiteral("customCSS"), customCss_->text()},
        {QStringLiteral("noteFolder"), document_.noteFolder},
        {QStringLiteral("remoteImages"), settings_.loadRemoteImages()},
        {QStringLiteral("copyButtons"), true},
        {QStringLiteral("openFrontMatter"), false},
    };
    if (scrollLine) payload.insert(QStringLiteral("scrollLine"), *scrollLine);
    return payload;
}

void PreviewController::render(const QString& text, std::optional<int> scrollLine)
{
    // The image handler learns the folder and the permission before the script runs that makes the
    // page ask for images.
    images_->setNotesFolder(document_.repoRoot);
    images_->setRemoteImagesAllowed(settings_.loadRemoteImages());
    // The text as given, even when the page gets the notice in its place; sentText_ below holds
    // what the page was really sent.
    renderedText_ = text;
    const QString shown = text.size() > largestPreviewedText ? tooLargeNotice(text.size()) : pageText(text);
    QJsonObject full = payload(shown, scrollLine);
    page_->setBackgroundColor(pageBackground(full.value(QStringLiteral("theme")).toString()));
    // What is left without the text and the scroll line is the setting the text is shown in. An
    // edit can't carry a change of theme, style sheet or folder, so a difference here forces a
    // whole render.
    QJsonObject shownWith = full;
    shownWith.remove(QStringLiteral("text"));
    shownWith.remove(QStringLiteral("scrollLine"));
    // The base is the revision before this render: at revision 4 an edit goes out with base 4 and
    // revision 5. Whole renders count up too.
    const int base = std::exchange(revision_, revision_ + 1);
    // Once the page shows a text, an edit sends only what changed: a 1 MB payload costs a keystroke ~100 ms.
    if (ready_ && pageHasText_ && shownWith == shownWith_) {
        // Compared as sent, after the line breaks were unified or the notice put in, so the range
        // fits the text the page holds.
        const TextSplice splice = TextSplice::between(sentText_, shown);
        QJsonObject edit{
            {QStringLiteral("base"), base},
            {QStringLiteral("revision"), revision_},
            {QStringLiteral("start"), splice.start},
            {QStringLiteral("end"), splice.end},
            {QStringLiteral("insert"), splice.insert},
        };
        if (scrollLine) edit.insert(QStringLiteral("scrollLine"), *scrollLine);
        call(QStringLiteral("MD.update(") + jsonText(edit) + QStringLiteral(")"));
    } else {
        full.insert(QStringLiteral("revision"), revision_);
        call(QStringLiteral("MD.render(") + jsonText(full) + QStringLiteral(")"), true);
    }
    // Set even when the script still waits in the pending list. Until the page is ready the test
    // above fails on ready_, so later renders go whole and replace the waiting one.
    pageHasText_ = true;
    shownWith_ = shownWith;
    sentText_ = shown;
}

void PreviewController::scrollToLine(int line)
{
    call(QStringLiteral("MD.scrollToLine(%1, false)").arg(line));
}

void PreviewController::scrollToAnchor(const QString& anchor)
{
    // Wrapped in an array because a JSON document can't be a bare string; the brackets are cut off
    // below, leaving a quoted and escaped literal.
    const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{anchor}).toJson(QJsonDocument::Compact));
    call(QStringLiteral("MD.scrollToAnchor(") + literal.mid(1, literal.size() - 2) + QStringLiteral(")"));
}

void PreviewController::topLine(std::function<void(int)> done)
{
    // Before the page is ready the answer comes at once, within this call; otherwise it comes
    // later, from the page.
    if (!ready_) return done(lastTopLine_);
    QPointer<PreviewController> self(this);
    page_->runJavaScript(QStringLiteral("MD.topLine()"), [self, done = std::move(done)](const QVariant& result) {
        // The pointer alone is not enough: while the destructor deletes the page, the controller
        // still exists and only closing_ tells that it is going.
        if (!self || self->closing_) return;
        bool ok = false;
        const int line = result.toInt(&ok);
        done(ok ? line : self->lastTopLine_);
    });
}

void PreviewController::call(QString script, bool wholePage)
{
    if (ready_) {
        page_->runJavaScript(script);
        return;
    }
    // A whole render makes the scripts before it pointless. Render A, scroll to 10, render B,
    // scroll to 20 leaves render B and scroll to 20.
    if (wholePage) pending_.clear();
    pending_.append(std::move(script));
}

void PreviewController::runPending()
{
    // Set first, so that from here on call() runs scripts directly instead of adding to the list
    // being emptied.
    ready_ = true;
    for (const QString& script : std::exchange(pending_, {})) page_->runJavaScript(script);
}

void PreviewController::pageLoaded(bool ok)
{
    if (!ok) {
        qWarning("Preview load failed: %s", qUtf8Printable(page_->url().toString()));
        return;
    }
    QPointer<PreviewController> self(this);
    // A finished load doesn't prove that the page's script ran. "typeof" gives "undefined" for a
    // missing name where using the name itself would throw.
    page_->runJavaScript(QStringLiteral("typeof MD"), [self](const QVariant& result) {
        if (!self) return;
        if (result.toString() != QStringLiteral("object")) {
            qWarning("Preview: MD object missing after load (%s)", qUtf8Printable(result.toString()));
            return;
        }
        // The page's "ready" message may have arrived before this answer and released the scripts
        // already.
        if (!self->ready_) self->runPending();
    });
}

void PreviewController::handleMessage(const QJsonObject& body)
{
    const QString type = body.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("ready")) {
        // The first announcement releases what waited, unless the check after loading has done so.
        // A later one means a reload; clearing pageHasText_ then makes render() send the whole
        // payload, as an edit would have no text to apply to.
        if (!std::exchange(pageAnnounced_, true)) {
            if (!ready_) runPending();
        } else if (std::exchange(pageHasText_, false)) {
            // The page loaded again: it shows nothing, and what was sent while it
            // loaded may have found no script. It is sent the latest text whole.
            render(renderedText_, lastTopLine_);
        }
    } else if (type == QStringLiteral("scroll")) {
        // Kept for renders that must hold the reader's place and as the fallback answer of
        // topLine().
        if (const auto line = integer(body.value(QStringLiteral("line")))) lastTopLine_ = *line;
    } else if (type == QStringLiteral("rendered")) {
        emit rendered();
        QPointer<PreviewController> self(this);
        // The count is asked of the page and arrives later, so diagramCount() follows rendered()
        // and is not emitted together with it.
        page_->runJavaScript(QStringLiteral("document.querySelectorAll('pre.mermaid svg, .svg-block svg').length"),
                             [self](const QVariant& result) {
                                 if (self) emit self->diagramCount(result.toInt());
                             });
    } else if (type == QStringLiteral("resync")) {
        // The page lost the text an edit was made on (it reloaded): send it whole.
        pageHasText_ = false;
        // With pageHasText_ cleared, render() takes the whole payload; no scroll line goes with
        // it.
        render(renderedText_, std::nullopt);
    } else if (type == QStringLiteral("jserror")) {
        const QJsonValue message = body.value(QStringLiteral("message"));
        const QString text = message.isString() ? message.toString() : QStringLiteral("?");
        qWarning("Preview JS error: %s", qUtf8Printable(text));
        emit scriptError(text);
    } else if (type == QStringLiteral("link")) {
        followLink(body.value(QStringLiteral("href")).toString());
    } else if (type == QStringLiteral("task")) {
        // A line that is missing or no whole number is dropped without a signal.
        if (const auto line = integer(body.value(QStringLiteral("line")))) emit taskClicked(*line);
    } else if (type == QStringLiteral("image")) {
        const QUrl url(body.value(QStringLiteral("src")).toString(), QUrl::StrictMode);
        // Resolved against the folder of the last render, not the current document_: setDocument()
        // may already name the next document while the page still shows the previous one.
        if (const auto file = ImageSchemes::fileFor(url, images_->notesFolder()))
            emit imageOpenRequested(QString::fromStdString(file->string()));
    } else if (type == QStringLiteral("copy")) {
        // A code block's copy button: the page itself may not write the clipboard.
        const QJsonValue text = body.value(QStringLiteral("text"));
        // Text that is not a string leaves the clipboard as it was.
        if (text.isString()) QGuiApplication::clipboard()->setText(text.toString());
    } else if (type == QStringLiteral("copyImage")) {
        const QUrl url(body.value(QStringLiteral("href")).toString(), QUrl::StrictMode);
        if (url.isValid()) copyImage(url);
    }
}

void PreviewController::followLink(const QString& href)
{
    if (href.isEmpty()) return;
    // Web addresses are tried first. What openWebAddress() declines is passed on as the original
    // string, not as a parsed URL, so the window gets the link as written.
    if (openWebAddress(QUrl(href, QUrl::StrictMode))) return;
    // Anchors, relative paths and other schemes: the window follows them for the document.
    emit relativeLinkRequested(href);
}

// Serves both the page's own copy message and the web page object's copy request. The URL is
// looked up in the folder of the last render, and the outcome is shown for 5 seconds.
void PreviewController::copyImage(const QUrl& url)
{
    emit statusMessage(ImageClipboard::copy(url, images_->notesFolder()), 5);
}

}  // namespace agendo::ui
