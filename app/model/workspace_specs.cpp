// Spec files and repo set-up: which paths are specs, Set Up, New Spec and the
// set-up banner with its per-repo dismissal.
#include "model/workspace.h"

#include "agendo_core_wrappers.h"
#include "model/app_settings.h"
#include "model/banner_dismissals.h"
#include "model/document.h"

#include <QFileInfo>

#include <algorithm>

namespace agendo::ui {
namespace {

// Answers questions about the repo's specs from the list in specs_, and creates missing ones
// through repo_. The lookups only read state, while the two creating methods let the core write
// first, then call refresh() and only then open what was made. An AgendoError is reported and ends
// the method before anything is refreshed or opened.
const QString dismissedBannersKey = QStringLiteral("setupBanner.dismissed");

}  // namespace

// The pointer leads into specs_ itself, so don't keep it across a call that may change that list,
// such as refresh().
const SpecFile* Workspace::spec(const QString& mdPath) const
{
    const auto found =
        std::find_if(specs_.begin(), specs_.end(), [&](const SpecFile& spec) { return spec.mdPath == mdPath; });
    return found == specs_.end() ? nullptr : &*found;
}

bool Workspace::isSpec(const QString& mdPath) const
{
    return spec(mdPath) != nullptr;
}

// The root spec is the one whose dir is empty.
const SpecFile* Workspace::rootSpec() const
{
    const auto found = std::find_if(specs_.begin(), specs_.end(), [](const SpecFile& spec) { return spec.dir.isEmpty(); });
    return found == specs_.end() ? nullptr : &*found;
}

bool Workspace::hasSpec(const QString& folder) const
{
    return std::any_of(specs_.begin(), specs_.end(), [&](const SpecFile& spec) { return spec.dir == folder; });
}

bool Workspace::needsSetUp() const
{
    // Before the first scan both lists may be empty just because nothing was read, so scanned_
    // keeps a repo from being called incomplete too early.
    return scanned_ && (rootSpec() == nullptr || agendoFolders().isEmpty());
}

bool Workspace::showsSetupBanner() const
{
    if (!needsSetUp()) return false;
    return !isBannerDismissed(context_.settings.defaults(), dismissedBannersKey, rootPath_);
}

void Workspace::dismissSetupBanner()
{
    dismissBanner(context_.settings.defaults(), dismissedBannersKey, rootPath_);
    emit setupBannerChanged();
}

void Workspace::initialize(const std::optional<QString>& folder)
{
    InitResult created;
    try {
        created = repo_->initialize(folder);
    } catch (const AgendoError& error) {
        report(error);
        return;
    }
    refresh();
    // Only the first created folder is selected, and the message below names only that one.
    if (!created.folders.isEmpty()) setSelectedFolder(created.folders.front().relPath);
    if (created.spec) open(created.spec->mdPath, true);

    QStringList parts;
    if (created.spec) parts.append(created.spec->mdPath);
    if (!created.folders.isEmpty()) {
        parts.append(created.folders.front().relPath + QStringLiteral("/ with features, bugs and tasks folders"));
    }
    if (!parts.isEmpty()) {
        emit flash(QStringLiteral("Created %1.").arg(parts.join(QStringLiteral(" and "))));
        return;
    }
    // Reaching this point means the core succeeded but had nothing to create.
    const QString place = folder ? QStringLiteral("\u201C%1\u201D").arg(*folder)
                                 : QFileInfo(rootPath_).fileName();
    emit flash(place + QStringLiteral(" already has a spec.md and an agendo folder."));
}

void Workspace::newSpec(const std::optional<QString>& folder)
{
    SpecFile created;
    try {
        created = repo_->createSpec(folder);
    } catch (const AgendoError& error) {
        report(error);
        return;
    }
    refresh();
    open(created.mdPath, true);
    emit flash(QStringLiteral("Created %1.").arg(created.mdPath));
}

}  // namespace agendo::ui
