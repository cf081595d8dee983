#include "model/document_text.h"

#include <QTextDocument>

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
    }

    std::optional<QString> text;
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
    std::optional<QString>& text = savedFormHolder(document).text;
    if (!text) text = document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
    return *text;
}

void knowSavedForm(const QTextDocument& document, const QString& text)
{
    savedFormHolder(document).text = text;
}

}  // namespace agendo::ui

#include "document_text.moc"
