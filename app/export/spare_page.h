// An export page done with, kept loaded for the next export: a new page's
// renderer start and first runs of its scripts cost an export hundreds of
// milliseconds. Its renderer holds tens of megabytes, so it goes after a few
// minutes unused, and at once when its renderer ends. Main thread only.
#pragma once

#include <QObject>
#include <QTimer>

namespace agendo::ui {

class ExportPage;

class SparePage {
public:
    // Kept pages are children of `owner`.
    explicit SparePage(QObject& owner);
    ~SparePage();
    SparePage(const SparePage&) = delete;
    SparePage& operator=(const SparePage&) = delete;

    // Keeps `page`; of pages given back side by side, one is kept and the others go.
    void keep(ExportPage* page);
    // The kept page, now the caller's, or null.
    ExportPage* take();

private:
    void drop();

    QObject& owner_;
    ExportPage* page_ = nullptr;
    QTimer expiry_;
};

}  // namespace agendo::ui
