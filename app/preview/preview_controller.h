// The window's web preview: sends the document to the page as one JSON
// payload, and each later edit of it as the one range that changed (the page
// asks for the whole payload again when it lost the text); turns the page's
// messages into actions. Calls made before the page is ready wait in one
// slot; only the newest runs once it is.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

class QWebChannel;
class QWebEngineProfile;
#include <QWebEngineView>

namespace agendo::ui {

class AppSettings;
class CustomCss;
class ImageSchemeHandler;
class PreviewBridge;
class PreviewPage;

// Where the shown document lives; empty without a selected document.
struct PreviewDocument {
    std::optional<std::filesystem::path> repoRoot;
    QString docDir;      // URL of the document's folder (or the data folder)
    QString noteFolder;  // repo-relative folder of the document, "" at the root
};

class PreviewController : public QObject {
    Q_OBJECT

public:
    // After a change of the theme, the front matter or the remote images preference.
    static constexpr std::chrono::milliseconds preferenceRenderDelay{100};
    // A longer text is not rendered: the page shows tooLargeNotice() in its place (50 MB took
    // the page minutes).
    static constexpr qsizetype largestPreviewedText = 2'000'000;

    explicit PreviewController(AppSettings& settings, QObject* parent = nullptr);
    ~PreviewController() override;

    QWebEngineView* webView() const { return view_; }
    ImageSchemeHandler& images() const { return *images_; }
    // Off the record, with the image schemes; PDF export pages share it.
    QWebEngineProfile& profile() const { return *profile_; }
    bool isReady() const { return ready_; }
    int lastTopLine() const { return lastTopLine_; }
    // The text the page was last asked to render; a task click refers to it.
    const QString& renderedText() const { return renderedText_; }

    void setDocument(PreviewDocument document) { document_ = std::move(document); }
    // Whether the system appearance is dark; "system" themes follow it.
    void setSystemDark(bool dark) { systemDark_ = dark; }

    QJsonObject payload(const QString& text, std::optional<int> scrollLine) const;
    void render(const QString& text, std::optional<int> scrollLine);
    void scrollToLine(int line);
    void scrollToAnchor(const QString& anchor);
    // The page's top line, or lastTopLine() when the page can't tell.
    // Never called when the controller goes before the page answers.
    void topLine(std::function<void(int)> done);

    // The text as the page gets it: line breaks as markdown-it counts them, where a lone CR also ends a line.
    static QString pageText(const QString& text);
    // What the page shows in place of a text of `length` characters above largestPreviewedText.
    static QString tooLargeNotice(qsizetype length);
    static QString theme(const QString& previewTheme, bool systemDark);
    // The background page.css gives the theme.
    static QColor pageBackground(const QString& theme);

    // A page message, as it arrives over the channel.
    void handleMessage(const QJsonObject& body);

signals:
    void rendered();
    void diagramCount(int count);
    void scriptError(const QString& message);
    // A task box was clicked on this source line of renderedText().
    void taskClicked(int line);
    void imageOpenRequested(const QString& path);
    // A link that is no web or mail link, as written in the document.
    void relativeLinkRequested(const QString& link);
    void statusMessage(const QString& text, int seconds);

private:
    // Runs now, or once the page is ready: a whole render replaces what waited before it, and the
    // calls after it (a scroll) run after it, in order.
    void call(QString script, bool wholePage = false);
    void runPending();
    void followLink(const QString& href);
    void copyImage(const QUrl& url);
    void pageLoaded(bool ok);

    AppSettings& settings_;
    CustomCss* customCss_;
    QWebEngineProfile* profile_;
    ImageSchemeHandler* images_;
    PreviewPage* page_;
    PreviewBridge* bridge_;
    QWebChannel* channel_;
    QPointer<QWebEngineView> view_;
    PreviewDocument document_;
    bool systemDark_ = false;
    bool ready_ = false;
    // Each load of the page announces itself once.
    bool pageAnnounced_ = false;
    bool closing_ = false;
    QStringList pending_;
    int lastTopLine_ = 0;
    QString renderedText_;
    // What the page was last sent, to send the next render as an edit of it.
    int revision_ = 0;
    bool pageHasText_ = false;
    QString sentText_;
    QJsonObject shownWith_;
};

}  // namespace agendo::ui
