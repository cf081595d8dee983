// The families of files the editor's action strip attaches, one button each:
// what the button reads, its symbol and identifier, the files its open panel
// offers, and the tooltip naming where the copies go.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace agendo::ui {

enum class AttachKind { image, zip, office, pdf, markdown, log };

struct AttachKindInfo {
    AttachKind kind;
    QString name;
    QString title;
    QString symbol;
    QString identifier;
    QString families;
    QStringList extensions;
};

// Every kind in button order.
const QList<AttachKindInfo>& attachKinds();
const AttachKindInfo& attachKindInfo(AttachKind kind);

// "Attach PDF: PDF files. Copied to attachments/ in FEAT-1 so the assistant and coding agents can read them."
QString attachHelp(AttachKind kind, const QString& target);
// An open panel's filter: the title and every extension in lower and upper case ("PDF (*.pdf *.PDF)").
QString nameFilter(const QString& title, const QStringList& extensions);
// The attach button's filter, by the rule above.
QString attachNameFilter(AttachKind kind);
// "images" for image files, "attachments" for the rest.
QString attachFolder(AttachKind kind);

}  // namespace agendo::ui
