// The state and the actions of the AI settings pane: the key (stored, tested,
// removed), the model choice (Auto, or one model of the service's list), the
// Expand Spec instruction (saved 0.5 s after the last keystroke), web access
// and the blend weights. Everything is read from and written to the core; no
// core call runs on the UI thread: reads and saves go through one ordered
// worker, key tests and model loads through the core's futures. After a save
// of the model, web access or a weight, the shared preferences announce
// aiSettingsChanged(); saving the instruction announces nothing.
// The key typed by the user is kept only until it is saved; it is never
// logged or put into a message.
#pragma once

#include "agendo_core_types.h"
#include "model/debouncer.h"
#include "model/serial_worker.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <optional>

namespace agendo::ui {

class AiSettingsCore;
class AppSettings;
class TimerClock;

struct AiSettingsContext {
    AiSettingsCore& core;
    TimerClock& clock;
    // Where aiSettingsChanged() is announced.
    AppSettings& appSettings;
};

class AiSettingsModel : public QObject {
    Q_OBJECT

public:
    enum class ModelMode { automatic, picked };
    static constexpr std::chrono::milliseconds expandSaveDelay{500};

    explicit AiSettingsModel(AiSettingsContext context, QObject* parent = nullptr);
    ~AiSettingsModel() override;

    // Empty, or "auto" in any letter case, once spaces and tabs are trimmed.
    static bool isAutoModel(const QString& model);
    // "✓ <label or Key works> — <no credit limit | $N.NN remaining>".
    static QString testResultText(const KeyInfo& info);
    // What a model's id or name, in small letters, must hold to match `search`.
    static QString searchNeedle(const QString& search);

    // False until the first read has come back: until then nothing may be saved.
    bool isLoaded() const { return loaded_; }
    const AiSettings& settings() const { return settings_; }
    const KeyStatus& status() const { return status_; }
    const QString& newKey() const { return newKey_; }
    const std::optional<QString>& testResult() const { return testResult_; }
    bool isTesting() const { return testing_; }
    const QList<ModelInfo>& models() const { return models_; }
    bool isLoadingModels() const { return loadingModels_; }
    const std::optional<QString>& error() const { return error_; }
    ModelMode mode() const { return mode_; }
    const std::optional<QString>& selectedID() const { return selectedID_; }
    const std::optional<QString>& modelError() const { return modelError_; }
    const QString& expandText() const { return expandText_; }
    bool isExpandSavePending() const { return expandSave_.isPending(); }
    const QString& autoModelExplanation() const { return autoExplanation_; }
    bool isAuto() const { return isAutoModel(settings_.model); }
    // A read, a save, a key test or a model load has not come back yet.
    bool isWorking() const { return worker_.unfinished() > 0 || testing_ || loadingModels_; }
    bool canSaveKey() const;
    bool canTestKey() const;

    // The pane was shown: reads everything anew (and loads the list when a
    // model is chosen and none is loaded yet).
    void appear();
    // The pane was hidden: a pending instruction save runs now.
    void disappear();

    void setNewKey(const QString& key);
    void saveKey();
    void testKey();
    void removeKey();

    void setMode(ModelMode mode);
    void setSelectedID(const std::optional<QString>& id);
    void loadModels();

    // The user edited the instruction.
    void setExpandText(const QString& text);
    void resetExpandInstruction();

    void setWebAccess(bool on);
    void setBlendInputWeight(double weight);
    void setBlendOutputWeight(double weight);

signals:
    // Any of the state above changed.
    void changed();
    // The model list was replaced (selectedID() may name a model in it).
    void modelsChanged();

private:
    struct Reading {
        AiSettings settings;
        KeyStatus status;
        QString autoExplanation;
        QString defaultExpand;
        int savesBefore;
    };

    void pick(const std::optional<QString>& id);
    void save();
    void saveExpand();
    void setError(const Outcome<std::monostate>& outcome);
    template <class Value, class Apply>
    void await(QFuture<Value> future, Apply apply);

    AiSettingsContext context_;
    bool loaded_ = false;
    int savesPosted_ = 0;
    AiSettings settings_;
    KeyStatus status_;
    QString newKey_;
    std::optional<QString> testResult_;
    bool testing_ = false;
    QList<ModelInfo> models_;
    bool loadingModels_ = false;
    std::optional<QString> error_;
    ModelMode mode_ = ModelMode::automatic;
    std::optional<QString> selectedID_;
    std::optional<QString> modelError_;
    QString expandText_;
    QString autoExplanation_;
    QString defaultExpand_;
    Debouncer expandSave_;
    // Last member: joined first, before anything its results would touch goes.
    SerialWorker worker_;
};

}  // namespace agendo::ui
