/*
 * Loads an Enchant broker and dictionary on a worker and hands them over through the future
 * loading_. While that future is valid the result has not been taken: finishLoading, the
 * destructor and releaseShared can each take it with get(), which waits if need be and leaves the
 * future invalid. Queries look at dict_ first, so a checker that is loading, has no dictionary or
 * was released finds nothing misspelled.
 */
#include "editor/spell_checker.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QtDebug>

#include <enchant.h>

#include <utility>

namespace agendo::ui {

namespace {

// Remembered answers are dropped past this many words, so a long session stays small.
constexpr qsizetype maxRememberedAnswers = 100'000;

// Turns null by itself when the application object deletes the checker, so no dangling pointer is
// followed.
QPointer<SpellChecker> sharedChecker;

}  // namespace

SpellChecker::SpellChecker(QStringList languages, QObject* parent) : QObject(parent)
{
    // The destructor waits for the worker, so `this` outlives it; a queued call to a checker
    // destroyed in the meantime is dropped.
    loading_ = std::async(std::launch::async, [this, languages = std::move(languages)] {
        Loaded loaded = load(languages);
        // Posted before the worker returns its result, so get() in finishLoading may still wait a
        // moment.
        QMetaObject::invokeMethod(this, [this] { finishLoading(); }, Qt::QueuedConnection);
        return loaded;
    });
}

SpellChecker::~SpellChecker()
{
    if (loading_.valid()) adopt(loading_.get());
    // After releaseShared these are null and nothing is freed twice.
    unload({broker_, dict_, language_});
}

SpellChecker& SpellChecker::shared()
{
    // Lives as long as the application object, whose end waits for the dictionary to load.
    if (!sharedChecker) {
        sharedChecker =
            new SpellChecker({QLocale::system().name(), QStringLiteral("en_US")}, QCoreApplication::instance());
    }
    return *sharedChecker;
}

std::future<void> SpellChecker::releaseShared()
{
    if (!sharedChecker) return {};
    SpellChecker& checker = *sharedChecker;
    // The loading worker calls back into the checker: it must have ended first.
    if (checker.loading_.valid()) checker.adopt(checker.loading_.get());
    // Emptying the members first means that neither a query nor the destructor touches what the
    // thread is freeing.
    const Loaded held{std::exchange(checker.broker_, nullptr), std::exchange(checker.dict_, nullptr),
                      std::exchange(checker.language_, {})};
    // A future from std::async waits in its destructor, so the caller must keep it for the freeing
    // to run alongside other work.
    return std::async(std::launch::async, [held] { unload(held); });
}

void SpellChecker::unload(const Loaded& loaded)
{
    // The dictionary belongs to its broker and has to go first.
    if (loaded.dict) enchant_broker_free_dict(loaded.broker, loaded.dict);
    if (loaded.broker) enchant_broker_free(loaded.broker);
}

SpellChecker::Loaded SpellChecker::load(const QStringList& languages)
{
    Loaded loaded;
    loaded.broker = enchant_broker_init();
    for (const QString& language : languages) {
        QByteArray tag = language.toUtf8();
        if (!enchant_broker_dict_exists(loaded.broker, tag.constData())) continue;
        loaded.dict = enchant_broker_request_dict(loaded.broker, tag.constData());
        if (loaded.dict) {
            loaded.language = language;
            return loaded;
        }
    }
    qWarning("Spelling is not checked: no dictionary for %s", qUtf8Printable(languages.join(u", ")));
    return loaded;
}

void SpellChecker::adopt(const Loaded& loaded)
{
    broker_ = loaded.broker;
    dict_ = loaded.dict;
    language_ = loaded.language;
}

void SpellChecker::finishLoading()
{
    // The queued call also arrives after waitUntilLoaded has taken the result; it ends here, so
    // loaded() is not emitted twice.
    if (!loading_.valid()) return;
    adopt(loading_.get());
    emit this->loaded();
}

void SpellChecker::waitUntilLoaded()
{
    finishLoading();
}

bool SpellChecker::isMisspelled(QStringView word)
{
    if (!dict_) return false;
    QString key = word.toString();
    auto known = answers_.constFind(key);
    if (known != answers_.constEnd()) return known.value();
    if (answers_.size() >= maxRememberedAnswers) answers_.clear();
    QByteArray utf8 = key.toUtf8();
    // Enchant returns 0 for a known word, a positive number for an unknown one and a negative one
    // on an error, which thus counts as spelt right.
    bool misspelled = enchant_dict_check(dict_, utf8.constData(), utf8.size()) > 0;
    answers_.insert(key, misspelled);
    return misspelled;
}

QStringList SpellChecker::suggestions(const QString& word) const
{
    QStringList guesses;
    if (!dict_) return guesses;
    QByteArray utf8 = word.toUtf8();
    size_t count = 0;
    char** list = enchant_dict_suggest(dict_, utf8.constData(), utf8.size(), &count);
    for (size_t i = 0; i < count; ++i) guesses.append(QString::fromUtf8(list[i]));
    if (list) enchant_dict_free_string_list(dict_, list);
    return guesses;
}

void SpellChecker::learn(const QString& word)
{
    accept(word, enchant_dict_add);
}

void SpellChecker::ignore(const QString& word)
{
    accept(word, enchant_dict_add_to_session);
}

void SpellChecker::accept(const QString& word, void (*add)(str_enchant_dict*, const char*, ssize_t))
{
    if (!dict_) return;
    QByteArray utf8 = word.toUtf8();
    add(dict_, utf8.constData(), utf8.size());
    // Emptied before the signal, so that a slot checking words again does not get an outdated
    // answer.
    answers_.clear();
    emit wordsChanged();
}

}  // namespace agendo::ui
