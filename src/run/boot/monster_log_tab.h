#pragma once
// The main menu's Logs tab: the monster log's list, page buttons, title and detail panel, and the
// enemy preview that a camera of its own renders into the panel.
namespace engine {
class GameObject;
}  // namespace engine
class LogsUi;

LogsUi* BuildLogsTab(engine::GameObject& tab);
