/*
 * Keeps a document's header current by replacing widgets instead of updating them in place.
 * rebuild() chooses between the spec form and the item form, records the choice in `specForm_` and
 * `itemForm_`, and fills a new `content_`. The two partial rebuilds rely on those flags and swap
 * one row of `content_` each. Signals of the document and the workspace start a partial rebuild,
 * or a full one where the form may have changed or a spec is shown. Replaced widgets are hidden at
 * once and deleted later.
 */
#include "views/content/item_header_view.h"

#include "agendo_core_wrappers.h"
#include "icons/symbol_icons.h"
#include "kit/fit_switcher.h"
#include "kit/palette_roles.h"
#include "model/dialogs.h"
#include "model/document.h"
#include "model/front_matter_part.h"
#include "model/item_attachments.h"
#include "model/workspace.h"
#include "views/content/elided_label.h"
#include "views/content/item_header_top_row.h"
#include "views/item/attachment_chip.h"
#include "views/item/complete_with_ai_button.h"
#include "views/item/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace agendo::ui {

ItemHeaderView::Density ItemHeaderView::densityFor(const QList<int>& naturalWidths, int available)
{
    // The index is cast straight to the enum, so the widths must come in the order of Density.
    // With widths 600, 420 and 300, a space of 450 gives index 1, narrow, and a space of 200 gives
    // index 2, narrowest.
    return static_cast<Density>(FitSwitcher::firstFitting(naturalWidths, available));
}

ItemHeaderView::ItemHeaderView(Workspace& workspace, AssistantModel& assistant, Document& document, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      assistant_(assistant),
      document_(&document),
      layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("itemHeader"));
    setAutoFillBackground(true);
    layout_->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The braced list deduces a single type, so only signals with the same parameters can share
    // this loop.
    for (auto signal : {&Document::infoChanged, &Document::progressChanged}) {
        connect(&document, signal, this, &ItemHeaderView::rebuildTopRow);
    }
    // A spec's header has no top row of its own: its title is rebuilt with the whole header.
    connect(&document, &Document::titleChanged, this, [this] { specForm_ ? rebuild() : rebuildTopRow(); });
    // A reload may bring another attachment list, as a reconcile that rewrote the file does.
    for (auto signal : {&Document::inReviewChanged, &Document::textReplaced}) {
        // Both calls return early for a spec, whose header therefore stays as it is here.
        connect(&document, signal, this, [this] {
            rebuildTopRow();
            rebuildAttachments();
        });
    }
    connect(&document, &Document::pathChanged, this, &ItemHeaderView::rebuild);
    // The chips come from the front matter: a save that kept it (an autosave of the body) needs
    // no new reading of the file.
    connect(&document, &Document::saved, this, [this] {
        // An unset `savedFrontMatterListed_` equals no string, so the first save after any other
        // reading lists the files again. The value is stored after rebuildAttachments() because
        // that method resets it.
        QString frontMatter = frontMatterPart(document_->text());
        if (frontMatter == savedFrontMatterListed_) return;
        rebuildAttachments();
        savedFrontMatterListed_ = std::move(frontMatter);
    });
    // The spec may have gained its plans folder ("Create Plans Folder"), or the document become a spec.
    connect(&workspace, &Workspace::specsChanged, this, [this] {
        // The flag catches a document that was a spec until now, the lookup one that has just
        // become a spec.
        if (document_ && (specForm_ || workspace_.spec(document_->path()))) rebuild();
    });
    // A folder that became an agendo folder makes its files items, and one that stopped being one not.
    connect(&workspace, &Workspace::scanned, this, [this] {
        // The form is rebuilt only when the answer differs from the one the header was built with.
        // The other branch is also reached without a document, which rebuildTopRow() checks for
        // itself.
        if (document_ && !specForm_ && workspace_.repo()->isItemFile(document_->path()) != itemForm_) rebuild();
        else rebuildTopRow();
    });
    connect(&workspace, &Workspace::attachmentsVersionChanged, this, &ItemHeaderView::rebuildAttachments);
    rebuild();
}

ItemHeaderView::Density ItemHeaderView::density() const
{
    // A negative form is raised to 0 and so reads as full, the same answer as for a header without
    // a top row.
    return topRow_ ? static_cast<Density>(std::max(0, topRow_->currentForm())) : Density::full;
}

