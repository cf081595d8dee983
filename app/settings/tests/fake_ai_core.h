// A core for the AI pane's tests: settings and a key status in memory, saves
// counted, failures and service answers scripted. The plain calls come from
// the pane's worker thread, so the state sits behind a mutex.
#pragma once

#include "bridge/agendo_error.h"
#include "settings/ai_settings_core.h"

#include <QMutex>
#include <QPromise>

#include <memory>

namespace agendo::ui::test {

// The result is in before the future is returned. Promise and future share their state, so the
// result outlives the local promise.
template <class Value>
QFuture<Value> readyFuture(Value value)
{
    QPromise<Value> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The error is stored in the future, not thrown here: the call returns normally and the caller
// meets the failure when it takes the result.
template <class Value>
QFuture<Value> failedFuture(const QString& message)
{
    QPromise<Value> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(AgendoError(AgendoError::Kind::Invalid, message)));
    promise.finish();
    return promise.future();
}

// Failures take two routes. The plain calls throw from the call itself, while the two that return
// a future deliver the error through it. The mutex covers the settings, the key status and the
// save count.
class FakeAiCore : public AiSettingsCore {
public:
    FakeAiCore()
    {
        stored_.model = QStringLiteral("auto");
        stored_.blendInputWeight = 1;
        stored_.blendOutputWeight = 1;
    }

    // Scripted by the test (between its actions, never while a call runs).
    std::optional<QString> saveError;
    std::optional<QString> keySaveError;
    std::optional<KeyInfo> keyInfo;
    QString keyTestError = QStringLiteral("No API key is stored.");
    // When set, key tests stay pending until finishKeyTest().
    bool holdKeyTests = false;
    QList<ModelInfo> modelList;
    std::optional<QString> fetchError;

    // Puts settings in place without counting a save, so saves() tells only of saveAiSettings()
    // calls that succeeded.
    void store(const AiSettings& settings)
    {
        QMutexLocker lock(&mutex_);
        stored_ = settings;
    }
    // Takes just the last four characters, as the status shows them; the fake never holds a whole
    // stored key.
    void storeKey(const QString& last4)
    {
        QMutexLocker lock(&mutex_);
        status_ = {true, last4, KeySource::secretStore, QStringLiteral("Stored in the keyring.")};
    }
    AiSettings stored() const
    {
        QMutexLocker lock(&mutex_);
        return stored_;
    }
    int saves() const
    {
        QMutexLocker lock(&mutex_);
        return saves_;
    }
    int fetches() const { return fetches_; }
    std::optional<QString> lastTestedKey() const { return lastTestedKey_; }
    // Needs a held test: pendingTest_ is set only by testApiKey() while holdKeyTests is on. The
    // future keeps the result after the promise is dropped.
    void finishKeyTest(KeyInfo info)
    {
        pendingTest_->addResult(info);
        pendingTest_->finish();
        pendingTest_.reset();
    }

    AiSettings loadAiSettings() override
    {
        QMutexLocker lock(&mutex_);
        return stored_;
    }
    KeyStatus apiKeyStatus() override
    {
        QMutexLocker lock(&mutex_);
        return status_;
    }
    QString defaultExpandInstruction() override { return QStringLiteral("Expand this spec in full."); }
    // Follows the stored weights, so the text changes only once a save has succeeded: 3.5 and 10
    // give "Auto weighs prompt 3.5 : completion 10."
    QString autoModelExplanation() override
    {
        QMutexLocker lock(&mutex_);
        return QStringLiteral("Auto weighs prompt %1 : completion %2.")
            .arg(stored_.blendInputWeight)
            .arg(stored_.blendOutputWeight);
    }
    void saveApiKey(const QString& key) override
    {
        QMutexLocker lock(&mutex_);
        // Thrown before the status changes, so a refused key leaves the earlier status in place.
        if (keySaveError) throw AgendoError(AgendoError::Kind::Io, *keySaveError);
        const QString trimmed = key.trimmed();
        // Keeps the last four characters after trimming, so "sk-or-secret-9876" leaves "9876"; a
        // shorter key is kept whole.
        status_ = {true, trimmed.right(4), KeySource::secretStore, QStringLiteral("Stored in the keyring.")};
    }
    void deleteApiKey() override
    {
        QMutexLocker lock(&mutex_);
        status_ = {false, {}, KeySource::none, QStringLiteral("No key is stored.")};
    }
    void saveAiSettings(const AiSettings& settings) override
    {
        QMutexLocker lock(&mutex_);
        // A failed save changes neither the settings nor the count.
        if (saveError) throw AgendoError(AgendoError::Kind::Io, *saveError);
        stored_ = settings;
        ++saves_;
    }
    QFuture<KeyInfo> testApiKey(const std::optional<QString>& key) override
    {
        // Null after a test of the stored key, and also before the first test.
        lastTestedKey_ = key;
        // Holding takes precedence over keyInfo and keyTestError. There is room for one held test:
        // another would replace its promise and so cancel the first future.
        if (holdKeyTests) {
            pendingTest_ = std::make_unique<QPromise<KeyInfo>>();
            pendingTest_->start();
            return pendingTest_->future();
        }
        if (keyInfo) return readyFuture(*keyInfo);
        return failedFuture<KeyInfo>(keyTestError);
    }
    QFuture<QList<ModelInfo>> fetchModelList() override
    {
        // Counted before the error check, so failed fetches are included.
        ++fetches_;
        if (fetchError) return failedFuture<QList<ModelInfo>>(*fetchError);
        return readyFuture(modelList);
    }

private:
    // Mutable because the const getters lock it too.
    mutable QMutex mutex_;
    AiSettings stored_;
    KeyStatus status_{false, {}, KeySource::none, QStringLiteral("No key is stored.")};
    int saves_ = 0;
    int fetches_ = 0;
    std::optional<QString> lastTestedKey_;
    std::unique_ptr<QPromise<KeyInfo>> pendingTest_;
};

}  // namespace agendo::ui::test
