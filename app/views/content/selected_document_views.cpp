/*
 * Builds the widgets around the editor for the selected document and replaces them when the
 * selection changes. rebuild() takes down the old set, attachments tab included, before it builds
 * the next. The tab then comes and goes with the document's own signal.
 */
#include "views/content/selected_document_views.h"

#include "kit/divider.h"
#include "model/document.h"
#include "model/workspace.h"
#include "views/content/attachments_tab_view.h"
#include "views/content/document_tabs_bar.h"
#include "views/content/editor_action_strip.h"
#include "views/content/item_header_view.h"

#include <QFrame>
#include <QLayout>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace agendo::ui {

SelectedDocumentViews::SelectedDocumentViews(Workspace& workspace, AssistantModel& assistant, CaretProbe caret,
                                             QWidget& above, QStackedLayout& editorArea, QWidget& below,
                                             QObject* parent)
    : QObject(parent),
      workspace_(workspace),
      assistant_(assistant),
      caret_(std::move(caret)),
      above_(above),
      editorArea_(editorArea),
      below_(below)
{
    connect(&workspace, &Workspace::selectedDocumentChanged, this, &SelectedDocumentViews::rebuild);
    rebuild();
}

void SelectedDocumentViews::rebuild()
{
    Document* document = workspace_.selected();
    // The same document passes through again if it has no views yet, as one that was pending when
    // selected, so a later signal can build them.
    if (document == document_ && (top_ || !document)) return;
    // Otherwise the document left behind could still open or close the tab of the new one.
    if (document_) disconnect(document_, nullptr, this, nullptr);
    // Each may be running the handler that changed the selection.
    for (QWidget* old : {top_.data(), static_cast<QWidget*>(strip_.data())}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    top_ = nullptr;
    header_ = nullptr;
    strip_ = nullptr;
    removeAttachmentsTab();
    document_ = document;
    if (!document || document->isPendingNewFile()) return;

    top_ = new QWidget(&above_);
    auto* column = new QVBoxLayout(top_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ItemHeaderView(workspace_, assistant_, *document, top_);
    column->addWidget(header_);
    column->addWidget(new DocumentTabsBar(workspace_, *document, top_));
    column->addWidget(divider(QFrame::HLine, top_));
    above_.layout()->addWidget(top_);
    top_->show();

    strip_ = new EditorActionStrip(workspace_, *document, assistant_, caret_, &below_);
    below_.layout()->addWidget(strip_);
    if (!document->inReview()) strip_->show();

    connect(document, &Document::showAttachmentsChanged, this, &SelectedDocumentViews::showAttachments);
    // The signal reports changes only; a document may already be showing its attachments when it
    // is selected.
    showAttachments();
}

void SelectedDocumentViews::showAttachments()
{
    if (!document_ || !document_->showAttachments()) return removeAttachmentsTab();
    // A repeated signal keeps the open tab and its state.
    if (attachmentsTab_) return;
    attachmentsTab_ = new AttachmentsTabView(workspace_, *document_);
    editorArea_.addWidget(attachmentsTab_);
    emit attachmentsTabChanged();
    // Focus comes after the signal, when directly connected listeners have had their chance to
    // bring the tab forward.
    attachmentsTab_->table().setFocus();
}

void SelectedDocumentViews::removeAttachmentsTab()
{
    if (!attachmentsTab_) return;
    // Insert Link closes the tab from its own menu.
    editorArea_.removeWidget(attachmentsTab_);
    attachmentsTab_->hide();
    attachmentsTab_->deleteLater();
    // Cleared before the signal, so that listeners asking attachmentsTab() get null although
    // deletion is still pending.
    attachmentsTab_ = nullptr;
    emit attachmentsTabChanged();
}

}  // namespace agendo::ui
