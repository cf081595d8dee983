// Trimming of user-typed text: only spaces and tabs count as blanks.
#pragma once

#include <QString>
#include <QStringView>

namespace agendo::ui {

QString trimmedOfBlanks(QStringView text);

}  // namespace agendo::ui
