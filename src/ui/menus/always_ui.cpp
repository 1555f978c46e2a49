/*
 * Builds the menu canvas that outlives scene loads and fills the root's handles with what it
 * creates. Siblings created later draw over earlier ones, so the order of calls in Build is also
 * the stacking: load-failure and dynamic windows, popup, tooltips, resolution and language
 * windows, notice, and the selection arrow on top. Popup, tooltips and notice share one pattern:
 * the controlling component sits on a holder that stays active, and the visible part is a child
 * that can be hidden.
 */
#include "ui/menus/always_ui.h"

#include "engine/loop/loop.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/tooltip.h"
#include "ui/framework/window_manager.h"
#include "ui/menus/config_warning.h"
#include "ui/menus/current_settings.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/photosens_warning.h"
#include "ui/menus/selection_arrow.h"
#include "ui/menus/settings/language_window.h"
#include "ui/menus/ui_text_popup.h"

namespace {

// Reaches the notice through a handle, so a click with the notice gone does nothing.
class NoticeButton : public MyButtonNormal {
 public:
  engine::Handle<PhotosensWarning> notice;
  void OnClick() override {
    if (PhotosensWarning* n = notice.get()) n->Confirm();
  }
};

// Makes a row for a vertical layout group: the height is handed over as the LayoutElement's
// preferred height instead of being set on the rect.
engine::Label* Text(engine::Transform& parent, const char* name, const std::string& text, float size, float height) {
  engine::Label* l = engine::ui::CreateChild<engine::Label>(parent, name);
  l->fontSize = size;
  l->alignment = engine::TextAlignment::Center;
  l->SetText(text);
  l->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = height;
  return l;
}

// The component goes on the holder and not on the window, so switching the window off leaves the
// notice itself active. Window and confirm button both start inactive, and nothing here shows them
// again; the notice gets references to both.
void BuildNotice(AlwaysUi& root, engine::Transform& canvas) {
  engine::RectTransform* holder = engine::ui::CreateChild(canvas, "PhotosensWarning");
  holder->Stretch();
  PhotosensWarning* notice = holder->gameObject().AddComponent<PhotosensWarning>();
  engine::RectTransform* window = engine::ui::CreateChild(holder->transform(), "Notice");
  window->Stretch();
  window->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.02f, 0.02f, 0.03f, 0.98f);
  auto* cg = window->gameObject().AddComponent<engine::CanvasGroup>();
  engine::RectTransform* panel = engine::ui::CreateChild(window->transform(), "Panel");
  panel->sizeDelta = {1200, 620};
  auto* group = panel->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  group->padding = {40, 40, 40, 40};
  group->spacing = 30;
  group->childForceExpandWidth = true;
  Text(panel->transform(), "Header", LocalizationUtility::GetLocalizedString("MainMenuOther", "PHOTOSENSITIVITY_HEADER"), 56, 80);
  engine::Label* body =
      Text(panel->transform(), "Body", LocalizationUtility::GetLocalizedString("MainMenuOther", "PHOTOSENSITIVITY_TEXT"), 36, 260);
  body->enableWordWrapping = true;
  engine::RectTransform* br = engine::ui::CreateChild(panel->transform(), "Confirm");
  br->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 90;
  auto* img = br->gameObject().AddComponent<engine::Image>();
  img->color = engine::Color(0.3f, 0.3f, 0.36f, 1);
  br->gameObject().AddComponent<engine::Button>();
  NoticeButton* button = br->gameObject().AddComponent<NoticeButton>();
  button->background = img;
  button->notice = notice;
  engine::Label* bt = engine::ui::CreateChild<engine::Label>(br->transform(), "Text");
  bt->rectTransform()->Stretch();
  bt->alignment = engine::TextAlignment::Center;
  bt->fontSize = 40;
  bt->SetText(LocalizationUtility::GetLocalizedString("MainMenuOther", "PHOTOSENSITIVITY_CONFIRM"));
  br->gameObject().SetActive(false);
  window->gameObject().SetActive(false);
  notice->window = &window->gameObject();
  notice->cg = cg;
  notice->btn = button;
  root.photosensWarning = notice;
}

// The shared hover box: above whatever it explains, invisible until a tip is set.
void BuildToolTip(engine::Transform& canvas) {
  engine::RectTransform* holder = engine::ui::CreateChild(canvas, "ToolTip");
  holder->sizeDelta = {0, 0};
  engine::RectTransform* box = engine::ui::CreateChild(holder->transform(), "Box");
  // With the pivot at the bottom centre the box grows upwards as its text wraps. The width stays
  // 520, while 60 is a starting height that the content size fitter replaces with the preferred
  // one.
  box->pivot = {0.5f, 0};
  box->sizeDelta = {520, 60};
  auto* group = box->gameObject().AddComponent<engine::CanvasGroup>();
  group->alpha = 0;
  // Otherwise the box could come between the pointer and the element it explains and end the hover
  // that opened it.
  group->blocksRaycasts = false;
  box->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.07f, 0.95f);
  auto* layout = box->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->padding = {16, 16, 12, 12};
  layout->childForceExpandWidth = true;
  box->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  engine::Label* text = engine::ui::CreateChild<engine::Label>(box->transform(), "Tip");
  text->fontSize = 26;
  text->enableWordWrapping = true;
  text->raycastTarget = false;
  ToolTip* tip = holder->gameObject().AddComponent<ToolTip>();
  tip->t_tip = text;
  tip->group = group;
  tip->backDrop = box;
  tip->parentCanvas = canvas.gameObject().GetComponent<engine::Canvas>();
}

