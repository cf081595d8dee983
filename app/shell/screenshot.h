// The scripted capture: with "--screenshot PATH" the first window is sized to
// 1440 × 900, set up from the other flags (--folder, --open, --attachments,
// --assistant, --mode, --ask), and after "--delay" seconds drawn into a PNG at PATH; the process
// then prints "Wrote PATH" and ends with status 0, or ends with status 2 when
// the image cannot be made or written. Session and repo state are left as the
// window last saved them. No question waits for a click meanwhile: the
// delegate answers them unattended.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace agendo::ui {

struct LaunchFlags;
class WorkspaceWindowController;

namespace screenshot {

inline constexpr QSize windowSize{1440, 900};

// Applies the flags to `controller`'s window and schedules the capture.
void run(WorkspaceWindowController& controller, const LaunchFlags& flags);

// "agendo-scoutry: --screenshot: " and `message` on a line of the standard error.
void printError(const QString& message);

// Ends the process at once, with the standard streams flushed: nothing else
// runs on the way out (no session save, no window closing).
[[noreturn]] void endProcess(int status);

// Whether `area` of `image` is a single colour: the web view not drawn yet.
bool isBlank(const QImage& image, const QRect& area);

// Writes `image` as PNG to `path` (relative to the current folder), replacing
// a file there; false when it can't.
bool writePng(const QImage& image, const QString& path);

}  // namespace screenshot
}  // namespace agendo::ui
