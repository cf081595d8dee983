// The main of the test programs that drive a real web engine: run on a virtual display (scripts/on-virtual-display).
#include "preview/image_schemes.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    // The web engine takes schemes only before the application object exists.
    agendo::ui::ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt's own dialog, so the tests can fill it in.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
