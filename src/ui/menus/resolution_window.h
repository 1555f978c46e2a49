#pragma once
// The resolution window: one choice button per display mode, the applied one marked; a choice
// writes "resolution" through the settings applier.
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "ui/framework/my_button.h"
#include "ui/framework/window_manager.h"

class MyButtonResolution : public MyButton {
 public:
  engine::Handle<engine::Label> t_resolution;
  engine::Handle<engine::GameObject> selected;  // the marker
  int value = 0;  // the mode's index

  void Awake() override;
  void OnDestroy() override;
  void SetResolution(const engine::Resolution& mode, bool isSelected, int index);
  void ClickButton();
  void Select() { Mark(true); }
  void Deselect() { Mark(false); }
  void OnResolutionChanged(int resIndex) { Mark(resIndex == value); }
  // The choice has no hover look of its own: the selection arrow marks it.
  void StartHover() override {}
  void StopHover() override {}
  void OnClick() override {}

 private:
  void Mark(bool on);
};

class ResolutionWindow : public Window {
 public:
  engine::Handle<engine::GameObject> resolutionButtonPrefab;  // the first choice, also the template
  std::vector<engine::Handle<MyButtonResolution>> resolutionButtons;

  void OnEnable() override;
  void Refresh();
  void RefreshChoices(const std::vector<engine::Resolution>* modes, int current);
};

// The confirm-or-revert countdown of desktop builds: a mode change here needs no confirmation.
class ResolutionListener : public engine::Component {
 public:
  static inline ResolutionListener* Instance = nullptr;  // never set on this platform
  float timeout = 0;
  engine::Handle<engine::Label> timerText;
  std::function<void(int)> revertAction, acceptAction;
  int oldValue = 0, newValue = 0;
  engine::Handle<engine::GameObject> content;
  void NewResolution(int, int, std::function<void(int)>, std::function<void(int)>) {}
  void Response(bool) {}
  bool IsActive() const { return false; }
};
