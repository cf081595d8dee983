/*
 * Turns byte counts and key hints into display text and looks up the keys of a window's actions. A
 * key found by either lookup can be handed to `tooltipWithShortcut`; the empty one they give for
 * no match removes the hint.
 */
#include "kit/view_texts.h"

#include <QAction>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace agendo::ui {

QString formattedFileSize(qint64 bytes, const QLocale& locale)
{
    // 999,950 bytes would read "1,000.0 kB": a size that rounds up to 1000 of
    // a unit is shown as 1.0 of the next one.
    qint64 unit = 1000;
    while (unit <= bytes / 1000 && unit < 1'000'000'000'000'000'000) unit *= 1000;
    // For 999,950 the unit is 1000 and 9999.5 rounds to 10,000, so the size becomes 1,000,000. The
    // largest unit is left out because multiplying it by 1000 would overflow.
    if (bytes >= 1000 && std::round(double(bytes) / double(unit) * 10) >= 10'000 && unit < 1'000'000'000'000'000'000)
        bytes = unit * 1000;
    return locale.formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString tooltipWithShortcut(const QString& description, const QKeySequence& keys)
{
    // Key hints are written with the modifier glyphs ⌃ ⌥ ⇧ ⌘.
    static const QRegularExpression hint(QStringLiteral(R"(\s*\([\x{2303}\x{2325}\x{21E7}\x{2318}][^()]*\)$)"));
    QString text = description;
    const QRegularExpressionMatch match = hint.match(text);
    if (!match.hasMatch()) return text;
    text.truncate(match.capturedStart());
    if (!keys.isEmpty()) text += QStringLiteral(" (%1)").arg(keys.toString(QKeySequence::NativeText));
    return text;
}

QKeySequence windowShortcut(const QWidget* window, const QString& title)
{
    if (!window) return {};
    for (const QAction* action : window->findChildren<QAction*>()) {
        // `text()` returns a copy, so removing the marks leaves the action unchanged. Matches
        // without a key are passed over.
        if (!action->shortcut().isEmpty() && action->text().remove(u'&') == title) return action->shortcut();
    }
    return {};
}

QKeySequence windowShortcutNamed(const QWidget* window, const QString& name)
{
    const QAction* action = window ? window->findChild<QAction*>(name, Qt::FindDirectChildrenOnly) : nullptr;
    return action ? action->shortcut() : QKeySequence();
}

}  // namespace agendo::ui
