// Export pages done with, kept loaded for the next export: a new page's
// renderer start and first runs of its scripts cost an export about a second
// of CPU each. Each renderer holds tens of megabytes, so they go after a few
// minutes unused, and each at once when its renderer ends. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

namespace agendo::ui {

class ExportPage;

class SparePages {
public:
    // Keeps up to `most` pages, as children of `owner`.
    SparePages(QObject& owner, int most);
    ~SparePages();
    SparePages(const SparePages&) = delete;
    SparePages& operator=(const SparePages&) = delete;

    // Keeps `page`, unless it keeps its most already: then `page` goes.
    void keep(ExportPage* page);
    // A kept page, now the caller's, or null.
    ExportPage* take();

private:
    void drop(ExportPage* page);

    QObject& owner_;
    int most_;
    QList<ExportPage*> pages_;
    QTimer expiry_;
};

}  // namespace agendo::ui
