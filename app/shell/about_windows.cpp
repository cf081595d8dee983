/*
 * Builds the content behind two Help entries. For About, showAboutBox fetches the core's version,
 * has aboutText turn it into rich text and shows a message box that frees itself. For the licences
 * the caller joins two steps: acknowledgementsText reads and decodes the bundled list, and
 * makeAcknowledgementsWindow puts that text in a read-only view whose ownership passes to the
 * caller.
 */
#include "shell/about_windows.h"

#include "agendo_core_wrappers.h"

#include <QFile>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringDecoder>

namespace agendo::ui {

QString aboutText(const QString& coreVersion)
{
    // The version lands inside rich text, so it is escaped: "1<2" becomes "1&lt;2" and shows as
    // typed.
    return QStringLiteral("<h3>Agendo Scoutry</h3><p>Version %1</p>"
                          "<p>A planning workspace over a folder of Markdown files.</p>")
        .arg(coreVersion.toHtmlEscaped());
}

void showAboutBox(QWidget* parent)
{
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Agendo Scoutry"), aboutText(coreVersion()),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("aboutBox"));
    box->setTextFormat(Qt::RichText);
    // show() returns at once, so the box lives on the heap and frees itself on close.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(QStringLiteral("About Agendo Scoutry"));
    box->show();
}

QString acknowledgementsText(const QString& resourcePath)
{
    const QString missing = QStringLiteral("THIRD_PARTY_LICENSES.md is missing from the app bundle.");
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly)) return missing;
    // Stateless: a sequence cut off at the end is an error too, not left pending.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily, when its result becomes a QString. Naming the type here makes
    // the decoding happen before hasError() is asked.
    QString text = decoder(file.readAll());
    return decoder.hasError() ? missing : text;
}

std::unique_ptr<QWidget> makeAcknowledgementsWindow(const QString& text)
{
    auto view = std::make_unique<QPlainTextEdit>(text);
    view->setObjectName(QStringLiteral("acknowledgements"));
    view->setReadOnly(true);
    view->setWindowTitle(QStringLiteral("Acknowledgements"));
    view->setAccessibleName(QStringLiteral("Acknowledgements"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(11);
    view->setFont(font);
    view->document()->setDocumentMargin(12);
    view->resize(760, 620);
    // Like Settings, it never keeps the process alive on its own.
    view->setAttribute(Qt::WA_QuitOnClose, false);
    return view;
}

}  // namespace agendo::ui
