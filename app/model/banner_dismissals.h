// The per-repo dismissals of the sidebar's banners: under one defaults key, a
// list of normalized repo roots, oldest first; the 200 newest are kept, so an
// old dismissal can drop out and its banner appear again.
#pragma once

#include <QString>

namespace agendo::ui {

class DefaultsStore;

bool isBannerDismissed(const DefaultsStore& store, const QString& key, const QString& root);
// Appended even when already there, so that a repeated dismissal counts as the newest.
void dismissBanner(DefaultsStore& store, const QString& key, const QString& root);

}  // namespace agendo::ui
