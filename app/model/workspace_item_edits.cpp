// Item field edits: approval, status, priority and progress fields, for one
// item or for the selected items.
#include "model/workspace.h"

#include "agendo_core_wrappers.h"
#include "model/document.h"
#include "model/item_field_edits.h"

namespace agendo::ui {
namespace {

QString approvalActionName(bool approved)
{
    return approved ? QStringLiteral("Approve") : QStringLiteral("Withdraw Approval");
}

// Copies, not pointers into the item list: saving an open item replaces that
// list while a bulk edit goes on.
QHash<QString, ItemSummary> itemsByPath(const QList<ItemSummary>& items)
{
    QHash<QString, ItemSummary> byPath;
    for (const ItemSummary& item : items) byPath.insert(item.mdPath, item);
    return byPath;
}

// Whether the bug at `mdPath` is verified; none when it is no bug. An open
// document answers from its own front matter: the item list may show another
// folder, and the user acts on the document they see.
std::optional<bool> bugVerified(const Document* document, const QHash<QString, ItemSummary>& listed,
                                const QString& mdPath)
{
    if (document) {
        if (document->info().itemType != ItemType::bug) return std::nullopt;
        return isVerifiedBug(document->info());
    }
    const auto item = listed.constFind(mdPath);
    if (item == listed.cend() || item->itemType != ItemType::bug) return std::nullopt;
    return isVerifiedBug(*item);
}

}  // namespace

// The editor takes the change as one undo step; the user's unsaved typing is
// saved with it, as the autosave would have done a moment later.
void Workspace::editInDocument(Document& document, const QString& newText, const QString& actionName)
{
    document.applyEdit(newText, actionName);
    document.save();
}

// An open file that is no item goes to the core as a closed one does: it
// refuses it, with its reason, and writes nothing.
bool Workspace::editField(const QString& mdPath, const std::function<QString(const QString&)>& editText,
                          const QString& actionName, const std::function<void()>& editFile)
{
    Document* document = documentFor(mdPath);
    if (document && repo_->isItemFile(mdPath)) {
        // The assistant's proposal was made on the text as it stands.
        if (document->inReview()) {
            emit beep();
            return false;
        }
        editInDocument(*document, editText(document->text()), actionName);
        return true;
    }
    try {
        editFile();
        return true;
    } catch (const AgendoError& error) {
        report(error);
        return false;
    }
}

void Workspace::setApproved(const QString& mdPath, bool approved)
{
    const bool done = editField(
        mdPath, [&](const QString& text) { return setApprovedInText(text, approved); }, approvalActionName(approved),
        [&] { repo_->setApproved(mdPath, approved); });
    loadItems();
    if (!done) return;
    emit flash(approved ? QStringLiteral("Approved for implementation.")
                        : QStringLiteral("Approval withdrawn. Agents won't implement this item."));
}

void Workspace::setStatus(const QString& mdPath, const QString& status)
{
    editField(
        mdPath, [&](const QString& text) { return applyStatusInText(text, status); }, QStringLiteral("Set Status"),
        [&] { repo_->setStatus(mdPath, status); });
    loadItems();
}

void Workspace::setPriority(const QString& mdPath, const QString& priority)
{
    setPriority(QStringList{mdPath}, priority);
}

void Workspace::setProgressField(const QString& mdPath, const QString& key, const QString& value)
{
    editField(
        mdPath, [&](const QString& text) { return setFieldInText(text, key, value); }, progressFieldActionName(key),
        [&] { repo_->setProgressField(mdPath, key, value); });
    loadItems();
}

void Workspace::setApproved(const QStringList& mdPaths, bool approved)
{
    const QHash<QString, ItemSummary> listed = itemsByPath(items_);
    int changed = 0;
    int skipped = 0;
    for (const QString& mdPath : mdPaths) {
        const auto item = listed.constFind(mdPath);
        if (item == listed.cend() || !item->itemType) continue;
        const Document* document = documentFor(mdPath);
        if (document && document->inReview()) {
            ++skipped;
            continue;
        }
        const bool current = document ? document->info().approved.value_or(false) : itemIsApproved(*item);
        if (current == approved) continue;
        const bool done = editField(
            mdPath, [&](const QString& text) { return setApprovedInText(text, approved); },
            approvalActionName(approved), [&] { repo_->setApproved(mdPath, approved); });
        if (done) ++changed;
    }
    loadItems();
    emit flash(bulkApprovalMessage(approved, changed, skipped));
}

void Workspace::setVerified(const QStringList& mdPaths, bool verified)
{
    const QHash<QString, ItemSummary> listed = itemsByPath(items_);
    const QString status = verified ? QStringLiteral("verified") : QStringLiteral("fixed");
    const QString actionName = verified ? QStringLiteral("Mark as Verified") : QStringLiteral("Mark as Not Verified");
    int changed = 0;
    int skipped = 0;
    for (const QString& mdPath : mdPaths) {
        const Document* document = documentFor(mdPath);
        const std::optional<bool> current = bugVerified(document, listed, mdPath);
        if (!current || *current == verified) continue;
        if (document && document->inReview()) {
            ++skipped;
            continue;
        }
        const bool done = editField(
            mdPath, [&](const QString& text) { return applyStatusInText(text, status); }, actionName,
            [&] { repo_->setStatus(mdPath, status); });
        if (done) ++changed;
    }
    loadItems();
    emit flash(bulkVerificationMessage(verified, mdPaths.size(), changed, skipped));
}

// The item list is read again once at the end: each read replaces the one
// before it, so reading after every path would only repeat the work.
void Workspace::setPriority(const QStringList& mdPaths, const QString& priority)
{
    for (const QString& mdPath : mdPaths) {
        editField(
            mdPath, [&](const QString& text) { return setFieldInText(text, QStringLiteral("priority"), priority); },
            QStringLiteral("Set Priority"), [&] { repo_->setPriority(mdPath, priority); });
    }
    loadItems();
}

}  // namespace agendo::ui
