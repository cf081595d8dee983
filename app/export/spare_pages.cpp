/*
 * A stack of loaded pages under one shared timer: `keep` puts a page on top, `take` hands out the
 * one kept last, and the timeout empties the stack.
 */
#include "export/spare_pages.h"

#include "export/export_page.h"

namespace agendo::ui {

SparePages::SparePages(QObject& owner, int most) : owner_(owner), most_(most)
{
    expiry_.setSingleShot(true);
    expiry_.setInterval(std::chrono::minutes(3));
    QObject::connect(&expiry_, &QTimer::timeout, [this] {
        while (ExportPage* page = take()) page->deleteLater();
    });
}

SparePages::~SparePages()
{
    qDeleteAll(pages_);
}

void SparePages::keep(ExportPage* page)
{
    if (pages_.size() >= most_) return page->deleteLater();
    pages_.append(page);
    page->setParent(&owner_);
    QObject::connect(page, &ExportPage::failed, &expiry_, [this, page] { drop(page); });
    // Starts the time over for all kept pages, not just the new one.
    expiry_.start();
}

ExportPage* SparePages::take()
{
    if (pages_.isEmpty()) return nullptr;
    ExportPage* page = pages_.takeLast();
    QObject::disconnect(page, nullptr, &expiry_, nullptr);
    if (pages_.isEmpty()) expiry_.stop();
    return page;
}

void SparePages::drop(ExportPage* page)
{
    QObject::disconnect(page, nullptr, &expiry_, nullptr);
    // Removed from the list before it is deleted, so that `take` can't hand out a page about to
    // go.
    pages_.removeOne(page);
    page->deleteLater();
}

}  // namespace agendo::ui
