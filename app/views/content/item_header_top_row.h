// The item header's top row in its three densities: which elements a
// document shows, and how each density trims them.
#pragma once

#include "agendo_core_types.h"

#include <QString>
#include <QStringList>

#include <functional>

class QColor;
class QLabel;
class QWidget;

namespace agendo::ui {

class AssistantModel;
class Document;
class FitSwitcher;
class Workspace;

// The vocabularies of the menus; fixed, so read from the core once.
const QStringList& statusVocabulary(ItemType type);
const QStringList& priorityVocabulary();

// A symbol in one colour, `side` points square, named "symbol:" and the symbol.
QLabel* symbolLabel(const QString& symbol, const QColor& color, int side, QWidget* parent);

// `assignID` runs when Assign ID is pressed. A document that is no item
// (`isItem` false) shows its title and checklist progress only.
FitSwitcher* buildTopRow(Workspace& workspace, AssistantModel& assistant, Document& document, bool isItem,
                         const std::function<void()>& assignID);

}  // namespace agendo::ui
