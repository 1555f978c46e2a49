// The encounter window's layout: a dimmed stage, drifting motes, the panel with the title, the
// description and the offer list with its template button.
#include <cmath>
#include <vector>

#include "engine/loop/loop.h"
#include "ui/framework/tooltip.h"
#include "ui/hud/encounter_ui.h"

// ---- Layout -------------------------------------------------------------------------------------

namespace {

using engine::Color;

// A few soft motes drifting up over the window while it is open, on engine time (the game clock
// is paused under every reward window).
class EncounterMotes : public engine::Component {
 public:
  // Handles rather than pointers, so a mote destroyed before the window is skipped by the null
  // test in Update.
  std::vector<engine::Handle<engine::RectTransform>> motes;
  float height = 900;
  void Update() override {
    const float t = engine::Time::unscaledTime();
    for (std::size_t i = 0; i < motes.size(); ++i) {
      engine::RectTransform* r = motes[i].get();
      if (!r) continue;
      // Runs from 0 to 1 and wraps. Speeds cycle through 0.12, 0.14, 0.16 and 0.18 of the height
      // per second, so the first mote needs about 8.3 s for one climb. The 0.173 offset per index
      // keeps the motes from rising as one line: at t = 0 mote 1 is at 0.173 and mote 6, whose
      // offset is 1.038, at 0.038.
      const float phase =
          std::fmod(t * (0.12f + 0.02f * static_cast<float>(i % 4)) + 0.173f * static_cast<float>(i), 1.0f);
      // With height 900 the mote climbs from -450 to 450; x stays where Build put it. The height
      // should match the sizeDelta of the motes' parent rectangle.
      r->anchoredPosition = {r->anchoredPosition.x, -height * 0.5f + phase * height};
      if (auto* image = r->GetComponent<engine::Image>()) {
        engine::Color c = image->color;
        // Half a sine wave over the climb: alpha is 0 at both ends and 0.35 halfway, so the jump
        // from top to bottom at the wrap is not seen.
        c.a = 0.35f * std::sin(phase * 3.14159265f);
        image->color = c;
      }
    }
  }
};

using engine::Vector2;

// Turns raycastTarget off, so strips, frames and overlays laid over a button do not take the
// pointer from it. An element that must answer the pointer has to switch it on again afterwards.
engine::Image* Panel(engine::Transform& parent, const char* name, Vector2 position, Vector2 size,
                     Color color) {
  auto* image = engine::ui::CreateChild<engine::Image>(parent, name);
  image->rectTransform()->anchoredPosition = position;
  image->rectTransform()->sizeDelta = size;
  image->color = color;
  image->raycastTarget = false;
  return image;
}

// Sets the label's place and style but no text, and ignores the pointer like Panel.
engine::Label* Text(engine::Transform& parent, const char* name, Vector2 position, Vector2 size,
                    float fontSize, engine::TextAlignment alignment) {
  auto* label = engine::ui::CreateChild<engine::Label>(parent, name);
  label->rectTransform()->anchoredPosition = position;
  label->rectTransform()->sizeDelta = size;
  label->fontSize = fontSize;
  label->alignment = alignment;
  label->raycastTarget = false;
  return label;
}

}  // namespace

