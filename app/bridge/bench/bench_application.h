// The one QCoreApplication of the benchmarks, made on first use.
#pragma once

#include <QCoreApplication>

inline QCoreApplication& benchApplication()
{
    static int argc = 1;
    static char name[] = "bridge_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}
