// The one object the preview page sees over the web channel: its messages
// arrive here as JSON text.
#pragma once

#include <QJsonObject>
#include <QObject>

namespace agendo::ui {

class PreviewBridge : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void post(const QString& json);

signals:
    // Bodies that are JSON objects; anything else is dropped.
    void message(const QJsonObject& body);
};

}  // namespace agendo::ui
