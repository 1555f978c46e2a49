#pragma once
// The persistent UI root, kept across scenes: the selection arrow, the dynamic windows and the
// shared floating text. The save manager reaches the load-failure window through the root
// object's reference to it.
#include "engine/core/core.h"
#include "engine/ui/ui.h"

class ConfigWarning;
class SelectionArrow;
class DynamicWindows;
class UiTextPopup;
class PhotosensWarning;
using UiTextPopupHandle = engine::Handle<UiTextPopup>;

class AlwaysUi {
 public:
  static inline AlwaysUi* Instance = nullptr;
  engine::Handle<ConfigWarning> configWarning;  // the load-failure window; may be missing
  engine::Handle<SelectionArrow> selectionArrow;
  engine::Handle<DynamicWindows> dynamicWindows;
  UiTextPopupHandle UiTextPopup;  // named as the root calls it
  engine::Handle<PhotosensWarning> photosensWarning;
  engine::Handle<engine::Canvas> canvas;
  engine::Handle<engine::GameObject> resolutionWindow;  // the display modes to choose from
  engine::Handle<engine::GameObject> languageWindow;
  // Shows the language window (nothing without one).
  void OpenLanguageWindow();

  // Builds the persistent canvas (kept across scene loads) with the arrow, the dynamic windows,
  // the floating text and, when asked, the photosensitivity notice, and makes `root` the instance.
  static void Build(AlwaysUi& root, bool withNotice = true);
};
