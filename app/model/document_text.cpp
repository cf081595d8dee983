#include "model/document_text.h"

#include <QTextDocument>
#include <QTimer>

#include <optional>

namespace agendo::ui {
namespace {

// Lives as the document's child: it goes with the document, and every holder finds the same one.
class SavedForm : public QObject {
    Q_OBJECT
public:
    explicit SavedForm(QTextDocument& document)
        : QObject(&document)
    {
        // contentsChange comes first, but only while the document has a layout (an editor shows it).
        connect(&document, &QTextDocument::contentsChange, this, [this] { text.reset(); });
        connect(&document, &QTextDocument::contentsChanged, this, [this] { text.reset(); });
        dropWhenIdle_.setSingleShot(true);
        dropWhenIdle_.setInterval(savedFormIdleDrop);
        connect(&dropWhenIdle_, &QTimer::timeout, this, [this] { text.reset(); });
    }

    // Kept until the document changes or nobody has asked for a while: all who
    // answer one change, or search as the user types, share one copy, and an
    // idle document holds only its QTextDocument.
    const QString& keep(QString saved)
    {
        text = std::move(saved);
        return use();
    }

    const QString& use()
    {
        dropWhenIdle_.start();
        return *text;
    }

    std::optional<QString> text;

private:
    QTimer dropWhenIdle_;
};

SavedForm& savedFormHolder(const QTextDocument& document)
{
    auto& owner = const_cast<QTextDocument&>(document);
    SavedForm* found = owner.findChild<SavedForm*>(QString(), Qt::FindDirectChildrenOnly);
    return found ? *found : *new SavedForm(owner);
}

}  // namespace

const QString& savedFormOf(const QTextDocument& document)
{
    SavedForm& holder = savedFormHolder(document);
    if (holder.text) return holder.use();
    QString saved = document.toRawText();
    saved.replace(QChar::ParagraphSeparator, u'\n');
    // toRawText() grows its buffer as it appends, up to twice the text.
    saved.squeeze();
    return holder.keep(std::move(saved));
}

void knowSavedForm(const QTextDocument& document, const QString& text)
{
    savedFormHolder(document).keep(text);
}

}  // namespace agendo::ui

#include "document_text.moc"
