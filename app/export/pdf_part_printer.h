// Prints one part of an export's document: renders it on a view-less preview
// page of its own (the preview's profile, its hardened page), waits for its
// diagrams, images and fonts, and prints it to a file. Parts print side by
// side, each in a renderer of its own.
#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>

class QWebChannel;
class QWebEngineProfile;

namespace agendo::ui {

class PreviewBridge;
class PreviewPage;

class PdfPartPrinter : public QObject {
    Q_OBJECT

public:
    // `payloadJson` is the preview's payload as JSON text; the page must go
    // before `profile`, so the printer does too.
    PdfPartPrinter(QWebEngineProfile& profile, QString payloadJson, int part, int parts, QString file,
                   QPageLayout layout, QObject* parent);
    ~PdfPartPrinter() override;

    void start();
    const QString& file() const { return file_; }
    // False for a later part that held nothing and so was not printed.
    bool printed() const { return printed_; }

signals:
    // Exactly once.
    void finished(bool ok, const QString& problem);

private:
    void pageLoaded(bool ok);
    void pageMessage(const QJsonObject& body);
    void printingFinished(const QString& filePath, bool ok);
    void finish(bool ok, const QString& problem);

    QString payloadJson_;
    int part_;
    int parts_;
    QString file_;
    QPageLayout layout_;
    PreviewPage* page_;
    PreviewBridge* bridge_;
    QWebChannel* channel_;
    bool printed_ = false;
    bool done_ = false;
};

}  // namespace agendo::ui
