#include "ui/hud/upgrade_picker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/enums/stat.h"
#include "core/offers/rarity.h"
#include "core/stats/player_stats.h"
#include "core/util/my_color_utility.h"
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
  if (!getRandomUpgrades) return false;
  for (auto& u : getRandomUpgrades())
    if (u) offers.push_back(MakeChoice(u));
  return !offers.empty();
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
