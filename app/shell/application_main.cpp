#include "shell/application_main.h"

#include "dialogs/widget_dialogs.h"
#include "model/app_paths.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/path_normalization.h"
#include "model/repo_lists.h"
#include "model/timer_clock.h"
#include "preview/image_schemes.h"
#include "shell/app_delegate.h"
#include "shell/single_instance.h"
#include "shell/termination_signals.h"
#include "shell/ui_test_environment.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <cstdio>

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

}  // namespace

int runApplication(const LaunchFlags& flags, int& argc, char** argv)
{
    if (const std::optional<QString> problem = prepareUiTestEnvironment(flags, DefaultsStore::standard())) {
        std::fprintf(stderr, "agendo-scoutry: %s\n", problem->toLocal8Bit().constData());
        return 1;
    }
    ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Agendo Scoutry"));
    QGuiApplication::setDesktopFileName(QStringLiteral("agendo-scoutry"));

    // The running process opens them, so they must not depend on this one's folder.
    QStringList paths;
    for (const QString& path : flags.pathsToOpen()) paths.append(PathNormalization::standardizedPath(path));
    SingleInstance instance(SingleInstance::socketPathFor(AppPaths::support()));
    if (instance.forwardOrServe(paths)) return 0;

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
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &delegate, &AppDelegate::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, [&delegate] {
        if (!delegate.isTerminating()) delegate.applicationShouldTerminate();
    });
    QTimer::singleShot(0, &delegate, &AppDelegate::finishLaunching);
    return app.exec();
}

}  // namespace agendo::ui
