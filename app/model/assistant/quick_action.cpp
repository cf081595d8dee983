/*
 * Gives each QuickAction its texts through one switch per function, and finds an action from its
 * raw value by trying rawValue on the members of allQuickActions. The switches have no default, so
 * a compiler that checks enum switches can point out an action without a text. The empty string
 * after each switch is reached only by a value outside the enum.
 */
#include "model/assistant/quick_action.h"

namespace agendo::ui {

QString rawValue(QuickAction action)
{
    switch (action) {
    // quickActionFromRawValue compares against these strings, so after changing one the old
    // spelling no longer finds its action.
    case QuickAction::complete: return QStringLiteral("complete");
    case QuickAction::checkProgress: return QStringLiteral("checkProgress");
    case QuickAction::checkFolder: return QStringLiteral("checkFolder");
    case QuickAction::expand: return QStringLiteral("expand");
    }
    return {};
}

std::optional<QuickAction> quickActionFromRawValue(const QString& raw)
{
    // An action left out of allQuickActions is not found here, even if rawValue knows it.
    for (QuickAction action : allQuickActions) {
        if (rawValue(action) == raw) return action;
    }
    return std::nullopt;
}

QString title(QuickAction action)
{
    // AssistantModel::run also starts the user's transcript row with this text, for every action
    // but expand.
    switch (action) {
    case QuickAction::complete: return QStringLiteral("Complete with AI");
    case QuickAction::checkProgress: return QStringLiteral("Check Progress");
    case QuickAction::checkFolder: return QStringLiteral("Check Folder");
    case QuickAction::expand: return QStringLiteral("Expand Spec");
    }
    return {};
}

QString symbolName(QuickAction action)
{
    switch (action) {
    case QuickAction::complete: return QStringLiteral("wand.and.stars");
    case QuickAction::checkProgress: return QStringLiteral("checklist.checked");
    case QuickAction::checkFolder: return QStringLiteral("folder.badge.gearshape");
    case QuickAction::expand: return QStringLiteral("sparkles");
    }
    return {};
}

QString description(QuickAction action)
{
    switch (action) {
    case QuickAction::complete:
        return QStringLiteral("The assistant asks clarifying questions, then fills in the item or spec so it is "
                              "unambiguous, complete and testable (\u2325\u2318I)");
    case QuickAction::checkProgress:
        return QStringLiteral("Compare an approved item's checklists with the code and check what is fully implemented");
    case QuickAction::checkFolder:
        return QStringLiteral("Check Progress for every open, approved item in the selected agendo folder, with one "
                              "review at the end");
    case QuickAction::expand:
        return QStringLiteral("Send the Expand Spec instruction from Settings \u203A AI for the open item or spec; the "
                              "assistant asks questions, then proposes edits (\u2325\u2318E)");
    }
    return {};
}

}  // namespace agendo::ui