// Creates the elements from back to front, since later siblings draw over earlier ones, and stores
// the handles the window works with later. The root is returned inactive, with one template button
// and no offers filled in.
EncounterUi* EncounterUi::Build(engine::GameObject& hud) {
  engine::GameObject* root = engine::GameObject::Create("EncounterWindow", &hud.transform());
  root->AddComponent<engine::RectTransform>();
  root->AddComponent<engine::Canvas>()->sortingOrder = 20;
  root->AddComponent<engine::CanvasScaler>();
  auto* ui = root->AddComponent<EncounterUi>();

  engine::RectTransform* content = engine::ui::CreateChild(root->transform(), "Content");
  content->Stretch();
  ui->content = &content->gameObject();
  engine::Transform& r = content->transform();
  // The motes lie under the panel, over the dimmed stage.
  Panel(r, "Dim", {0, 0}, {1920, 1080}, Color(0, 0, 0, 0.45f));
  engine::RectTransform* motes = engine::ui::CreateChild(r, "Particles");
  motes->sizeDelta = {1100, 900};
  auto* moteComponent = motes->gameObject().AddComponent<EncounterMotes>();
  for (int i = 0; i < 14; ++i) {
    // Fourteen columns 80 apart run from -520 to 520, inside the 1100 wide rectangle. Alpha starts
    // at 0, so a mote is invisible until its first Update.
    const float x = -520.0f + 80.0f * static_cast<float>(i);
    engine::Image* m = Panel(motes->transform(), "Mote", {x, 0}, {10, 10}, Color(1, 0.93f, 0.6f, 0));
    moteComponent->motes.emplace_back(m->rectTransform());
  }
  ui->particles = &motes->gameObject();

  engine::Image* window = Panel(r, "Window", {0, 0}, {1000, 860}, Color(0.07f, 0.07f, 0.1f, 0.96f));
  engine::Transform& w = window->transform();
  ui->t_name = Text(w, "Title", {0, 370}, {960, 80}, 60, engine::TextAlignment::Center);
  ui->t_description = Text(w, "Description", {0, 300}, {940, 60}, 28, engine::TextAlignment::Center);
  ui->t_description->color = Color(0.82f, 0.82f, 0.86f, 1);

  engine::RectTransform* list = engine::ui::CreateChild(w, "Offers");
  // The list spans y 260 to -380, just below the description, whose lower edge is at 270. Four
  // buttons take 4 * 140 + 3 * 14 = 602 of its 640.
  list->anchoredPosition = {0, -60};
  list->sizeDelta = {940, 640};
  auto* layout = list->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  layout->spacing = 14;
  layout->childAlignment = engine::TextAlignment::Top;
  // With control and expansion off, the layout only places the buttons; they keep their own 920 x
  // 140.
  layout->childControlWidth = false;
  layout->childControlHeight = false;
  layout->childForceExpandWidth = false;
  layout->childForceExpandHeight = false;
  ui->AddNavigation(*list);

  // The template offer: rarity strip on the left, the icon, then the effect texts.
  engine::Image* back = engine::ui::CreateChild<engine::Image>(list->transform(), "OfferButton");
  // This image is not made by Panel, which would turn its raycastTarget off, because it is the
  // surface of the button.
  back->rectTransform()->sizeDelta = {920, 140};
  back->color = Color(0.16f, 0.16f, 0.22f, 1);
  engine::GameObject& go = back->gameObject();
  auto* button = go.AddComponent<engine::Button>();
  button->targetGraphic = back;
  engine::Transform& b = go.transform();
  engine::Image* strip = Panel(b, "RarityStrip", {-400, 0}, {120, 140}, Color(0, 0, 0, 0.35f));
  engine::Label* rarity =
      Text(strip->transform(), "Rarity", {0, 0}, {116, 40}, 24, engine::TextAlignment::Center);
  rarity->enableWordWrapping = false;
  // The rarity word stays on one line and shrinks from 24 down to 14 to fit the strip.
  rarity->enableAutoSizing = true;
  rarity->fontSizeMin = 14;
  rarity->fontSizeMax = 24;
  engine::Image* border = Panel(b, "IconBorder", {-270, 0}, {108, 108}, Color::white);
  // 94 inside 108 leaves a frame 7 wide on each side, which is the visible border.
  engine::Image* iconBack =
      Panel(border->transform(), "IconBackground", {0, 0}, {94, 94}, Color(0.2f, 0.2f, 0.25f, 1));
  engine::Image* icon = Panel(iconBack->transform(), "Icon", {0, 0}, {60, 60}, Color(1, 1, 1, 0.9f));
  if (engine::SpriteAsset* sheet = engine::SpriteAsset::defaultAsset()) icon->sprite = sheet->Find("star");
  engine::Label* description = Text(b, "Effects", {150, 0}, {600, 128}, 28, engine::TextAlignment::Left);
  description->raycastTarget = true;  // links answer the pointer
  description->gameObject().AddComponent<ToolTipsText>();
  // Created last so that it lies over the texts and icon; it starts disabled because no button is
  // hovered yet.
  engine::Image* overlay = Panel(b, "SelectedOverlay", {0, 0}, {920, 140}, Color(1, 1, 1, 0.1f));
  overlay->SetEnabled(false);

  auto* offer = go.AddComponent<EncounterButton>();
  offer->rarityContainer = &strip->gameObject();
  offer->background = back;
  offer->selectedOverlay = overlay;
  offer->iconBorder = border;
  offer->iconBackground = iconBack;
  offer->t_description = description;
  offer->t_rarity = rarity;
  offer->scaleOnHover = &b;
  offer->hoverScale = 1.03f;
  go.SetActive(false);
  ui->b_generic = &go;

  motes->gameObject().SetActive(false);
  root->SetActive(false);
  return ui;
}
