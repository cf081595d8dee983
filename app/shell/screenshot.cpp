/*
 * Puts one window into a scripted state, draws it into a file and ends the process. run() applies
 * the flags and returns at once; the capture, and the sending of a question, come later from
 * timers, so the event loop can load and draw the page meanwhile. capture() either schedules
 * another try while the preview is blank or leaves through endProcess, which doesn't return.
 */
#include "shell/screenshot.h"

#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/workspace.h"
#include "preview/preview_controller.h"
#include "shell/launch_flags.h"
#include "window/workspace_window_controller.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace agendo::ui::screenshot {
namespace {

// The web engine draws its first frame some time after the page loaded, late on
// a busy machine: a capture that finds the preview blank tries again, for at
// most 30 s.
constexpr int blankRetries = 120;
constexpr int blankRetryMs = 250;
// The question is sent a moment after it was typed, so a short delay captures it still in the composer.
constexpr int askDelayMs = 1000;

// Names match exactly, so "Split" is unknown; run() then leaves the window's mode as it was.
std::optional<EditorMode> modeNamed(const QString& name)
{
    if (name == u"source") return EditorMode::source;
    if (name == u"split") return EditorMode::split;
    if (name == u"preview") return EditorMode::preview;
    return std::nullopt;
}

// The web view's area in the window, when the capture must show it.
std::optional<QRect> previewArea(WorkspaceWindowController& controller)
{
    if (controller.mode() == EditorMode::source || !controller.preview()) return std::nullopt;
    QWebEngineView* view = controller.preview()->webView();
    if (!view || !view->isVisible() || view->window() != &controller) return std::nullopt;
    return QRect(view->mapTo(&controller, QPoint(0, 0)), view->size());
}

// Each try draws the window afresh. The count goes from 120 down to 0, so a preview that stays
// blank is drawn 121 times before the image is written without it.
void capture(QPointer<WorkspaceWindowController> controller, const QString& path, int retriesLeft)
{
    if (!controller) endProcess(2);
    const QImage image = controller->grab().toImage();
    if (image.isNull()) {
        printError(QStringLiteral("the window could not be drawn"));
        endProcess(2);
    }
    const std::optional<QRect> preview = previewArea(*controller);
    // No area means there is no page to wait for, as in source mode or with a hidden web view, and
    // the first image is taken.
    if (preview && isBlank(image, *preview)) {
        if (retriesLeft > 0) {
            // The window is the timer's context object, so a try never starts on a window already
            // destroyed.
            QTimer::singleShot(blankRetryMs, controller, [controller, path, retriesLeft] {
                capture(controller, path, retriesLeft - 1);
            });
            return;
        }
        // As with a failed snapshot: the capture goes on without the page.
        printError(QStringLiteral("the preview was still blank; captured without it"));
    }
    if (!writePng(image, path)) {
        printError(QStringLiteral("couldn't write %1").arg(path));
        endProcess(2);
    }
    std::printf("Wrote %s\n", path.toLocal8Bit().constData());
    endProcess(0);
}

}  // namespace

void run(WorkspaceWindowController& controller, const LaunchFlags& flags)
{
    const std::optional<QString> path = flags.screenshot();
    if (!path) return;
    // A maximized or full-screen window has its size set by the desktop, so it is made normal
    // before the resize.
    controller.showNormal();
    controller.resize(windowSize);
    if (const QScreen* screen = controller.screen() ? controller.screen() : QGuiApplication::primaryScreen()) {
        // move() places the frame, decorations included, while resize() sets the area inside it;
        // centring therefore goes by the frame.
        QRect frame = controller.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        controller.move(frame.topLeft());
    }
    Workspace& workspace = controller.workspace();
    if (const std::optional<QString> folder = flags.valueAfter(QStringLiteral("--folder"))) {
        workspace.setSelectedFolder(*folder);
    }
    if (const std::optional<QString> open = flags.valueAfter(QStringLiteral("--open"))) controller.openDocument(*open);
    // Acts on the selected document, so it has to follow "--open"; with none selected the flag
    // does nothing.
    if (flags.has(QStringLiteral("--attachments"))) {
        if (Document* selected = workspace.selected()) selected->setShowAttachments(true);
    }
    if (flags.has(QStringLiteral("--assistant"))) controller.setChatVisible(true);
    if (const std::optional<QString> mode = flags.valueAfter(QStringLiteral("--mode"))) {
        if (const std::optional<EditorMode> chosen = modeNamed(*mode)) controller.setMode(*chosen);
    }
    if (const std::optional<QString> question = flags.valueAfter(QStringLiteral("--ask"))) {
        AssistantModel& assistant = controller.assistant();
        assistant.setDraft(*question);
        QTimer::singleShot(askDelayMs, &assistant, &AssistantModel::send);
    }
    // A day at most: beyond that the milliseconds would overflow a timer's int.
    const double delay = std::clamp(flags.screenshotDelay(), 0.0, 86400.0);
    // "--delay 2.5" waits 2500 ms and a negative delay 0 ms. The longest, 86,400,000 ms, is well
    // within an int.
    QTimer::singleShot(int(delay * 1000), &controller,
                       [controller = QPointer(&controller), path = *path] { capture(controller, path, blankRetries); });
}

void printError(const QString& message)
{
    std::fprintf(stderr, "agendo-scoutry: --screenshot: %s\n", message.toLocal8Bit().constData());
}

// _Exit runs no destructors or exit handlers and need not write out buffered output. Without the
// flushes the "Wrote" line could be lost when the output goes to a pipe.
void endProcess(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

// Compares each pixel with the top left one and stops at the first that differs. A page that
// really is one colour counts as blank too, and is captured once the retries run out.
bool isBlank(const QImage& image, const QRect& area)
{
    // Clipped so that pixel() isn't asked for a point outside the image; an area with nothing
    // inside counts as blank.
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty()) return true;
    const QRgb first = image.pixel(inside.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixel(x, y) != first) return false;
        }
    }
    return true;
}

bool writePng(const QImage& image, const QString& path)
{
    // The format is named here, so the extension doesn't choose it: "shot.jpg" would hold PNG
    // data.
    QImageWriter writer(path, "png");
    return writer.write(image);
}

}  // namespace agendo::ui::screenshot
