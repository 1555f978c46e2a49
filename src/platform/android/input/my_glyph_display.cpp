/*
 * Builds an action's prompt text from the touch setting, the controller binding and a fixed
 * keyboard table, then sizes the label and its own rect to fit. SetAction stores the action, and
 * later refreshes start from that stored name: on enable, when a binding changes, or when Update
 * sees that the touch mode or language differs from the one last shown.
 */
#include "platform/android/input/my_glyph_display.h"

#include <algorithm>
#include <cctype>

#include "engine/localization/localization.h"
#include "engine/ui/ui.h"
#include "platform/android/input/android_control_text.h"
#include "platform/android/input/android_controller_bindings.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/settings/key_listener.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative char, so the bytes of non-ASCII text go through
           // unsigned char.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The keyboard key after the controller button, for the actions that have one.
std::optional<std::string_view> KeyboardKey(std::string_view action) {
  struct Row {
    std::string_view action, key;
  };
  static constexpr Row rows[] = {{"Interact", "E"}, {"Jump", "Space"},     {"Jump Bhop", "Space"}, {"Slide", "Ctrl"},
                                 {"Aim", "Right Mouse"}, {"MapOverlay", "Tab"}, {"QuickReset", "R"}};
  for (const Row& r : rows)
    if (SameIgnoringCase(r.action, action)) return r.key;
  return std::nullopt;
}

}  // namespace

bool MyGlyphDisplay::TouchMode() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfControlSettings.touch_controls != 0;
}

std::string MyGlyphDisplay::CurrentLocale() {
  const engine::Locale* locale = engine::Localization::SelectedLocale();
  return locale && !locale->code.empty() ? locale->code : "en";
}

std::string MyGlyphDisplay::ActionText(std::string_view action) {
  if (TouchMode()) {
    // An action without a touch label falls through to the controller and keyboard text.
    if (std::optional<std::string> label = AndroidControlText::TouchAction(action)) return "[" + *label + "]";
  }
  std::optional<std::string_view> key = KeyboardKey(action);
  // The keyboard table decides: an action missing from it shows nothing here, even if a controller
  // button is bound to it.
  if (!key) return "";
  return AndroidControllerBindings::DisplayForAction(action) + " / " + std::string(*key);
}

void MyGlyphDisplay::SetAction(std::string_view action) {
  nativeAction = std::string(action);
  ShowNativeAction(action);
}

void MyGlyphDisplay::Hover(bool isHovering) {
  if (engine::GameObject* overlay = hoverOverlay.get()) overlay->SetActive(isHovering);
}

void MyGlyphDisplay::RefreshNativeAction() {
  if (nativeAction) ShowNativeAction(*nativeAction);
}

void MyGlyphDisplay::ShowNativeAction(std::string_view action) {
  // Recorded before the label check, so Update does not refresh again each frame when there is no
  // label.
  lastTouchMode = TouchMode();
  lastLocale = CurrentLocale();
  const std::string text = ActionText(action);
  if (engine::Image* glyph = i_glyph.get()) {
    glyph->SetEnabled(false);
    glyph->gameObject().SetActive(false);
  }
  engine::Label* label = t_text.get();
  if (!label) return;
  const bool shown = !text.empty();
  label->gameObject().SetActive(shown);
  label->SetEnabled(shown);
  label->SetText(text);
  if (!shown) return;
  // A text 80 wide makes both rects 110. The fitter is turned off below because it could set its
  // own width over this one.
  const float width = label->GetPreferredValues(text).x + textPadding;
  if (engine::RectTransform* rect = label->rectTransform()) rect->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, width);
  if (auto* fitter = label->GetComponent<engine::ContentSizeFitter>()) fitter->SetEnabled(false);
  if (auto* own = GetComponent<engine::RectTransform>()) {
    own->SetSizeWithCurrentAnchors(engine::RectAxis::Horizontal, width);
    engine::LayoutRebuilder::MarkLayoutForRebuild(own);
    // The new width can move neighbours, so the parent's layout is marked as well.
    if (engine::Transform* parent = transform().parent()) {
      if (auto* parentRect = parent->gameObject().GetComponent<engine::RectTransform>())
        engine::LayoutRebuilder::MarkLayoutForRebuild(parentRect);
    }
  }
}

void MyGlyphDisplay::OnEnable() {
  if (!subscribed_) {
    KeyListener::A_MapChanged.Add(this, &MyGlyphDisplay::RefreshNativeAction);
    subscribed_ = true;
  }
  // Catches up with binding changes raised while the component was disabled and unsubscribed.
  RefreshNativeAction();
}

void MyGlyphDisplay::OnDisable() {
  if (subscribed_) KeyListener::A_MapChanged.Remove(this, &MyGlyphDisplay::RefreshNativeAction);
  subscribed_ = false;
}

void MyGlyphDisplay::Update() {
  if (nativeAction && (TouchMode() != lastTouchMode || CurrentLocale() != lastLocale)) RefreshNativeAction();
}
