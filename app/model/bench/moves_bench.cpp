// Corpus: a temporary repo with one features folder of 200 pairs of items
// that share an id (400 files), written anew before each iteration. Fixing
// the duplicates renumbers the younger item of each pair; each renumbering
// asks for a refresh. Timed: the fix and every refresh it asked for, until
// the last one is applied; and, for comparison, the core's renumberings alone.
#include "agendo_core_wrappers.h"
#include "model/app_settings.h"
#include "model/item_moves.h"
#include "model/workspace.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace agendo::ui {
namespace {

constexpr int pairCount = 200;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("can't write %s", qPrintable(path));
}

void writeDuplicatePairs(const QString& root)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root + "/features");
    writeFile(root + "/features/.agendo.toml", "kind = \"features\"\nformat = 1\n");
    for (int pair = 0; pair < pairCount; ++pair) {
        for (const char* created : {"2024-01-01", "2024-06-01"}) {
            writeFile(QString("%1/features/item-%2-%3.md").arg(root).arg(pair).arg(created),
                      QString("---\nid: FEAT-%1\ntype: feature\ntitle: Pair %1\ncreated: %2\n---\n\n# Pair %1\n")
                          .arg(1000 + pair)
                          .arg(created)
                          .toUtf8());
        }
    }
}

void waitUntilRefreshed(Workspace& workspace)
{
    while (workspace.isRefreshing()) {
        QEventLoop loop;
        QObject::connect(&workspace, &Workspace::refreshed, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void BM_FixDuplicatePairs(benchmark::State& state)
{
    QTemporaryDir folder;
    qputenv("AGENDO_SCOUTRY_CONFIG_DIR", folder.filePath("config").toUtf8());
    auto store = std::make_unique<DefaultsStore>(folder.filePath("defaults.json"));
    AppSettings settings(*store);
    // The corpus stays as written: selecting its folder would complete the front matter.
    settings.setAutoAssignIDs(false);
    ScriptedDialogs dialogs;
    ManualClock clock;
    const QString root = folder.filePath("repo");
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        writeDuplicatePairs(root);
        auto workspace = Workspace::open(root, {settings, dialogs, clock});
        workspace->stopWatching();
        waitUntilRefreshed(*workspace);
        if (workspace->duplicates().size() != pairCount) qFatal("the corpus has no %d duplicate pairs", pairCount);
        state.ResumeTiming();

        fixDuplicates(*workspace);
        waitUntilRefreshed(*workspace);
        left = workspace->duplicates().size();
    }
    state.counters["pairs"] = pairCount;
    state.counters["left"] = double(left);
}
BENCHMARK(BM_FixDuplicatePairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The core's share: the same renumberings called directly, without a workspace.
void BM_CoreRenumberPairs(benchmark::State& state)
{
    QTemporaryDir folder;
    qputenv("AGENDO_SCOUTRY_CONFIG_DIR", folder.filePath("config").toUtf8());
    const QString root = folder.filePath("repo");
    for (auto _ : state) {
        state.PauseTiming();
        writeDuplicatePairs(root);
        const auto repo = AgendoRepo::open(root);
        const QList<DuplicateId> duplicates = repo->duplicateIds();
        state.ResumeTiming();
        for (const DuplicateId& duplicate : duplicates) repo->renumber(duplicate.mdPaths[1]);
    }
}
BENCHMARK(BM_CoreRenumberPairs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace agendo::ui

int main(int argc, char** argv)
{
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    QCoreApplication app(argc, argv);
    return agendo::ui::runBenchmarks(argc, argv);
}
