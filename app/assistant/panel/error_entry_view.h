// A transcript row for an error: its message in red, and the controls its
// kind offers: Retry when the core says a retry may help, Open Settings for
// a missing or rejected key, and a link to the provider's page (credits or
// keys) when the error carries an http or https address.
#pragma once

#include "agendo_core_types.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

#include <optional>

namespace agendo::ui {

class AssistantModel;

struct ErrorRowControls {
    bool retry = false;
    bool openSettings = false;
    // Empty when no link is shown.
    QString linkTitle;
    QUrl link;

    bool operator==(const ErrorRowControls&) const = default;
};

ErrorRowControls errorRowControls(const std::optional<AiErrorInfo>& error);

class ErrorEntryView : public QWidget {
    Q_OBJECT

public:
    // `showSettings` opens the AI settings (Open Settings).
    ErrorEntryView(const QString& text, const std::optional<AiErrorInfo>& error, AssistantModel& assistant,
                   std::function<void()> showSettings, QWidget* parent = nullptr);
};

}  // namespace agendo::ui
