/*
 * Holds a local copy of the AI settings that the pane can show at once, while the core is read and
 * written behind it. Reads, key changes and saves are posted to worker_; key tests and list loads
 * go through await(). Each reply updates the members and then emits changed(). save() and
 * saveExpand() post a copy of the whole settings struct, so appear() has to have come back first,
 * or default values would overwrite the stored ones.
 */
#include "settings/ai_settings_model.h"

#include "model/app_settings.h"
#include "model/blank_trim.h"
#include "settings/ai_settings_core.h"

#include <algorithm>

namespace agendo::ui {

AiSettingsModel::AiSettingsModel(AiSettingsContext context, QObject* parent)
    : QObject(parent),
      context_(context),
      expandSave_(context.clock, expandSaveDelay, [this] { saveExpand(); }),
      worker_(QStringLiteral("agendo-aiset"))
{
}

AiSettingsModel::~AiSettingsModel() = default;

bool AiSettingsModel::isAutoModel(const QString& model)
{
    // " AUTO " and a blank name both count as automatic, so an unset model needs no case of its
    // own.
    const QString trimmed = trimmedOfBlanks(model);
    return trimmed.isEmpty() || trimmed.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0;
}

QString AiSettingsModel::testResultText(const KeyInfo& info)
{
    const QString label = info.label.isEmpty() ? QStringLiteral("Key works") : info.label;
    // With 4.5 left and no label the text reads "✓ Key works — $4.50 remaining".
    const QString limit = info.limitRemaining ? QString::asprintf("$%.2f remaining", *info.limitRemaining)
                                              : QStringLiteral("no credit limit");
    return QStringLiteral("\u2713 ") + label + QStringLiteral(" \u2014 ") + limit;
}

QString AiSettingsModel::searchNeedle(const QString& search)
{
    return trimmedOfBlanks(search).toLower();
}

bool AiSettingsModel::canSaveKey() const
{
    return !trimmedOfBlanks(newKey_).isEmpty();
}

bool AiSettingsModel::canTestKey() const
{
    return !testing_ && (status_.present || !newKey_.isEmpty());
}

// Hands the end of a future to `apply` as an Outcome, whether it gave a value, threw or was
// cancelled. The watcher is a child of the model, so once the model is gone no reply arrives; that
// is why callers may capture a bare `this`.
template <class Value, class Apply>
void AiSettingsModel::await(QFuture<Value> future, Apply apply)
{
    auto* watcher = new QFutureWatcher<Value>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [self = QPointer(this), watcher, apply]() mutable {
        watcher->deleteLater();
        if (!self) return;
        Outcome<Value> outcome;
        QFuture<Value> done = watcher->future();
        try {
            // Rethrows an exception stored in the future, which the catch turns into a message.
            done.waitForFinished();
            // A cancelled future can finish with neither a result nor an exception, and result()
            // must not be called on it.
            if (done.resultCount() > 0) outcome.value = done.result();
            else outcome.error = QStringLiteral("The request was cancelled.");
        } catch (...) {
            outcome.error = failureMessage(std::current_exception());
        }
        apply(std::move(outcome));
    });
    // Set after the connection, so that a future which has already finished is still reported.
    watcher->setFuture(future);
}

void AiSettingsModel::appear()
{
    AiSettingsCore& core = context_.core;
    // The job gets the core and a copy of the counter, and touches no member of the model from the
    // worker's thread.
    worker_.run(
        [&core, savesBefore = savesPosted_] {
            return Reading{core.loadAiSettings(), core.apiKeyStatus(), core.autoModelExplanation(),
                           core.defaultExpandInstruction(), savesBefore};
        },
        [self = QPointer(this)](Outcome<Reading> read) {
            // The reads cannot fail; a failure leaves the pane as it was.
            if (!self || !read.ok()) return;
            self->loaded_ = true;
            // A change made after the read was asked for is newer than what it read.
            if (read.value->savesBefore == self->savesPosted_) self->settings_ = read.value->settings;
            // Taken even when the settings are not. If savesPosted_ was 2 when the read was posted
            // and a weight change made it 3, settings_ keeps the new weight while the key status
            // is still refreshed.
            self->status_ = read.value->status;
            self->autoExplanation_ = read.value->autoExplanation;
            self->defaultExpand_ = read.value->defaultExpand;
            const bool automatic = self->isAuto();
            self->mode_ = automatic ? ModelMode::automatic : ModelMode::picked;
            self->selectedID_ = automatic ? std::nullopt : std::optional(self->settings_.model);
            const QString& stored = self->settings_.expandInstruction;
            // A blank stored instruction shows the default in the editor; settings_ itself stays
            // blank until an edit or a reset is saved.
            self->expandText_ = stored.trimmed().isEmpty() ? self->defaultExpand_ : stored;
            self->expandSave_.cancel();
            emit self->changed();
            if (self->mode_ == ModelMode::picked && self->models_.isEmpty()) self->loadModels();
        });
}

void AiSettingsModel::disappear()
{
    if (expandSave_.isPending()) saveExpand();
}

void AiSettingsModel::setNewKey(const QString& key)
{
    if (key == newKey_) return;
    newKey_ = key;
    emit changed();
}

void AiSettingsModel::saveKey()
{
    AiSettingsCore& core = context_.core;
    // Exactly as typed: the core trims it.
    worker_.run(
        [&core, key = newKey_] {
            core.saveApiKey(key);
            return core.apiKeyStatus();
        },
        [self = QPointer(this)](Outcome<KeyStatus> saved) {
            if (!self) return;
            if (saved.ok()) {
                self->newKey_.clear();
                self->status_ = *saved.value;
                self->error_.reset();
            } else {
                self->error_ = saved.error;
            }
            emit self->changed();
        });
}

