/*
 * Forwards each call of the pane's core interface to the free function of the same name, with
 * arguments, results and exceptions passed through as they are.
 */
#include "settings/ai_settings_core.h"

#include "agendo_core_wrappers.h"

namespace agendo::ui {

// The ui:: is needed here and below: inside the class the bare name finds the method itself, which
// would call itself without end.
AiSettings CoreAiSettings::loadAiSettings() { return ui::loadAiSettings(); }
KeyStatus CoreAiSettings::apiKeyStatus() { return ui::apiKeyStatus(); }
QString CoreAiSettings::defaultExpandInstruction() { return ui::defaultExpandInstruction(); }
QString CoreAiSettings::autoModelExplanation() { return ui::autoModelExplanation(); }
void CoreAiSettings::saveApiKey(const QString& key) { ui::saveApiKey(key); }
void CoreAiSettings::deleteApiKey() { ui::deleteApiKey(); }
void CoreAiSettings::saveAiSettings(const AiSettings& settings) { ui::saveAiSettings(settings); }
QFuture<KeyInfo> CoreAiSettings::testApiKey(const std::optional<QString>& key) { return ui::testApiKey(key); }
QFuture<QList<ModelInfo>> CoreAiSettings::fetchModelList() { return ui::fetchModelList(); }

}  // namespace agendo::ui
