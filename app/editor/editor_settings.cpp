// The preferences the editor follows: font, line height, wrapping, line numbers, spell checking,
// and those read when they are used.
#include "editor/editor_controller.h"

#include "editor/inline_display.h"
#include "editor/markdown_document_layout.h"
#include "editor/markdown_text_view.h"
#include "editor/table_assist.h"
#include "model/app_settings.h"

#include <QTimer>

namespace agendo::ui {

namespace {

// Carries the user's preferences into the text view, its layout, the highlighter and the spell
// checker. Observing the settings applies them once, then again after changes, gathered by a
// debouncer with this pause. Highlighting the whole text is costly, so the setters report whether
// anything changed and one pass follows at the end. Other preferences are read through settings_
// at the moment of use, with defaults while none are set.
constexpr auto settingsPause = std::chrono::milliseconds(50);

}  // namespace

// The highlighter and the view each keep a font, and both must match before the text is
// highlighted again.
void EditorController::setBaseFont(const QFont& font)
{
    highlighter_->setBaseFont(font);
    textView_->setFont(font);
    rehighlight();
}

void EditorController::setLineHeightMultiple(double multiple)
{
    textView_->documentLayout().setLineHeightMultiple(multiple);
    // Other row heights move the lines, so the ruler has to be drawn anew.
    markRulerDirty();
}

// Leaves the highlighting to the caller, who may have other reasons for a pass; true means one is
// needed. Null turns spell checking off.
bool EditorController::useSpellChecker(SpellChecker* checker)
{
    if (checker == spellChecker_) return false;
    // The old checker may live on, and its signals must no longer trigger highlighting here.
    disconnect(spellLoaded_);
    disconnect(spellWordsChanged_);
    spellChecker_ = checker;
    if (checker) {
        spellLoaded_ = connect(checker, &SpellChecker::loaded, this, &EditorController::rehighlight);
        spellWordsChanged_ = connect(checker, &SpellChecker::wordsChanged, this, &EditorController::rehighlight);
    }
    return true;
}

void EditorController::setSpellChecker(SpellChecker* checker)
{
    if (useSpellChecker(checker)) rehighlight();
}

void EditorController::applySettings(const AppSettings& settings, bool rehighlightAll)
{
    QFont font = settings.editorFont();
    // Compared with both holders, since either may have been given another font.
    bool fontChanged = font != textView_->font() || font != highlighter_->baseFont();
    if (fontChanged) {
        highlighter_->setBaseFont(font);
        textView_->setFont(font);
    }
    setLineHeightMultiple(settings.lineHeight());
    setSoftWrap(settings.softWrap());
    setLineNumbersVisible(settings.lineNumbers());
    // Kept out of the condition below, where a changed font would short-circuit the call and leave
    // the old checker in place.
    bool spellingChanged = useSpellChecker(settings.spellCheck() ? &SpellChecker::shared() : nullptr);
    if (fontChanged || spellingChanged || rehighlightAll) rehighlight();
}

void EditorController::observeSettings(AppSettings& settings)
{
    // A pending change can come due after the settings object is gone.
    QPointer<AppSettings> observed = &settings;
    settingsChanges_ = std::make_unique<Debouncer>(clock_, settingsPause, [this, observed] {
        // A full pass is forced because a changed grammar setting shows in neither the font nor
        // the spell checker comparison.
        if (observed) applySettings(*observed, true);
    });
    auto changed = [this] { settingsChanges_->schedule(); };
    connect(&settings, &AppSettings::fontNameChanged, this, changed);
    connect(&settings, &AppSettings::fontSizeChanged, this, changed);
    connect(&settings, &AppSettings::lineHeightChanged, this, changed);
    connect(&settings, &AppSettings::softWrapChanged, this, changed);
    connect(&settings, &AppSettings::lineNumbersChanged, this, changed);
    connect(&settings, &AppSettings::spellCheckChanged, this, changed);
    connect(&settings, &AppSettings::grammarCheckChanged, this, changed);
    // Deferred to the next turn of the event loop and dropped if the table helper is destroyed
    // before that.
    connect(&settings, &AppSettings::showTableToolbarChanged, this,
            [this] { QTimer::singleShot(0, tables_.get(), &TableAssist::updateToolbar); });
    connect(&settings, &AppSettings::inlineRenderingChanged, this, [this](bool on) { inlineDisplay().setEnabled(on); });
    // Set before the first application, so whatever runs from there on already reads the real
    // preferences.
    settings_ = &settings;
    applySettings(settings, false);
    // Asking for the display creates it, so it isn't touched while the preference is off.
    if (settings.inlineRendering()) inlineDisplay().setEnabled(true);
}

const AppSettings* EditorController::settings() const
{
    return settings_;
}

bool EditorController::autoPairs() const
{
    return settings_ ? settings_->autoPair() : true;
}

QString EditorController::indentUnit() const
{
    return settings_ ? settings_->indentUnit() : QStringLiteral("    ");
}

bool EditorController::showsImageHover() const
{
    // With inline rendering on, the hover preview stays off even if its own preference is on.
    return !settings_ || (settings_->imageHoverPreview() && !settings_->inlineRendering());
}

void EditorController::setSoftWrap(bool on)
{
    textView_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void EditorController::setLineNumbersVisible(bool on)
{
    textView_->setLineNumbersVisible(on);
}

}  // namespace agendo::ui
