// What the AI pane asks of the core: the AI settings in its configuration
// file, the stored key (the desktop's key store, over D-Bus) and the service.
// The plain calls block (disk, D-Bus) and are made off the UI thread; the
// service calls answer through futures. Tests put a fake in its place.
#pragma once

#include "agendo_core_types.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace agendo::ui {

class AiSettingsCore {
public:
    virtual ~AiSettingsCore() = default;

    virtual AiSettings loadAiSettings() = 0;
    virtual KeyStatus apiKeyStatus() = 0;
    virtual QString defaultExpandInstruction() = 0;
    virtual QString autoModelExplanation() = 0;
    // These throw AgendoError.
    virtual void saveApiKey(const QString& key) = 0;
    virtual void deleteApiKey() = 0;
    virtual void saveAiSettings(const AiSettings& settings) = 0;
    // Futures that hold an AgendoError on failure.
    virtual QFuture<KeyInfo> testApiKey(const std::optional<QString>& key) = 0;
    virtual QFuture<QList<ModelInfo>> fetchModelList() = 0;
};

// Through the call interface.
class CoreAiSettings final : public AiSettingsCore {
public:
    AiSettings loadAiSettings() override;
    KeyStatus apiKeyStatus() override;
    QString defaultExpandInstruction() override;
    QString autoModelExplanation() override;
    void saveApiKey(const QString& key) override;
    void deleteApiKey() override;
    void saveAiSettings(const AiSettings& settings) override;
    QFuture<KeyInfo> testApiKey(const std::optional<QString>& key) override;
    QFuture<QList<ModelInfo>> fetchModelList() override;
};

}  // namespace agendo::ui
