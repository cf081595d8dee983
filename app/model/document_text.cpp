#include "model/document_text.h"

#include "model/timer_clock.h"

#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace agendo::ui {
namespace {

// A block break, the only U+2029 a document holds, is a line feed of the text.
void withLineFeeds(QString& raw)
{
    raw.replace(QChar::ParagraphSeparator, u'\n');
}

// Lives as the document's child: it goes with the document, and every reader finds the same one.
//
// QTextDocument raises its revision when an edit block opens (a lone edit is a block of its own)
// and tells of a change only once the block has closed, so a revision names one text only once
// the change signals for it have come: a copy built before then, between two edits of an open
// block, may already be old.
class SavedForm : public QObject {
    Q_OBJECT
public:
    SavedForm(QTextDocument& document, TimerClock& clock)
        : QObject(&document),
          document_(document),
          settledRevision_(document.revision()),
          dropWhenIdle_(clock.createTimer([this] { kept_.reset(); }))
    {
        // contentsChange comes first, but only while the document has a layout (an editor shows it).
        connect(&document, &QTextDocument::contentsChange, this, &SavedForm::settle);
        connect(&document, &QTextDocument::contentsChanged, this, &SavedForm::settle);
    }

    const QString& read()
    {
        if (!holdsCurrentText()) {
            QString saved = document_.toRawText();
            withLineFeeds(saved);
            // toRawText() grows its buffer as it appends, up to twice the text.
            saved.squeeze();
            keep(std::move(saved));
        }
        dropWhenIdle_->start(savedFormIdleDrop);
        return kept_->text;
    }

    void know(const QString& text)
    {
        if (text.size() != length()) return;
        keep(text);
        dropWhenIdle_->start(savedFormIdleDrop);
    }

private:
    struct Copy {
        QString text;
        int revision = 0;
        bool settled = false;
    };

    qsizetype length() const { return document_.characterCount() - 1; }

    bool holdsCurrentText() const
    {
        return kept_ && kept_->settled && kept_->revision == document_.revision() && kept_->text.size() == length();
    }

    void keep(QString text)
    {
        const int revision = document_.revision();
        kept_ = Copy{std::move(text), revision, revision == settledRevision_};
    }

    void settle()
    {
        settledRevision_ = document_.revision();
        if (!holdsCurrentText()) kept_.reset();
    }

    QTextDocument& document_;
    int settledRevision_;
    std::optional<Copy> kept_;
    std::unique_ptr<ClockTimer> dropWhenIdle_;
};

SavedForm* holderOf(const QTextDocument& document)
{
    return document.findChild<SavedForm*>(QString(), Qt::FindDirectChildrenOnly);
}

SavedForm& savedFormHolder(const QTextDocument& document)
{
    if (SavedForm* found = holderOf(document)) return *found;
    return *new SavedForm(const_cast<QTextDocument&>(document), EventLoopClock::instance());
}

}  // namespace

void holdSavedForm(QTextDocument& document, TimerClock& clock)
{
    if (!holderOf(document)) new SavedForm(document, clock);
}

const QString& savedFormOf(const QTextDocument& document)
{
    return savedFormHolder(document).read();
}

QString savedFormOfSelection(const QTextCursor& selection)
{
    QString selected = selection.selectedText();
    withLineFeeds(selected);
    return selected;
}

void knowSavedForm(const QTextDocument& document, const QString& text)
{
    savedFormHolder(document).know(text);
}

}  // namespace agendo::ui

#include "document_text.moc"
