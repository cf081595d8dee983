#include "window/document_editor.h"

#include "editor/markdown_text_view.h"
#include "model/app_settings.h"

namespace agendo::ui {

DocumentEditor::DocumentEditor(std::unique_ptr<Document> document, AppSettings& settings, TimerClock& clock)
    : settings_(settings),
      document_(std::move(document)),
      editor_(std::make_unique<EditorController>(document_->text(), clock))
{
    connect(editor_.get(), &EditorController::textEdited, this, [this] {
        if (!replacing_) document_->setText(editor_->textView().toPlainText());
    });
    connect(document_.get(), &Document::textReplaced, this, [this] {
        replacing_ = true;
        editor_->replaceAllText(document_->text(), false);
        replacing_ = false;
    });
    connect(&settings_, &AppSettings::fontNameChanged, this, &DocumentEditor::applyPreferences);
    connect(&settings_, &AppSettings::fontSizeChanged, this, &DocumentEditor::applyPreferences);
    connect(&settings_, &AppSettings::softWrapChanged, this, &DocumentEditor::applyPreferences);
    connect(&settings_, &AppSettings::lineNumbersChanged, this, &DocumentEditor::applyPreferences);
    applyPreferences();
}

DocumentEditor::~DocumentEditor() = default;

void DocumentEditor::applyPreferences()
{
    editor_->setBaseFont(settings_.editorFont());
    editor_->setSoftWrap(settings_.softWrap());
    editor_->setLineNumbersVisible(settings_.lineNumbers());
}

}  // namespace agendo::ui
