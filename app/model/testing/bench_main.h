// The end of every benchmark program's main, once it has made its application
// object: runs the benchmarks the command line names and refuses flags it doesn't know.
#pragma once

#include <benchmark/benchmark.h>

namespace agendo::ui {

inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace agendo::ui
