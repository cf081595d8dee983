/*
 * Parses the page's text and passes on JSON objects; malformed text gives a null document and is
 * dropped.
 */
#include "preview/preview_bridge.h"

#include <QJsonDocument>

namespace agendo::ui {

void PreviewBridge::post(const QString& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (document.isObject()) emit message(document.object());
}

}  // namespace agendo::ui
