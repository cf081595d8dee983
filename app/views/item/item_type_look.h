// One table of the item types: how each looks (symbol, colour, name) and which progress controls
// its header shows (a menu over a vocabulary with the word that means done, a yes/no toggle).
// The item list's rows and the item header read it.
#pragma once

#include "agendo_core_types.h"
#include "kit/palette_roles.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace agendo::ui {

// A front-matter field chosen from a vocabulary; showing `doneWord` marks the item done.
struct ProgressMenuField {
    QString key;
    std::optional<QString> FrontMatterInfo::*value;
    const QStringList& (*vocabulary)();
    QString doneWord;
    QString help;  // the tooltip, before the value
};

// A yes/no front-matter field shown as a check box.
struct ProgressToggleField {
    QString key;
    std::optional<bool> FrontMatterInfo::*value;
    QString name;
    QString help;
};

struct ItemTypeLook {
    ItemType type;
    QString symbol;
    PaletteRole color;
    QString name;
    std::optional<ProgressMenuField> menu;
    std::optional<ProgressToggleField> toggle;
};

const ItemTypeLook& itemTypeLook(ItemType type);

// The vocabularies of the progress menus; fixed, so read from the core once.
const QStringList& implementationVocabulary();
const QStringList& fixVocabulary();

}  // namespace agendo::ui
