// What assistive tools reach walking the accessible tree down from a widget:
// one "Role name" line per named node on screen, the role as QAccessible
// spells it ("StaticText" for a label, "Button" for a push button).
#pragma once

#include <QAccessible>
#include <QMetaEnum>
#include <QStringList>
#include <QWidget>

namespace agendo::ui::test {

inline void collectAccessibleNodes(QAccessibleInterface& node, QStringList& lines)
{
    if (node.state().invisible) return;
    const QString name = node.text(QAccessible::Name);
    if (!name.isEmpty())
        lines.append(QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(node.role())) +
                     QLatin1Char(' ') + name);
    for (int i = 0; i < node.childCount(); ++i)
        if (QAccessibleInterface* child = node.child(i)) collectAccessibleNodes(*child, lines);
}

inline QStringList accessibleNodes(QWidget& top)
{
    QStringList lines;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&top)) collectAccessibleNodes(*root, lines);
    return lines;
}

}  // namespace agendo::ui::test
