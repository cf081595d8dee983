#include "export/file_safe.h"

#include <QList>

namespace agendo::ui {

QString fileSafe(const QString& title)
{
    static constexpr qsizetype maxLength = 120;
    QString safe;
    safe.reserve(title.size());
    for (const char32_t c : title.toUcs4()) {
        const bool forbidden = (c < 0x80 && QStringView(u"/\\:?%*|\"<>").contains(QChar(c))) ||
                               QChar::category(c) == QChar::Other_Control;
        if (forbidden) safe += u'-';
        else safe += QString::fromUcs4(&c, 1);
    }
    safe = safe.trimmed();
    if (safe.isEmpty()) return QStringLiteral("Item");
    // Characters as the reader counts them: a surrogate pair is not cut in half.
    const QList<uint> scalars = safe.toUcs4();
    if (scalars.size() <= maxLength) return safe;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), maxLength);
}

}  // namespace agendo::ui
