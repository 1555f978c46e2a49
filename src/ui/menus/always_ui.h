#pragma once
// The persistent UI root, kept across scenes: the selection arrow, the dynamic windows and the
// shared floating text. The save manager reaches the load-failure window through the root
// object's reference to it.
#include "engine/core/core.h"

class ConfigWarning;
class SelectionArrow;
class DynamicWindows;
class UiTextPopup;
using UiTextPopupHandle = engine::Handle<UiTextPopup>;

class AlwaysUi {
 public:
  static inline AlwaysUi* Instance = nullptr;
  ConfigWarning* configWarning = nullptr;  // may be missing
  engine::Handle<SelectionArrow> selectionArrow;
  engine::Handle<DynamicWindows> dynamicWindows;
  UiTextPopupHandle UiTextPopup;  // named as the root calls it
  void OpenLanguageWindow() {}  // the language window comes with the language menus
};
