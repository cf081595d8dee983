// The window's find and replace: the query and its options, the matches of the selected
// document (kept by its editor, with the text revision they were found in), moving between
// them and replacing. While the bar is closed, or open with an empty query, it marks the
// sidebar's search text instead. Searches run on a worker over a copy of the text; a newer
// search or edit makes an older result void. Whatever acts on a match first brings the
// matches up to the current text. Main thread only.
#pragma once

#include "model/debouncer.h"
#include "views/find/find_search.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace agendo::ui {

class EditorController;
class Workspace;

class FindBarModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds editDelay{300};

    // `editor` gives the selected document's editor, or none.
    FindBarModel(Workspace& workspace, std::function<EditorController*()> editor, QObject* parent = nullptr);
    ~FindBarModel() override;

    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    const QString& replacement() const { return replacement_; }
    void setReplacement(const QString& replacement);
    FindOptions options() const { return options_; }
    void setMatchCase(bool on);
    void setWholeWord(bool on);
    void setUseRegex(bool on);
    int matchCount() const { return matchCount_; }
    // Counted from 1; 0 without a match.
    int currentIndex() const { return currentIndex_; }
    // "Invalid pattern" once a query failed to compile, until one compiles.
    const QString& regexError() const { return regexError_; }
    // The selected document is too large for the editor, which shows a notice in its place:
    // there is nothing to mark or select a match in.
    bool unavailable() const { return unavailable_; }
    static inline const QString unavailableNotice = QStringLiteral("Find is not available for a document this large");
    int focusRequested() const { return focusRequested_; }
    const QString& searchText() const { return searchText_; }
    bool usesSearch() const;
    EditorController* editor() const { return editor_(); }
    Workspace& workspace() const { return workspace_; }
    // The bar under the editor is open, and with it its replace row.
    bool isShown() const { return shown_; }
    void setShown(bool shown);
    bool showsReplace() const { return showsReplace_; }
    void setShowsReplace(bool shows);

    // The commands of the window: Find and Find and Replace open the bar with or without the
    // replace row and take the selection; Find Next and Find Previous.
    void showFind(bool withReplace);
    void next();
    void previous();
    void select(qsizetype index);
    void replaceCurrent();
    void replaceAll();
    // After the bar was hidden: clears its marks once the caller is done, and gives the text the focus.
    void close();
    void useSelectionIfAny();
    // Starts a search; the matches reach the editor when the worker is done.
    void refreshMatches(bool keepIndex, bool includeHiddenFind);
    // The delayed re-search after an edit.
    void textChanged();
    // Runs a search still under way, or one the text has outdated, at once.
    void finishSearch();
    // The compiled query; none when empty or invalid.
    std::optional<QRegularExpression> regex();

signals:
    void changed();
    void shownChanged();
    void showsReplaceChanged();
    void focusRequestedChanged();
    // A worker's result has reached the editor (also when it found nothing).
    void matchesDelivered();

private:
    struct Request {
        bool keepIndex = false;
        bool includeHiddenFind = false;
    };
    // What to look for, or none when the marks are to be cleared.
    std::optional<QRegularExpression> searchPattern(bool includeHiddenFind);
    void apply(EditorController& editor, std::vector<scrivlet::Range> matches, bool keepIndex);
    void clearMatches(EditorController& editor);
    void setCounters(int count, int current);
    // Follows the selected document's size; true when find is not available for it.
    bool followUnavailable();
    void searchTextChanged();
    // Brings the editor's matches up to its current text, searching now when they lag.
    void ensureCurrent(EditorController& editor);
    // The editor, its matches current and searched for when it had none.
    EditorController* editorToMoveIn();

    Workspace& workspace_;
    std::function<EditorController*()> editor_;
    bool shown_ = false;
    bool showsReplace_ = false;
    QString query_;
    QString replacement_;
    FindOptions options_;
    int matchCount_ = 0;
    int currentIndex_ = 0;
    QString regexError_;
    bool unavailable_ = false;
    int focusRequested_ = 0;
    QString searchText_;
    Debouncer editWork_;
    // The search a worker runs: its number, its cancel flag and what it was asked for.
    quint64 generation_ = 0;
    std::shared_ptr<std::atomic_bool> cancel_;
    std::optional<Request> pending_;
    // A child, so that whoever holds the model can wait for its searches to end.
    QThreadPool workers_{this};
};

}  // namespace agendo::ui