namespace {

// The widget may be running the handler that led here (a menu choice, a
// click): it goes once that handler is over.
void retire(QWidget* widget)
{
    // Null is accepted, so callers can pass a row that was not built yet. Hiding comes first
    // because deletion waits for the event loop, and until then the old widget would show beside
    // its replacement.
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}

}  // namespace

void ItemHeaderView::clear()
{
    // Both rows are children of `content_` and are deleted with it. Their pointers must be cleared
    // here, or the next partial rebuild would retire a widget that is already gone.
    retire(content_);
    content_ = nullptr;
    topRow_ = nullptr;
    attachmentRow_ = nullptr;
}

void ItemHeaderView::rebuild()
{
    clear();
    if (!document_) return;
    // The flags are set before anything is built, since the row builders test them. A spec is
    // never treated as an item, even if its path would pass as an item file.
    specForm_ = workspace_.spec(document_->path()) != nullptr;
    itemForm_ = !specForm_ && workspace_.repo()->isItemFile(document_->path());
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    if (specForm_) buildSpecHeader();
    else buildItemHeader();
}

void ItemHeaderView::buildSpecHeader()
{
    // Dereferenced without a check: rebuild() comes here only after the same lookup found a spec.
    const SpecFile& spec = *workspace_.spec(document_->path());
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    const int side = QFontMetrics(font()).height();
    row->addWidget(symbolLabel(QStringLiteral("scroll.fill"), paletteColor(PaletteRole::teal, palette()), side, content_));
    auto* kind = new QLabel(spec.dir.isEmpty() ? QStringLiteral("Spec") : QStringLiteral("Spec \u00B7 ") + spec.dir,
                            content_);
    kind->setObjectName(QStringLiteral("specKind"));
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    kind->setFont(bold);
    row->addWidget(kind);
    auto* title = new ElidedLabel(document_->title(), 30, 60, content_);
    title->setObjectName(QStringLiteral("itemTitle"));
    row->addWidget(title, 1);
    row->addWidget(new CompleteWithAIButton(assistant_, *document_, false, content_));
    if (!spec.hasAgendoFolder) {
        // The click handler keeps its own copy of the folder, so it doesn't depend on the spec
        // object still existing when the button is pressed.
        const QString dir = spec.dir;
        auto* create = new QPushButton(dir.isEmpty() ? QStringLiteral("Create Plans Folder")
                                                     : QStringLiteral("Create Plans Folder Here"),
                                       content_);
        create->setObjectName(QStringLiteral("createPlansFolder"));
        // For the folder "api" this reads "Create api/plans with features…"; for an empty folder
        // the prefix drops out and it reads "Create plans with features…".
        create->setToolTip(QStringLiteral("Create %1plans with features, bugs and tasks folders and agent instructions")
                               .arg(dir.isEmpty() ? QString() : dir + u'/'));
        connect(create, &QPushButton::clicked, this, [this, dir] {
            // An empty folder is passed on as no value at all, not as an empty string.
            workspace_.initialize(dir.isEmpty() ? std::nullopt : std::optional<QString>(dir));
        });
        row->addWidget(create);
    }
    content_->setToolTip(spec.dir.isEmpty()
                             ? QStringLiteral("The repo's spec: the big picture that features and bugs fit into.")
                             : QStringLiteral("The spec of the \u201C%1\u201D component.").arg(spec.dir));
}

void ItemHeaderView::buildItemHeader()
{
    // The column must be installed before the rows are built, as both row builders fetch it
    // through `content_->layout()`. For a document that is no item, only the top row is added.
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(12, 6, 12, 6);
    column->setSpacing(6);
    rebuildTopRow();
    rebuildAttachments();
}

void ItemHeaderView::rebuildTopRow()
{
    // The spec test also protects the cast below: a spec's `content_` has a horizontal layout, not
    // a QVBoxLayout.
    if (!document_ || specForm_ || !content_) return;
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    retire(topRow_);
    topRow_ = buildTopRow(workspace_, assistant_, *document_, itemForm_, [this] { assignID(); });
    topRow_->setParent(content_);
    // Inserted at 0 because an attachment row may already be in the column. The retired row can
    // still be there too, but a hidden widget takes no space in a layout.
    column->insertWidget(0, topRow_);
    topRow_->remeasure();
}

