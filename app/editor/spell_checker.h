// Spelling through Enchant, with one dictionary per checker. Loading a dictionary takes long
// enough to be felt, so it loads on a worker thread; until then every word counts as spelt right
// and the editor marks nothing. Once loaded, the checker is used on the main thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <future>

#include <sys/types.h>

struct str_enchant_broker;
struct str_enchant_dict;

namespace agendo::ui {

class SpellChecker : public QObject {
    Q_OBJECT
public:
    // Starts loading the first of `languages` (such as "en_US") that has a dictionary.
    explicit SpellChecker(QStringList languages, QObject* parent = nullptr);
    // Waits for the loading to end.
    ~SpellChecker() override;

    // The application's checker: the system locale's language, else US English. Created on
    // first use, destroyed with the application object.
    static SpellChecker& shared();
    // Frees the application checker's dictionary, if it has one, on a thread of its own; from
    // then on it finds every word spelt right. For the end of the process, once the editors are
    // gone: the web engine forks its processes from this one, after which the first write to
    // each page faults, and freeing the dictionary's many small blocks writes to thousands of
    // pages: 0.1 to 0.26 s that the rest of the application's end need not wait for.
    [[nodiscard]] static std::future<void> releaseShared();

    bool isLoaded() const { return !loading_.valid(); }
    // Blocks until the dictionary is loaded or known to be missing; emits loaded() if it had
    // not been yet.
    void waitUntilLoaded();
    // The language of the loaded dictionary; empty while loading or when none was found.
    const QString& language() const { return language_; }

    // False while loading and without a dictionary. Answers are remembered.
    bool isMisspelled(QStringView word);
    // The dictionary's guesses for a word, best first.
    QStringList suggestions(const QString& word) const;
    // Adds a word to the user's personal word list, or accepts it until the program ends.
    void learn(const QString& word);
    void ignore(const QString& word);

signals:
    // The dictionary is ready, or known to be missing.
    void loaded();
    // Learned or ignored words: marks shown so far may be wrong.
    void wordsChanged();

private:
    struct Loaded {
        str_enchant_broker* broker = nullptr;
        str_enchant_dict* dict = nullptr;
        QString language;
    };
    static Loaded load(const QStringList& languages);
    static void unload(const Loaded& loaded);
    void adopt(const Loaded& loaded);
    // Adds the word to a word list with the given Enchant call; every answer may change.
    void accept(const QString& word, void (*add)(str_enchant_dict*, const char*, ssize_t));
    void finishLoading();

    std::future<Loaded> loading_;
    str_enchant_broker* broker_ = nullptr;
    str_enchant_dict* dict_ = nullptr;
    QString language_;
    QHash<QString, bool> answers_;
};

}  // namespace agendo::ui
