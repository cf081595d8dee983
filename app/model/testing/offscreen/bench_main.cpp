// The main of the benchmark programs whose widgets run offscreen. The application
// lives here, not in a static: destroyed after the other statics at exit, it crashed
// on a real display; and the shared fixtures go while it still stands.
#include "testing/bench_main.h"
#include "testing/shared_fixture.h"

#include <QApplication>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int failed = agendo::ui::runBenchmarks(argc, argv);
    agendo::ui::dropSharedFixtures();
    return failed;
}