void AiSettingsModel::testKey()
{
    testing_ = true;
    testResult_.reset();
    emit changed();
    // A blank field is passed on as no key, not as an empty one.
    const QString key = trimmedOfBlanks(newKey_);
    await(context_.core.testApiKey(key.isEmpty() ? std::nullopt : std::optional(key)), [this](Outcome<KeyInfo> tested) {
        testResult_ = tested.ok() ? testResultText(*tested.value) : QStringLiteral("\u2717 ") + tested.error;
        testing_ = false;
        emit changed();
    });
}

void AiSettingsModel::removeKey()
{
    AiSettingsCore& core = context_.core;
    worker_.run(
        [&core] {
            core.deleteApiKey();
            return core.apiKeyStatus();
        },
        [self = QPointer(this)](Outcome<KeyStatus> removed) {
            if (!self) return;
            // A removal that worked leaves an earlier error standing.
            if (removed.ok()) self->status_ = *removed.value;
            else self->error_ = removed.error;
            emit self->changed();
        });
}

void AiSettingsModel::setMode(ModelMode mode)
{
    mode_ = mode;
    if (mode == ModelMode::picked) {
        emit changed();
        // Nothing is saved until a model is picked.
        if (models_.isEmpty() && !loadingModels_) loadModels();
        return;
    }
    selectedID_.reset();
    emit changed();
    // Choosing Auto when the settings already say so posts no save.
    if (!isAuto()) {
        settings_.model = QStringLiteral("auto");
        save();
    }
}

void AiSettingsModel::setSelectedID(const std::optional<QString>& id)
{
    // Stops the echo when the list or a finished load reports the id that is already selected.
    if (id == selectedID_) return;
    selectedID_ = id;
    pick(id);
    emit changed();
}

void AiSettingsModel::pick(const std::optional<QString>& id)
{
    // Clearing the selection keeps the saved model and the mode.
    if (!id) return;
    mode_ = ModelMode::picked;
    if (settings_.model == *id) return;
    settings_.model = *id;
    save();
}

void AiSettingsModel::loadModels()
{
    loadingModels_ = true;
    modelError_.reset();
    emit changed();
    await(context_.core.fetchModelList(), [this](Outcome<QList<ModelInfo>> loaded) {
        loadingModels_ = false;
        if (!loaded.ok()) {
            // The list shown before stays.
            modelError_ = QStringLiteral("Couldn't load the model list: ") + loaded.error;
            emit changed();
            return;
        }
        QList<ModelInfo> sorted = std::move(*loaded.value);
        // The comparison is case-sensitive, so "Zeta" comes before "alpha"; models with equal
        // names keep the order they arrived in.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const ModelInfo& a, const ModelInfo& b) { return a.name < b.name; });
        models_ = std::move(sorted);
        // Sent before the selection below, so that the pane already has the new rows when it looks
        // for the chosen one.
        emit modelsChanged();
        const bool listed = std::any_of(models_.begin(), models_.end(),
                                        [this](const ModelInfo& model) { return model.id == settings_.model; });
        if (!isAuto() && listed) setSelectedID(settings_.model);
        emit changed();
    });
}

void AiSettingsModel::setExpandText(const QString& text)
{
    expandText_ = text;
    // Restarts the delay on each edit. Typing a letter and deleting it again within the delay ends
    // with the stored text, and nothing is saved.
    expandSave_.cancel();
    if (text != settings_.expandInstruction) expandSave_.schedule();
    emit changed();
}

void AiSettingsModel::resetExpandInstruction()
{
    expandText_ = defaultExpand_;
    // Saved without the delay, and as the default's full text, not as a blank.
    saveExpand();
    emit changed();
}

void AiSettingsModel::setWebAccess(bool on)
{
    settings_.webAccess = on;
    save();
}

void AiSettingsModel::setBlendInputWeight(double weight)
{
    settings_.blendInputWeight = weight;
    save();
}

void AiSettingsModel::setBlendOutputWeight(double weight)
{
    settings_.blendOutputWeight = weight;
    save();
}

void AiSettingsModel::setError(const Outcome<std::monostate>& outcome)
{
    if (outcome.ok()) error_.reset();
    else error_ = outcome.error;
}

void AiSettingsModel::save()
{
    // Counted when posted, not when finished, so that a read already on its way is recognised as
    // older.
    ++savesPosted_;
    emit changed();
    AiSettingsCore& core = context_.core;
    // The copy fixes what this save writes, whatever changes later. If it fails, settings_ keeps
    // the new value and the error is shown beside it.
    worker_.run(
        [&core, settings = settings_] {
            core.saveAiSettings(settings);
            return core.autoModelExplanation();
        },
        [self = QPointer(this)](Outcome<QString> saved) {
            if (!self) return;
            // A success carries an empty value, which clears an earlier error; a failure carries
            // the message.
            self->setError({saved.ok() ? std::optional(std::monostate()) : std::nullopt, saved.error});
            if (saved.ok()) self->autoExplanation_ = *saved.value;
            emit self->changed();
            if (saved.ok()) emit self->context_.appSettings.aiSettingsChanged();
        });
}

void AiSettingsModel::saveExpand()
{
    // A reset or a hidden pane can get here before the delay is over; without this the timer would
    // post the same save again.
    expandSave_.cancel();
    settings_.expandInstruction = expandText_;
    ++savesPosted_;
    AiSettingsCore& core = context_.core;
    worker_.run([&core, settings = settings_] { core.saveAiSettings(settings); },
                [self = QPointer(this)](Outcome<std::monostate> saved) {
                    if (!self) return;
                    self->setError(saved);
                    emit self->changed();
                });
}

}  // namespace agendo::ui
