#include "fx/level_up_label.h"

#include "core/run_state/run_state.h"
#include "engine/ui/ui.h"
#include "fx/world_animation.h"
#include "player/player_xp.h"
#include "ui/framework/localization_utility.h"
#include "ui/framework/ui_animation_components.h"

engine::GameObject* LevelUpLabel::SharedTemplate() {
  // Process scope: a template, rebuilt when an engine reset took the old one.
  static engine::Handle<engine::GameObject> shared;
  if (engine::GameObject* existing = shared.get()) return existing;
  engine::GameObject* root = engine::GameObject::CreateTemplate("LevelUpLabel");
  root->transform().SetLocalScale({0.02f, 0.02f, 0.02f});
  // The text on a child turned half round: the root faces the camera, and a world canvas is read
  // from the side its forward points away from.
  engine::GameObject* textObject = engine::GameObject::Create("Text", &root->transform());
  textObject->AddComponent<engine::RectTransform>()->sizeDelta = {600, 90};
  textObject->transform().SetLocalRotation(engine::Quaternion::Euler(0, 180, 0));
  textObject->AddComponent<engine::Canvas>()->renderMode = engine::RenderMode::WorldSpace;
  auto* label = textObject->AddComponent<engine::Label>();
  label->alignment = engine::TextAlignment::Center;
  label->enableWordWrapping = false;
  label->raycastTarget = false;
  label->fontSize = 40;
  label->color = engine::Color(1, 0.86f, 0.25f, 1);
  auto* fade = root->AddComponent<FadeWorldUi>();
  fade->damageText = label;
  root->AddComponent<LookAtCamera>();
  shared = root;
  return root;
}

void LevelUpLabel::OnEnable() {
  if (subscribed_) return;
  PlayerXp::A_LevelUp.Add(this, &LevelUpLabel::OnLevelUp);
  subscribed_ = true;
}

void LevelUpLabel::OnDisable() {
  if (!subscribed_) return;
  PlayerXp::A_LevelUp.Remove(this, &LevelUpLabel::OnLevelUp);
  subscribed_ = false;
}

void LevelUpLabel::OnLevelUp(int) {
  const std::optional<engine::Vector3> player = RunState::PlayerPosition();
  if (!player) return;
  engine::GameObject* label = engine::Instantiate(*SharedTemplate());
  label->SetActive(true);
  label->transform().SetPosition(*player + engine::Vector3::up * height);
  if (engine::Transform* text = label->transform().Find("Text"))
    if (auto* l = text->GetComponent<engine::Label>())
      l->SetText(LocalizationUtility::GetLocalizedString("Game_HUD", "LEVEL_UP"));
}