// The box of a stat link inside a text (the unlocks window's starting stats, the level-up's
// lines): the stat's description where the pointer or the controller opened the link.
void BuildLinkToolTip(engine::Transform& canvas) {
  engine::RectTransform* holder = engine::ui::CreateChild(canvas, "ToolTipMouse");
  holder->sizeDelta = {0, 0};
  engine::RectTransform* box = engine::ui::CreateChild(holder->transform(), "Box");
  box->pivot = {0.5f, 0};
  box->sizeDelta = {460, 60};
  box->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.07f, 0.95f);
  // This box has no canvas group to turn raycasts off for all its children, so the image and the
  // label each opt out.
  box->gameObject().GetComponent<engine::Image>()->raycastTarget = false;
  auto* layout = box->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->padding = {14, 14, 10, 10};
  layout->childForceExpandWidth = true;
  box->gameObject().AddComponent<engine::ContentSizeFitter>()->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  engine::Label* text = engine::ui::CreateChild<engine::Label>(box->transform(), "Text");
  text->fontSize = 24;
  text->enableWordWrapping = true;
  text->raycastTarget = false;
  // Hidden by deactivating it, where the shared box uses alpha; the component therefore belongs on
  // the holder.
  box->gameObject().SetActive(false);
  ToolTipMouse* links = holder->gameObject().AddComponent<ToolTipMouse>();
  links->parent = &box->gameObject();
  links->t_tooltip = text;
}

}  // namespace

void AlwaysUi::OpenLanguageWindow() {
  if (engine::GameObject* w = languageWindow.get()) w->SetActive(true);
}

// Keeps the address of `root`, so the root must stay alive until another one replaces it or an
// engine reset clears the instance.
void AlwaysUi::Build(AlwaysUi& root, bool withNotice) {
  Instance = &root;
  // Build can run again in the same process; the static flag keeps the reset callback from being
  // registered twice.
  static bool listening = false;
  if (!listening) {
    listening = true;
    // The root's owner goes with an engine reset; the instance must not outlive it.
    engine::Engine::OnReset([] { Instance = nullptr; });
  }
  engine::Canvas* canvas = engine::ui::CreateCanvas("AlwaysUi", 100);
  engine::DontDestroyOnLoad(&canvas->gameObject());
  root.canvas = canvas;
  // The settings applier lives as long as the root.
  if (!CurrentSettings::Instance) canvas->gameObject().AddComponent<CurrentSettings>();
  // The load-failure window goes first, so the prompts its actions open draw over it.
  root.configWarning = ConfigWarning::Create(canvas->transform());
  root.dynamicWindows = DynamicWindows::Create(canvas->transform());

  // The leading `::` below is required: inside AlwaysUi the plain name UiTextPopup means the
  // member handle, which hides the class of the same name.
  engine::RectTransform* popupRoot = engine::ui::CreateChild(canvas->transform(), "UiTextPopup");
  ::UiTextPopup* popup = popupRoot->gameObject().AddComponent<::UiTextPopup>();
  engine::RectTransform* popupHolder = engine::ui::CreateChild(popupRoot->transform(), "Holder");
  popupHolder->sizeDelta = {900, 80};
  popup->parent = &popupHolder->gameObject();
  popup->canvasGroup = popupHolder->gameObject().AddComponent<engine::CanvasGroup>();
  popup->t_text = engine::ui::CreateChild<engine::Label>(popupHolder->transform(), "Text");
  popup->t_text->rectTransform()->Stretch();
  popup->t_text->alignment = engine::TextAlignment::Center;
  popup->t_text->fontSize = 44;
  popupHolder->gameObject().SetActive(false);
  root.UiTextPopup = popup;

  BuildToolTip(canvas->transform());
  BuildLinkToolTip(canvas->transform());
  root.resolutionWindow = BuildResolutionWindow(canvas->transform());
  root.languageWindow = &BuildLanguageWindow(canvas->transform())->gameObject();
  // Created after the other windows, so the notice covers them when shown. When it isn't asked
  // for, root.photosensWarning keeps its previous value.
  if (withNotice) BuildNotice(root, canvas->transform());

  // The arrow draws over everything: a frame sprite when the sheet has one.
  engine::RectTransform* arrowRect = engine::ui::CreateChild(canvas->transform(), "SelectionArrow");
  auto* arrowImage = arrowRect->gameObject().AddComponent<engine::Image>();
  // The arrow lies over the button it marks, so it must let the pointer through or it would take
  // that button's clicks.
  arrowImage->raycastTarget = false;
  arrowImage->color = engine::Color(1, 0.85f, 0.2f, 1);
  if (engine::SpriteAsset* sheet = engine::SpriteAsset::defaultAsset()) arrowImage->sprite = sheet->Find("frame");
  // Sliced: the frame's edges keep their width around a button of any size.
  arrowImage->type = engine::ImageType::Sliced;
  arrowImage->borderScale = 4;
  // Without a sprite the image is a filled rectangle, so its opacity drops to 0.35 to keep the
  // button under it readable.
  if (!arrowImage->sprite) arrowImage->color.a = 0.35f;
  // Disables the image alone, so the object and the SelectionArrow added next stay active while
  // nothing is drawn.
  arrowImage->SetEnabled(false);
  root.selectionArrow = arrowRect->gameObject().AddComponent<SelectionArrow>();
}
