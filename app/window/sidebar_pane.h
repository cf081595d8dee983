// The window's sidebar: the frame with the parts of it that other views supply.
#pragma once

class QWidget;

namespace agendo::ui {

class AppSettings;
class AssistantModel;
class RepoLists;

QWidget* makeSidebarPane(AssistantModel& assistant, AppSettings& settings, RepoLists& repoLists);

}  // namespace agendo::ui
