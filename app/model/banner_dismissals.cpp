/*
 * Reads and rewrites the list of dismissed roots under the caller's key. Both functions normalize
 * the root first, so that different spellings of it can match.
 */
#include "model/banner_dismissals.h"

#include "model/defaults_store.h"
#include "model/repo_lists.h"

namespace agendo::ui {
namespace {

constexpr qsizetype dismissalCapacity = 200;

}  // namespace

bool isBannerDismissed(const DefaultsStore& store, const QString& key, const QString& root)
{
    return store.stringListValue(key).value_or(QStringList()).contains(RepoLists::normalize(root));
}

void dismissBanner(DefaultsStore& store, const QString& key, const QString& root)
{
    QStringList dismissed = store.stringListValue(key).value_or(QStringList());
    dismissed.append(RepoLists::normalize(root));
    // New entries go to the end, so cutting at the front drops the oldest: of 201 entries the
    // first one goes.
    if (dismissed.size() > dismissalCapacity) dismissed.remove(0, dismissed.size() - dismissalCapacity);
    store.setStringList(key, dismissed);
}

}  // namespace agendo::ui
