// The preview tests drive a real web engine: run under xvfb-run.
#include "preview/image_schemes.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    agendo::ui::ImageSchemes::registerSchemes();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
