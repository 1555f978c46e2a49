#include "ui/menus/menu_buttons.h"

#include "core/input/my_input_manager.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "ui/framework/localization_utility.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/ui_text_popup.h"

namespace {
float Now() { return engine::Time::time(); }
}  // namespace

// ---- shop ----
void MyButtonShop::StartHover() {
  if (ShopContainer* c = shopContainer.get(); c && c->hasShopItemData) A_Select.Raise(c);
}

void MyButtonShop::OnClick() {
  ShopContainer* c = shopContainer.get();
  if (!c || !c->hasShopItemData) return;
  if (selectedAtTime > Now() - 0.15f) return;  // the tap that selected it
  A_Clicked.Raise(c);
}

// ---- unlock ----
void MyButtonUnlock::OnClick() {
  if (Now() - selectedAtTime < 0.15f) return;
  A_Clicked.Raise(unlockContainer.get());
}

void MyButtonUnlock::Update() {
  MyButton::Update();
  if (!isHovering || Now() - selectedAtTime < 0.05f) return;
  const bool submit = submitPressed ? submitPressed() : MyInputManager::GetButtonDown(MyInputManager::UISubmit);
  if (!submit) return;
  if (UnlockContainer* c = unlockContainer.get()) c->ToggleActivation();
}

// ---- quest ----
void MyButtonQuest::StartHover() {
  if (engine::GameObject* o = hoveringOverlay.get()) o->SetActive(true);
  isHovering = true;
  A_Hover.Raise(this);
}

void MyButtonQuest::StopHover() {
  if (engine::GameObject* o = hoveringOverlay.get()) o->SetActive(false);
  isHovering = false;
}

void MyButtonQuest::OnClick() {
  if (selectedAtTime > Now() - 0.1f) return;
  if (tryClaim) tryClaim();
  A_Select.Raise(this);
}

// ---- tabs ----
void MyButtonTabs::Start() {
  if (!selected) Deselect(this);
}

void MyButtonTabs::Select() {
  if (engine::GameObject* c = associatedContent.get()) c->SetActive(true);
  selected = true;
  if (engine::Graphic* g = background.get()) g->color = selectedColor;
}

void MyButtonTabs::Deselect(MyButtonTabs* newButton) {
  if (associatedContent && newButton && newButton->associatedContent) associatedContent->SetActive(false);
  selected = false;
  if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}

void MyButtonTabs::StartHover() {
  if (selected) return;
  if (engine::Graphic* g = background.get()) g->color = engine::Color::Lerp(defaultColor, selectedColor, 0.5f);
  isHovering = true;
}

void MyButtonTabs::StopHover() {
  if (!selected)
    if (engine::Graphic* g = background.get()) g->color = defaultColor;
  isHovering = false;
}

// ---- toggle ----
void MyButtonToggle::Set(bool on) {
  if (engine::GameObject* i = toggleIcon.get()) i->SetActive(on);
}
bool MyButtonToggle::IsOn() const {
  engine::GameObject* i = toggleIcon.get();
  return i && i->activeInHierarchy();
}
void MyButtonToggle::OnClick() {
  bool now = !(toggleIcon && toggleIcon->activeSelf());
  Set(now);
  A_Toggled.Raise(now);
}

// ---- offers utility ----
void MyButtonOffersUtility::SetAmount(int n, int price) {
  if (engine::Label* l = t_amount.get()) l->SetText(engine::Format("{0}", n));
  if (engine::Label* l = t_price.get()) {
    l->SetText(engine::Format("{0:N0}", price));
    l->gameObject().SetActive(n > 0);
  }
  std::optional<int> gold = playerGold ? playerGold() : std::nullopt;
  cantAfford = gold.has_value() && n > 0 && *gold < price;
  if (engine::GameObject* o = disbaledOverlay.get()) o->SetActive(n <= 0 || cantAfford);
  refreshedAtTime = Now();
}

void MyButtonOffersUtility::SetColor(engine::Color c) {
  engine::Graphic* g = background.get();
  if (!g) return;
  if (!colorInited) {
    defaultColor = g->color;
    hoverColor = defaultColor + (engine::Color(0, 0, 0, 1) - defaultColor) * 0.2f;
    colorInited = true;
  }
  g->color = c;
}

void MyButtonOffersUtility::StartHover() {
  SetColor(hoverColor);
  SetColor(hoverColor);
  isHovering = true;
}

void MyButtonOffersUtility::StopHover() {
  SetColor(defaultColor);
  SetColor(defaultColor);
  isHovering = false;
}

void MyButtonOffersUtility::OnClick() {
  if (!cantAfford || Now() <= refreshedAtTime) return;
  AlwaysUi* root = AlwaysUi::Instance;
  UiTextPopup* popup = root ? root->UiTextPopup.get() : nullptr;
  if (!popup) return;
  popup->SetText(LocalizationUtility::GetLocalizedString("PopupText", "CANT_AFFORD"), transform().position(),
                 *engine::ParseHtmlColor(kRefusalColor), 0.75f);
}

void MyButtonOffersUtility::Enable() {
  if (engine::GameObject* o = disbaledOverlay.get()) o->SetActive(false);
}
void MyButtonOffersUtility::Disable() {
  if (engine::GameObject* o = disbaledOverlay.get()) o->SetActive(true);
}
