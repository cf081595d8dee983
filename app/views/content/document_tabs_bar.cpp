/*
 * Two checkable segments write the document's choice between text and attachments and are drawn
 * from it. A click goes to the document alone, and its change signal then runs refresh, which sets
 * labels and check marks, so the bar holds no choice of its own. Changes of the path or of the
 * workspace's specs run the same refresh, since they decide the first label.
 */
#include "views/content/document_tabs_bar.h"

#include "model/document.h"
#include "model/workspace.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace agendo::ui {
namespace {

QToolButton* segment(const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

}  // namespace

DocumentTabsBar::DocumentTabsBar(Workspace& workspace, Document& document, QWidget* parent)
    : QWidget(parent),
      workspace_(workspace),
      document_(&document),
      text_(segment(QStringLiteral("documentTabs:text"), this)),
      attachments_(segment(QStringLiteral("documentTabs:attachments"), this))
{
    setObjectName(QStringLiteral("documentTabs"));
    setAccessibleName(QStringLiteral("Document tabs"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(0);
    // The exclusive group keeps one segment checked: clicking the checked segment again does not
    // clear it.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(text_);
    group->addButton(attachments_);
    attachments_->setText(QStringLiteral("Attachments"));
    attachments_->setAccessibleName(QStringLiteral("Attachments"));
    row->addWidget(text_);
    row->addWidget(attachments_);
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(text_, &QToolButton::clicked, this, [this] {
        if (document_) document_->setShowAttachments(false);
    });
    connect(attachments_, &QToolButton::clicked, this, [this] {
        if (document_) document_->setShowAttachments(true);
    });
    connect(&document, &Document::showAttachmentsChanged, this, &DocumentTabsBar::refresh);
    connect(&document, &Document::pathChanged, this, &DocumentTabsBar::refresh);
    connect(&workspace, &Workspace::specsChanged, this, &DocumentTabsBar::refresh);
    refresh();
}

void DocumentTabsBar::refresh()
{
    // The pointer is null once the document is gone, and the workspace's signal can still arrive
    // then.
    if (!document_) return;
    const QString first = workspace_.isSpec(document_->path()) ? QStringLiteral("Spec") : QStringLiteral("Item");
    text_->setText(first);
    text_->setAccessibleName(first);
    // The group ignores unchecking its checked button. When attachments turn on, this line leaves
    // the text segment checked, and checking the other one below clears it.
    text_->setChecked(!document_->showAttachments());
    attachments_->setChecked(document_->showAttachments());
}

}  // namespace agendo::ui
