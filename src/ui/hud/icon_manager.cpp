/*
 * Loads up to two sprite sheets when the component wakes and answers icon lookups from them. The
 * icon members point into `sheet_`, so they rely on that sheet staying loaded.
 */
#include "ui/hud/icon_manager.h"

#include "engine/assets/assets.h"
#include "engine/log/log.h"

namespace {

std::shared_ptr<engine::SpriteAsset> Sheet(const std::string& path) {
  auto sheet = engine::SpriteAsset::Load(path);
  if (!sheet) {
    engine::Log::Error("Icons: {0}; icons draw blank", sheet.message());
    return nullptr;
  }
  return std::shared_ptr<engine::SpriteAsset>(std::move(*sheet));
}

}  // namespace

void IconManager::Awake() {
  // Claiming comes before loading, so a duplicate never reads the sheets.
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  LoadSheet();
}

void IconManager::OnDestroy() {
  // A destroyed duplicate must not clear the live instance.
  if (Instance.get() == this) Instance = {};
}

void IconManager::LoadSheet() {
  // Loaded before the early returns, so pictures work even without a sheet.
  if (!picturesPath.empty()) pictures_ = Sheet(picturesPath);
  if (sheetPath.empty()) return;
  sheet_ = Sheet(sheetPath);
  if (!sheet_) return;
  auto find = [this](std::string_view name) { return sheet_->Find(name); };
  poisonIcon = find("poison");
  burnIcon = find("burn");
  thornsIcon = find("thorns");
  echoIcon = find("echo");
  bloodmarkIcon = find("bloodmark");
  zapIcon = find("zap");
  shadowStepIcon = find("shadow_step");
  bullseyeIcon = find("bullseye");
  questionMark = find("question_mark");
  rankFrameIcon = find("rank_frame");
  rankIcons.clear();
  // Stops at the first missing number, keeping index and rank equal: rank_0, rank_1 and rank_3
  // yield two entries.
  for (int i = 0;; ++i) {
    const engine::Sprite* rank = find("rank_" + std::to_string(i));
    if (!rank) break;
    rankIcons.push_back(rank);
  }
}

const engine::Sprite* IconManager::GetDebuffIcon(EDebuff debuff) const {
  switch (debuff) {
    case EDebuff::Poison: return poisonIcon;
    case EDebuff::Burn: return burnIcon;
    case EDebuff::Echo: return echoIcon;
    case EDebuff::Bloodmark: return bloodmarkIcon;
    default: return nullptr;
  }
}

const engine::Sprite* IconManager::GetIcon(std::string_view name) const {
  if (name.empty()) return questionMark;
  // A content package's pictures are named "<package>/<path>" and come first.
  if (const engine::Sprite* s = engine::AssetSprites::Find(name)) return s;
  // A name in both is taken from `sheet_`; one that failed to load is skipped.
  for (const auto& sheet : {sheet_, pictures_})
    if (sheet)
      if (const engine::Sprite* s = sheet->Find(name)) return s;
  return questionMark;
}
