// The views around the editor over a small repo of their own: appending two
// links to a 1 MB document (the text work and the edit of the open document,
// without copying files), the item header rebuilt for an item with 50
// attachments, and the attachments tab reloading 500.
#include "kit/desktop_hooks.h"
#include "model/assistant/assistant_model.h"
#include "model/document.h"
#include "model/strip_attachments.h"
#include "testing/bench_workspace.h"
#include "testing/shared_fixture.h"
#include "views/content/attachments_tab_view.h"
#include "views/content/item_header_view.h"

#include "agendo_core_wrappers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

// An item with `count` attachments, listed in its front matter.
QString itemWithAttachments(const QString& root, const QString& name, int count)
{
    const QString folder = QStringLiteral(".plans/features/") + name;
    write(root + "/" + folder + "/README.md",
          QStringLiteral("---\nid: FEAT-%1\ntype: feature\ntitle: Many\nstatus: planned\n---\n\n# Many\n").arg(count).toUtf8());
    for (int index = 0; index < count; ++index) {
        write(root + "/" + folder + QStringLiteral("/attachments/file %1.pdf").arg(index), "%PDF-1.4");
    }
    return folder + "/README.md";
}

struct Window : BenchWorkspace {
    Window()
    {
        // Below the configuration, whose files are then no part of the repo.
        const QString repo = folder.filePath(QStringLiteral("repo"));
        write(repo + "/.plans/features/.agendo.toml", "kind = \"features\"\nformat = 1\n");
        fifty = itemWithAttachments(repo, "FEAT-fifty", 50);
        fiveHundred = itemWithAttachments(repo, "FEAT-five-hundred", 500);
        open(repo);
        // The lists are written once; reloading then finds them in step.
        workspace->repo()->reconcileAttachments(fifty);
        workspace->repo()->reconcileAttachments(fiveHundred);
        assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
    }

    std::unique_ptr<AssistantModel> assistant;
    QString fifty;
    QString fiveHundred;
};

// About 1 MB of prose with an attachments section in the middle.
QString megabyteText()
{
    QString text = QStringLiteral("---\nid: FEAT-1\ntype: feature\n---\n\n# Big\n\n");
    const QString paragraph = QStringLiteral("Some words of a long planning text that goes on and on. ").repeated(4) + "\n\n";
    while (text.size() < 500'000) text += paragraph;
    text += QStringLiteral("## Attachments\n\n- [old.pdf](attachments/old.pdf)\n\n## Notes\n\n");
    while (text.size() < 1'000'000) text += paragraph;
    return text;
}

const QList<AttachLink> twoLinks{{true, QStringLiteral("![shot 1.png](images/shot%201.png)")},
                                 {false, QStringLiteral("[my notes.pdf](attachments/my%20notes.pdf)")}};

void BM_AppendTwoLinksTo1MB(benchmark::State& state)
{
    const QString text = megabyteText();
    for (auto _ : state) benchmark::DoNotOptimize(appendLinks(twoLinks, text));
}
BENCHMARK(BM_AppendTwoLinksTo1MB)->Unit(benchmark::kMillisecond);

void BM_WriteTwoLinksInto1MBDocument(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    const QString text = megabyteText();
    Document document(*w.workspace, QStringLiteral(".plans/features/big.md"), DiskText{text, false});
    for (auto _ : state) {
        state.PauseTiming();
        document.reload(DiskText{text, false});
        state.ResumeTiming();
        document.applyEdit(appendLinks(twoLinks, document.text()), QStringLiteral("Insert Links"));
    }
}
BENCHMARK(BM_WriteTwoLinksInto1MBDocument)->Unit(benchmark::kMillisecond);

void BM_HeaderRebuildWith50Attachments(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    Document* document = w.workspace->open(w.fifty, true);
    ItemHeaderView header(*w.workspace, *w.assistant, *document);
    header.resize(1000, 80);
    for (auto _ : state) {
        header.rebuild();
        // What the event loop does next (layout requests, deleting the replaced rows) is part of the cost.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_HeaderRebuildWith50Attachments)->Unit(benchmark::kMillisecond);

void BM_AttachmentsTabReload500(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    Document* document = w.workspace->open(w.fiveHundred, true);
    AttachmentsTabView tab(*w.workspace, *document);
    for (auto _ : state) tab.reload();
}
BENCHMARK(BM_AttachmentsTabReload500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agendo::ui
