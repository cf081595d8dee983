// Help ▸ About Agendo Scoutry and Help ▸ Acknowledgements.
#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace agendo::ui {

// "Agendo Scoutry", the core's version and what the program is.
QString aboutText(const QString& coreVersion);
// A non-modal About box over `parent`, gone once closed.
void showAboutBox(QWidget* parent);

// The licence list bundled with the program, or the sentence saying it is missing.
QString acknowledgementsText(const QString& resourcePath = QStringLiteral(":/THIRD_PARTY_LICENSES.md"));
// The window that shows it: closing hides it, so it is made once.
std::unique_ptr<QWidget> makeAcknowledgementsWindow(const QString& text);

}  // namespace agendo::ui
