#include "ui/hud/upgrade_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/enums/stat.h"
#include "core/offers/rarity.h"
#include "core/stats/player_stats.h"
#include "core/input/my_input_manager.h"
#include "core/util/my_color_utility.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/server_feed.h"
#include "ui/hud/ui_manager.h"

namespace {

float Luck() {
  if (UpgradePicker::playerLuck) return UpgradePicker::playerLuck();
  return PlayerStats::HasStats() ? PlayerStats::GetStat(EStat::Luck) : 0.0f;
}

std::string HexRgb(const engine::Color& c) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

}  // namespace

UpgradeChoice UpgradePicker::MakeChoice(std::shared_ptr<IUpgradable> upgradable) {
  UpgradeChoice choice;
  choice.upgradable = std::move(upgradable);
  choice.isNew = choice.upgradable->GetLevel() <= 0;
  choice.rarity = choice.isNew ? ERarity::New : Rarity::GetUpgradeOfferRarity(Luck());
  choice.offer = choice.upgradable->GetUpgradeOffer(choice.rarity == ERarity::New ? ERarity::Common : choice.rarity);
  return choice;
}

std::string UpgradePicker::AutoSelectFeedText(const UpgradeChoice& choice) {
  return "<color=#" + HexRgb(MyColorUtility::RarityToColor(choice.rarity)) + ">" + choice.upgradable->GetName() +
         "+</color>";
}

void UpgradePicker::AutoSelectUpgrade() {
  if (!getRandomUpgrades) return;
  std::vector<std::shared_ptr<IUpgradable>> upgrades = getRandomUpgrades();
  std::vector<UpgradeChoice> choices;
  for (auto& u : upgrades)
    if (u) choices.push_back(MakeChoice(u));
  if (choices.empty()) return;
  size_t best = 0;
  for (size_t i = 1; i < choices.size(); ++i)
    if (static_cast<int>(choices[i].rarity) > static_cast<int>(choices[best].rarity)) best = i;
  const UpgradeChoice& chosen = choices[best];
  if (addUpgrade) addUpgrade(*chosen.upgradable, chosen.offer, chosen.rarity);
  if (UiManager* ui = UiManager::Instance.get(); ui && ui->feed)
    ui->feed->SetFeed(AutoSelectFeedText(chosen), 3.0f, chosen.upgradable->GetIcon());
}

bool UpgradePicker::DrawOffers() {
  offers.clear();
  offerTexts.clear();
  openedAtTime = engine::Time::realtimeSinceStartup();
  banishCooldownOverAtTime = 0;
  if (!getRandomUpgrades) return false;
  for (auto& u : getRandomUpgrades())
    if (u) offers.push_back(MakeChoice(u));
  for (const UpgradeChoice& c : offers) offerTexts.push_back(UpgradeButton::ForUpgrade(c));
  return !offers.empty();
}

void UpgradePicker::StopBanishMode() {
  banishCooldownOverAtTime = engine::Time::realtimeSinceStartup() + enableDelay;
  banishMode = false;
}

void UpgradePicker::ClickOffer(int index) {
  if (engine::Time::realtimeSinceStartup() < openedAtTime + enableDelay) return;
  SelectOffer(index);
}

void UpgradePicker::SelectOffer(int index) {
  if (engine::Time::realtimeSinceStartup() < banishCooldownOverAtTime) return;
  OnOfferClicked(index);
}

void UpgradePicker::KeyboardInput() {
  LevelupScreen* screen = levelupScreen.get();
  if (!screen || !screen->IsShown()) return;
  if (engine::Time::realtimeSinceStartup() - openedAtTime < digitKeyDelay) return;
  const SaveManager* saves = SaveManager::Instance;
  const int enabled = saves && saves->config ? saves->config->cfControlSettings.select_upgrades_with_number_keys : 1;
  if (enabled != 1) return;
  static constexpr engine::KeyCode keys[] = {engine::KeyCode::Alpha1, engine::KeyCode::Alpha2, engine::KeyCode::Alpha3,
                                             engine::KeyCode::Alpha4, engine::KeyCode::Alpha5};
  int index = -1;
  for (int i = 0; i < 5; ++i)
    if (engine::Input::GetKeyDown(keys[i])) index = i;
  if (index >= 0 && index < static_cast<int>(offers.size())) SelectOffer(index);
}

void UpgradePicker::Update() {
  KeyboardInput();
  LevelupScreen* screen = levelupScreen.get();
  if (banishMode && screen && screen->IsShown() && MyInputManager::GetButtonDown(MyInputManager::UICancel)) StopBanishMode();
}

bool UpgradePicker::TakeOffer(int index) {
  if (index < 0 || index >= static_cast<int>(offers.size())) return false;
  const UpgradeChoice& chosen = offers[static_cast<size_t>(index)];
  if (addUpgrade) addUpgrade(*chosen.upgradable, chosen.offer, chosen.rarity);
  return true;
}

bool UpgradePicker::ShuffleUpgrades(EEncounter encounterType, int moaiLuckMode) {
  (void)moaiLuckMode;
  if (encounterType == EEncounter::Levelup) return DrawOffers();
  offers.clear();
  return false;
}

void UpgradePicker::OnOfferClicked(int index) {
  if (index < 0 || index >= static_cast<int>(offers.size())) return;
  LevelupScreen* screen = levelupScreen.get();
  if (screen && !screen->IsShown()) return;
  if (banishMode) {
    const UpgradeChoice& choice = offers[static_cast<size_t>(index)];
    if (!choice.isNew) {
      lastRefusal = "CANT_BANISH";
      StopBanishMode();
      return;
    }
    // A refresh may have spent the gold the banish needs: nothing leaves the pools unpaid.
    if (!screen || !screen->CanPayBanish()) {
      StopBanishMode();
      return;
    }
    if (banishUpgradable) banishUpgradable(*choice.upgradable);
    screen->Banish();
    return;
  }
  if (!TakeOffer(index)) return;
  if (screen) screen->CloseLevelupScreen();
}
