/*
 * Holds the per-type look and progress controls in a static table that is built on first use and
 * handed out by reference, so callers may keep the reference for the rest of the run. The table
 * stores the vocabularies as functions and the front-matter fields as member pointers: a header
 * can read a field's value and its choices without a switch on the type.
 */
#include "views/item/item_type_look.h"

#include "agendo_core_wrappers.h"

#include <array>

namespace agendo::ui {

const QStringList& implementationVocabulary()
{
    static const QStringList values = implementationValues();
    return values;
}

const QStringList& fixVocabulary()
{
    static const QStringList values = fixValues();
    return values;
}

const ItemTypeLook& itemTypeLook(ItemType type)
{
    // A feature has only a menu, a task only a toggle and a bug both; std::nullopt marks the
    // missing control.
    static const std::array<ItemTypeLook, 3> looks{{
        {ItemType::feature, QStringLiteral("lightbulb"), PaletteRole::yellow, QStringLiteral("Feature"),
         ProgressMenuField{QStringLiteral("implementation"), &FrontMatterInfo::implementation, implementationVocabulary,
                           QStringLiteral("done"), QStringLiteral("How much of the feature is implemented: ")},
         std::nullopt},
        {ItemType::bug, QStringLiteral("ladybug"), PaletteRole::red, QStringLiteral("Bug"),
         ProgressMenuField{QStringLiteral("fix"), &FrontMatterInfo::fix, fixVocabulary, QStringLiteral("fixed"),
                           QStringLiteral("Whether the bug is fixed: ")},
         ProgressToggleField{QStringLiteral("verified"), &FrontMatterInfo::verified, QStringLiteral("Verified"),
                             QStringLiteral("The steps to reproduce no longer fail")}},
        {ItemType::task, QStringLiteral("checklist"), PaletteRole::teal, QStringLiteral("Task"), std::nullopt,
         ProgressToggleField{QStringLiteral("done"), &FrontMatterInfo::done, QStringLiteral("Done"),
                             QStringLiteral("Every step of the task is done")}},
    }};
    for (const ItemTypeLook& look : looks) {
        if (look.type == type) return look;
    }
    // A type without a row falls back to the feature look, so the function has a reference to
    // return.
    return looks[0];
}

}  // namespace agendo::ui