void ItemHeaderView::rebuildAttachments()
{
    // Reset before the early return, so every call forgets the remembered front matter. Only the
    // handler of Document::saved fills it in again, after this method has returned.
    savedFrontMatterListed_.reset();
    if (!document_ || !itemForm_ || !content_) return;
    auto* column = static_cast<QVBoxLayout*>(content_->layout());
    retire(attachmentRow_);
    attachmentRow_ = new QWidget(content_);
    attachmentRow_->setObjectName(QStringLiteral("attachmentRow"));
    auto* row = new QHBoxLayout(attachmentRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont caption = captionFont(font());
    const int side = QFontMetrics(caption).height();
    row->addWidget(symbolLabel(QStringLiteral("paperclip"), paletteColor(PaletteRole::secondary, palette()), side,
                               attachmentRow_));
    QList<AttachmentInfo> attachments;
    try {
        for (AttachmentInfo& attachment : workspace_.repo()->listAttachments(document_->path())) {
            attachments.append(std::move(attachment));
        }
    } catch (const std::exception&) {
        // The row then says there are none.
    }
    if (attachments.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("No attachments. Drop files here, or paste images into the text."),
                                 attachmentRow_);
        empty->setObjectName(QStringLiteral("noAttachments"));
        empty->setFont(caption);
        QPalette tertiary = empty->palette();
        tertiary.setColor(QPalette::WindowText, paletteColor(PaletteRole::tertiary, palette()));
        empty->setPalette(tertiary);
        row->addWidget(empty);
    } else {
        auto* scroll = new QScrollArea(attachmentRow_);
        scroll->setObjectName(QStringLiteral("attachmentChips"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The chips' widget grows with the scroll area, and the stretch after the last chip keeps
        // the chips packed to the left.
        scroll->setWidgetResizable(true);
        auto* chips = new QWidget;
        auto* chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(0, 0, 0, 0);
        chipRow->setSpacing(4);
        for (const AttachmentInfo& attachment : attachments) {
            chipRow->addWidget(new AttachmentChip(workspace_, *document_, attachment, chips));
        }
        chipRow->addStretch(1);
        scroll->setWidget(chips);
        // Measured after the chips are in, since the height comes from their layout. With both
        // scroll bars off, nothing else needs room.
        scroll->setFixedHeight(chips->sizeHint().height());
        row->addWidget(scroll, 1);
    }
    // Without chips this stretch pushes the add button to the right edge. With chips the scroll
    // area already takes the spare width, so the stretch is 0.
    row->addStretch(attachments.isEmpty() ? 1 : 0);
    auto* add = new QToolButton(attachmentRow_);
    add->setObjectName(QStringLiteral("attachFiles"));
    add->setAutoRaise(true);
    add->setIcon(symbolIcon(QStringLiteral("plus")));
    add->setToolTip(QStringLiteral("Attach Files\u2026"));
    add->setAccessibleName(QStringLiteral("Attach Files\u2026"));
    // Stays correct without its own connection, because inReviewChanged builds this row anew.
    add->setEnabled(!document_->inReview());
    connect(add, &QToolButton::clicked, this, [this] {
        if (document_) pickAttachments(workspace_, *document_);
    });
    row->addWidget(add);
    column->addWidget(attachmentRow_);
}

void ItemHeaderView::assignID()
{
    if (!document_ || document_->inReview()) return;
    std::optional<QString> completed;
    try {
        // Works on the text in the editor, unsaved edits included, and hands back the whole new
        // text. No value means that the kind of item could not be determined, which is answered
        // with an alert and leaves the document untouched.
        completed = workspace_.repo()->completeFrontMatterInText(document_->path(), document_->text());
    } catch (const AgendoError& error) {
        workspace_.report(error);
        return;
    }
    if (!completed) {
        Alert alert;
        alert.message = QStringLiteral(
            "Agendo Scoutry can't tell whether this is a feature or a bug. Add `type: feature` or `type: bug` to its "
            "front matter, or move it into a features or bugs folder.");
        alert.buttons = {QStringLiteral("OK")};
        workspace_.dialogs().runAlert(alert);
        return;
    }
    document_->applyEdit(*completed, QStringLiteral("Assign ID"));
    // The save may ask in a nested event loop, where the header may be built anew and this one go.
    Workspace& workspace = workspace_;
    document_->save();
    workspace.loadItems();
}

}  // namespace agendo::ui
