// The Settings window: four tabs (General, Editor, Preview, AI) whose
// selection is the navigator's tab. Made once by the application; closing it,
// also with Escape, only hides it.
#pragma once

#include "settings/ai_settings_model.h"

#include <QWidget>

class QTabWidget;

namespace agendo::ui {

class AiSettingsPane;
class AppSettings;
class SettingsNavigator;

class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{560, 520};

    SettingsWindow(AppSettings& settings, SettingsNavigator& navigator, AiSettingsContext ai,
                   QWidget* parent = nullptr);

    QTabWidget& tabs() const { return *tabs_; }
    AiSettingsPane& aiPane() const { return *aiPane_; }

    // Centred on the screen it is on, shown, raised and given the focus.
    void present();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTabWidget* tabs_;
    AiSettingsPane* aiPane_;
};

}  // namespace agendo::ui
