// A document shown in the window, bound to its editor: typing reaches the
// document (dirty state, autosave), and the document's own replacements
// (reloads, the "updated:" date) reach the editor. The editor follows the
// font, wrapping and line-number preferences.
#pragma once

#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/document.h"

#include <QObject>

#include <memory>

namespace agendo::ui {

class AppSettings;

class DocumentEditor : public QObject {
    Q_OBJECT
public:
    DocumentEditor(std::unique_ptr<Document> document, AppSettings& settings, TimerClock& clock);
    ~DocumentEditor() override;

    Document& document() const { return *document_; }
    EditorController& editor() const { return *editor_; }

private:
    void applyPreferences();

    AppSettings& settings_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<EditorController> editor_;
    // Set while the document's text is written into the editor, so it isn't taken back as typing.
    bool replacing_ = false;
};

}  // namespace agendo::ui
