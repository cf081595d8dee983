// The bar above the editor for the selected document. A spec shows its kind,
// title, Complete with AI and, where its folder has no agendo folder, Create
// Plans Folder. An item shows its type, id (or Assign ID), title, checklist
// progress, Complete with AI, approval, status, progress fields and priority
// in the first of three densities that fits the width, and below them its
// attachments as chips. Every choice goes
// to the workspace, which edits the document. The top row follows the
// document's front matter; the chips are read again when the attachments,
// the path or the saved file's front matter change, never while painting. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace agendo::ui {

class AssistantModel;
class Document;
class FitSwitcher;
class Workspace;

class ItemHeaderView : public QWidget {
    Q_OBJECT

public:
    enum class Density { full, narrow, narrowest };
    // The first density whose natural width (in Density order) is at most `available`, else the last.
    static Density densityFor(const QList<int>& naturalWidths, int available);

    ItemHeaderView(Workspace& workspace, AssistantModel& assistant, Document& document, QWidget* parent = nullptr);

    bool isSpecHeader() const { return specForm_; }
    Density density() const;

    // Completes the front matter of the text as edited, with the next free id.
    void assignID();

    void rebuild();
    void rebuildTopRow();
    void rebuildAttachments();

private:
    void buildSpecHeader();
    void buildItemHeader();
    void clear();

    Workspace& workspace_;
    AssistantModel& assistant_;
    QPointer<Document> document_;
    bool specForm_ = false;
    // The document is an item: one that isn't shows its title and checklist only.
    bool itemForm_ = false;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    FitSwitcher* topRow_ = nullptr;
    QWidget* attachmentRow_ = nullptr;
    // The saved front matter the chips were read from after a save; none when read for another reason.
    std::optional<QString> savedFrontMatterListed_;
};

}  // namespace agendo::ui
