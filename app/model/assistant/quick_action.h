// The four fixed assistant requests that buttons, menus and the toolbar
// offer besides the composer, with what their controls show.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace agendo::ui {

enum class QuickAction { complete, checkProgress, checkFolder, expand };

inline constexpr std::array allQuickActions{QuickAction::complete, QuickAction::checkProgress,
                                            QuickAction::checkFolder, QuickAction::expand};
// What the quick-action bar lays out.
inline constexpr std::array quickActionBarCases{QuickAction::complete, QuickAction::checkProgress,
                                                QuickAction::checkFolder};

// The case name: "complete", "checkProgress", "checkFolder", "expand".
QString rawValue(QuickAction action);
// The case whose raw value is exactly `raw` (letter case counts), or nothing.
std::optional<QuickAction> quickActionFromRawValue(const QString& raw);
// "Complete with AI", "Check Progress", "Check Folder", "Expand Spec".
QString title(QuickAction action);
// The icon's symbol name.
QString symbolName(QuickAction action);
// The tooltip's description; its key hint in parentheses is the window's command's.
QString description(QuickAction action);

}  // namespace agendo::ui
