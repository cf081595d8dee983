#include "shell/application_main.h"

#include "dialogs/widget_dialogs.h"
#include "editor/inline_display.h"
#include "editor/spell_checker.h"
#include "kit/named_combo_boxes.h"
#include "model/app_paths.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/path_normalization.h"
#include "model/repo_lists.h"
#include "model/timer_clock.h"
#include "preview/image_schemes.h"
#include "preview/inline_render_service.h"
#include "shell/app_delegate.h"
#include "shell/single_instance.h"
#include "shell/termination_signals.h"
#include "shell/ui_test_environment.h"
#include "window/web_surface.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <future>

namespace agendo::ui {
namespace {

std::optional<QString> chooseRepoFolder()
{
    QFileDialog panel(QApplication::activeWindow(),
                      QStringLiteral("Choose a repo. Agendo Scoutry finds its agendo folders (bugs, features, plans, "
                                     "issues\u2026) by convention."));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Open Repo"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    return panel.selectedFiles().first();
}

// The preview moves whole documents as strings of megabytes. Once such a
// block was freed, glibc serves the next ones from its heap, which keeps them
// when freed: ~50 MB of a 1 MB document's split mode stayed with the app and
// its page. Blocks from this size up are mapped and given back when freed;
// the web engine's processes take the same from the environment they start with.
void returnLargeBlocksWhenFreed()
{
    constexpr int threshold = 512 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_"))
        qputenv("MALLOC_MMAP_THRESHOLD_", QByteArray::number(threshold));
}

// The windows' lifetime: from the launch to the end of the event loop; the loop's exit status.
int runWindows(QApplication& app, const LaunchFlags& flags, SingleInstance& instance)
{
    // One renderer of diagrams and formulas serves every editor; the windows go before it.
    InlineRenderService inlineRenderer(EventLoopClock::instance(), {});
    InlineDisplay::setRenderer(&inlineRenderer);
    WidgetDialogs dialogs;
    AppDelegate delegate({DefaultsStore::standard(), AppSettings::shared(), RepoLists::shared(), dialogs,
                          EventLoopClock::instance(), flags,
                          qEnvironmentVariableIsSet("AGENDO_SCOUTRY_UITEST_WINDOW")
                              ? std::optional(qEnvironmentVariable("AGENDO_SCOUTRY_UITEST_WINDOW"))
                              : std::nullopt,
                          chooseRepoFolder});
    QObject::connect(&instance, &SingleInstance::pathsReceived, &delegate, &AppDelegate::openPaths);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &delegate, [&delegate](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) delegate.applicationDidBecomeActive();
        else delegate.applicationWillResignActive();
    });
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &delegate, &AppDelegate::terminate);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        if (!delegate.isTerminating()) delegate.applicationShouldTerminate();
    });
    QTimer::singleShot(0, &delegate, &AppDelegate::finishLaunching);
    return app.exec();
}

}  // namespace

int runApplication(const LaunchFlags& flags, int& argc, char** argv)
{
    if (const std::optional<QString> problem = prepareUiTestEnvironment(flags, DefaultsStore::standard())) {
        std::fprintf(stderr, "agendo-scoutry: %s\n", problem->toLocal8Bit().constData());
        return 1;
    }
    returnLargeBlocksWhenFreed();
    ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Waited for once the application object has ended.
    std::future<void> spellingReleased;
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Agendo Scoutry"));
    QGuiApplication::setDesktopFileName(QStringLiteral("agendo-scoutry"));
    installNamedComboBoxes();
    chooseQuickRenderer();

    // The running process opens them, so they must not depend on this one's folder.
    QStringList paths;
    for (const QString& path : flags.pathsToOpen()) paths.append(PathNormalization::standardizedPath(path));
    SingleInstance instance(SingleInstance::socketPathFor(AppPaths::support()));
    // A scripted capture draws its own window and ends: handed over it would write nothing, and
    // serving it would take the later launches of a process that is about to end.
    if (!flags.screenshot() && instance.forwardOrServe(paths)) return 0;

    const int status = runWindows(app, flags, instance);
    // No editor is left to spell with: the dictionary is freed while the rest of the application ends.
    spellingReleased = SpellChecker::releaseShared();
    return status;
}

}  // namespace agendo::ui
