// The window's sidebar: the frame with the parts of it that other views supply.
#pragma once

#include "views/item/menu_entries.h"

class QWidget;

namespace agendo::ui {

class AppSettings;
class AssistantModel;
class RepoLists;

QWidget* makeSidebarPane(AssistantModel& assistant, AppSettings& settings, RepoLists& repoLists, const ExportPdf& exportPdf);

}  // namespace agendo::ui
