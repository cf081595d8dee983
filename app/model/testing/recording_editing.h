// Stands in for the editor of a document while it lives: the changes the document makes for
// the user are applied to its text and kept as the undo steps an editor would make of them, and
// every change but a whole new text is told back as the user's edit, as an editor tells typing.
#pragma once

#include "model/document.h"

#include <QTextCursor>

#include <vector>

namespace agendo::ui {

class RecordingEditing : public DocumentEditing {
public:
    struct Step {
        scrivlet::Range range;
        QString replacement;
        QString actionName;
        bool joinsLastStep = false;
    };

    explicit RecordingEditing(Document& document)
        : document_(document),
          told_(QObject::connect(&document.textDocument(), &QTextDocument::contentsChanged, [this] {
              if (!replacing_) document_.editorChangedText();
          }))
    {
        document_.setEditing(this);
    }
    ~RecordingEditing() override
    {
        QObject::disconnect(told_);
        document_.setEditing(nullptr);
    }
    RecordingEditing(const RecordingEditing&) = delete;
    RecordingEditing& operator=(const RecordingEditing&) = delete;

    // Every change the document handed over, in order.
    std::vector<Step> steps;

    void applyEdit(scrivlet::Range range, const QString& replacement, const QString& actionName,
                   bool joinsLastStep) override
    {
        QTextCursor cursor(&document_.textDocument());
        cursor.setPosition(int(range.location));
        cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
        steps.push_back({range, replacement, actionName, joinsLastStep});
        cursor.insertText(replacement);
    }

    void replaceAll(const QString& text) override
    {
        replacing_ = true;
        document_.textDocument().setPlainText(text);
        replacing_ = false;
    }

private:
    Document& document_;
    bool replacing_ = false;
    QMetaObject::Connection told_;
};

}  // namespace agendo::ui
