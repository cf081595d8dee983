// The AI tab of the Settings window: draws an AiSettingsModel and hands the
// user's actions to it. Shown: everything is read anew; hidden: a pending
// instruction save runs at once.
#pragma once

#include "settings/ai_settings_model.h"

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace agendo::ui {

class ModelFilter;
class ModelListModel;
class SettingsStepper;

class AiSettingsPane : public QWidget {
    Q_OBJECT

public:
    // Where "Get a key" leads.
    static constexpr const char* keysPage = "https://openrouter.ai/keys";

    explicit AiSettingsPane(AiSettingsContext context, QWidget* parent = nullptr);
    ~AiSettingsPane() override;

    AiSettingsModel& model() { return model_; }
    ModelFilter& filter() { return *filter_; }
    QListView& modelList() { return *list_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildKeySection();
    QWidget* buildModelSection();
    QWidget* buildModeRow();
    QWidget* buildModelList();
    QWidget* buildModelErrorRow();
    QWidget* buildExpandSection();
    QWidget* buildWebSection();
    QWidget* buildWeights();
    void render();
    void modelsReplaced();
    void showSelection();
    void scrollToSelection();
    void userSelected();

    AiSettingsModel model_;
    ModelListModel* models_;
    ModelFilter* filter_;
    QWidget* content_ = nullptr;
    QWidget* storedKeyRow_ = nullptr;
    QLabel* storedKey_ = nullptr;
    QLabel* keyDescription_ = nullptr;
    QLineEdit* keyField_ = nullptr;
    QPushButton* saveKey_ = nullptr;
    QPushButton* testKey_ = nullptr;
    QPushButton* removeKey_ = nullptr;
    QLabel* testResult_ = nullptr;
    QRadioButton* autoMode_ = nullptr;
    QRadioButton* pickedMode_ = nullptr;
    QLabel* explanation_ = nullptr;
    QWidget* pickedRows_ = nullptr;
    QLabel* selected_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* loadList_ = nullptr;
    QStackedWidget* listOrLoading_ = nullptr;
    QListView* list_ = nullptr;
    QWidget* modelErrorRow_ = nullptr;
    QLabel* modelError_ = nullptr;
    QPlainTextEdit* expand_ = nullptr;
    QCheckBox* webAccess_ = nullptr;
    QToolButton* advanced_ = nullptr;
    QWidget* weights_ = nullptr;
    SettingsStepper* promptWeight_ = nullptr;
    SettingsStepper* completionWeight_ = nullptr;
    QLabel* error_ = nullptr;
    // Set while the pane writes its own controls, so that they don't echo back.
    bool rendering_ = false;
};

}  // namespace agendo::ui
