/*
 * Holds one page at most, with a single-shot timer that starts when the page is kept and stops
 * when it is taken.
 */
#include "export/spare_page.h"

#include "export/export_page.h"

#include <utility>

namespace agendo::ui {

SparePage::SparePage(QObject& owner) : owner_(owner)
{
    expiry_.setSingleShot(true);
    expiry_.setInterval(std::chrono::minutes(3));
    QObject::connect(&expiry_, &QTimer::timeout, [this] { drop(); });
}

SparePage::~SparePage()
{
    delete page_;
}

void SparePage::keep(ExportPage* page)
{
    if (page_) return page->deleteLater();
    page_ = page;
    page->setParent(&owner_);
    // The timer is the connection's context, as this class is no QObject; `take` cuts exactly
    // these connections by naming it.
    QObject::connect(page, &ExportPage::failed, &expiry_, [this] { drop(); });
    expiry_.start();
}

ExportPage* SparePage::take()
{
    expiry_.stop();
    if (page_) QObject::disconnect(page_, nullptr, &expiry_, nullptr);
    return std::exchange(page_, nullptr);
}

void SparePage::drop()
{
    if (ExportPage* page = take()) page->deleteLater();
}

}  // namespace agendo::ui
