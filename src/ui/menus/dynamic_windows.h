#pragma once
// Message boxes and yes/no prompts made at run time under the persistent UI. Each new window goes
// last under the content parent and so draws on top; a dimming overlay shows while any is open;
// a scene load destroys them all without running their actions.
#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class MyButton;

class DWindowBase : public engine::Component {
 public:
  int rebuildAfterFrames = -1;  // counts down late in each frame; the layout rebuilds on 1 -> 0
  bool finished = false;        // accepted or closed: later calls in the same frame do nothing
  void QueueRebuild() { rebuildAfterFrames = 3; }
  void LateUpdate() override;
};

class DWindow : public DWindowBase {
 public:
  engine::Handle<engine::Label> t_header, t_content, t_button;
  void Set(const std::string& header, const std::string& content, const std::string& buttonText);
  void Close();
};

class DWindowPrompt : public DWindowBase {
 public:
  engine::Handle<engine::Label> t_header, t_content;
  std::function<void()> A_Accept;
  // The button hovered when the prompt opened; it is hovered again when the prompt goes.
  engine::Handle<MyButton> hoveredBefore;
  void Set(const std::string& header, const std::string& content, std::function<void()> accept);
  void Accept();
  void Close();

 private:
  void HoverBack();
};

class DynamicWindows : public engine::Component {
 public:
  engine::Handle<engine::Transform> contentParent;  // first child is permanent, the rest are windows
  engine::Handle<engine::GameObject> overlay;
  engine::Handle<engine::GameObject> dynamicWindowPrefab;        // carries a DWindow
  engine::Handle<engine::GameObject> dynamicWindowPromptPrefab;  // carries a DWindowPrompt

  DWindow* NewWindow(const std::string& header, const std::string& content);
  DWindowPrompt* NewWindowPrompt(const std::string& header, const std::string& content,
                                 std::function<void()> accept);
  bool HasWindows() const;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnSceneLoaded();

  // A host with plain templates (header, text and one or two buttons) under `parent`, for the
  // persistent UI and tests.
  static DynamicWindows* Create(engine::Transform& parent);

 private:
  uint64_t sceneToken_ = 0;
};
