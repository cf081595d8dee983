// The General, Editor and Preview tabs: flat forms whose controls write their
// preference on every change (no OK or Apply) and follow it when it changes
// elsewhere.
#pragma once

class QWidget;

namespace agendo::ui {

class AppSettings;

QWidget* makeGeneralForm(AppSettings& settings);
QWidget* makeEditorForm(AppSettings& settings);
QWidget* makePreviewForm(AppSettings& settings);

}  // namespace agendo::ui
