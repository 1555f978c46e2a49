// The map's quest objects, placed by the effect hub once a stage has been generated. The order of
// the steps (key and cage, bush, bandit, graves, boombox, present, frog) fixes the order of the
// position searches and of the engine generator's draws, so a seeded stage dresses the same way.
#include <cstdint>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/data/progression_data.h"
#include "core/enums/character.h"
#include "core/enums/map.h"
#include "core/run_state/run_state.h"
#include "engine/random/random.h"
#include "fx/effect_manager.h"
#include "fx/shrine_spawn_animation.h"
#include "interactables/interactable_desert_grave.h"
#include "progression/my_achievements.h"
#include "progression/saves/save_manager.h"
#include "ui/menus/character_menu.h"
#include "world/ground_search.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"

namespace {

struct Search {
  float checkRadius;
  int attempts;
  bool onlyUseGroundLayer;
  float maxSlopeAngle;
};
constexpr Search kKey{0.5f, 100, false, 44};
constexpr Search kCage{4, 100, false, 1};
constexpr Search kBush{2, 100, false, 1};
constexpr Search kBandit{3, 100, false, 15};
constexpr Search kGrave{2, 200, true, 40};
constexpr Search kBoombox{2, 100, false, 40};
constexpr Search kPresent{3, 100, false, 15};
constexpr Search kFrog{2, 100, false, 1};

engine::Vector3 Find(const Search& s, engine::Vector3& normal) {
  return GroundSearch::GetObjectSpawnPosition(MapInfo::mapCenter, MapInfo::mapSize, s.checkRadius,
                                              RunState::Masks().whatIsGroundAndObjects, normal, s.attempts,
                                              s.onlyUseGroundLayer, false, s.maxSlopeAngle, 0);
}

// A copy at `at` with the template's own rotation.
engine::GameObject* Place(const engine::GameObject& tpl, engine::Vector3 at) {
  engine::GameObject* copy = engine::Instantiate(tpl);
  copy->transform().SetPositionAndRotation(at, tpl.transform().rotation());
  return copy;
}

void TurnRandomlyAboutWorldUp(engine::GameObject& go) {
  go.transform().Rotate(engine::Vector3::up, engine::Random::Range(0.0f, 360.0f), engine::Space::World);
}

bool HasSaveData() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->progression;
}

constexpr Search kStatue{2, 100, false, 20};

}  // namespace

// The stage's character statues. Their spots come from a generator seeded by the stage alone, and
// the engine's generator is put back afterwards, so a seeded stage dresses and plays the same with
// or without them.
void EffectManager::PlaceCharacterStatues(EMap kind, int stage) {
  const engine::RandomStream::State kept = engine::Random::state();
  // Unsigned arithmetic: a large map seed wraps instead of overflowing (the same bits as before).
  engine::Random::InitState(static_cast<int>(static_cast<uint32_t>(MapGenerationController::mapSeed) * 31u +
                                             static_cast<uint32_t>(stage) + 7u));
  engine::Vector3 normal;
  for (const CharacterStatueSpot& spot : characterStatues) {
    if (!spot.statue || spot.map != kind || spot.stageIndex != stage) continue;
    const engine::Vector3 at = Find(kStatue, normal);
    if (GroundSearch::IsInvalid(at)) continue;
    TurnRandomlyAboutWorldUp(*Place(*spot.statue.get(), at));
  }
  engine::Random::SetState(kept);
}

void EffectManager::OnMapGenerationComplete() {
  const MapData* map = RunState::CurrentMap();
  if (!map || !RunState::HasStage()) return;
  const EMap kind = map->eMap;
  const bool saveData = HasSaveData();
  engine::Vector3 normal;
  PlaceCharacterStatues(kind, RunState::StageIndex());

  // 1. The monkey cage and its key.
  if (kind == EMap::Forest && saveData && !MyAchievements::IsAchievementDone("a_monke") && monkeCageKey && monkeCage) {
    const engine::Vector3 keyPoint = Find(kKey, normal);
    const engine::Vector3 cagePoint = Find(kCage, normal);
    Place(*monkeCageKey.get(), keyPoint + engine::Vector3(0, 2, 0));
    engine::GameObject* cage = engine::Instantiate(*monkeCage.get());
    cage->transform().SetPosition(cagePoint);
    engine::Vector3 toCentre(MapInfo::mapCenter.x - cagePoint.x, 0, MapInfo::mapCenter.z - cagePoint.z);
    toCentre = toCentre.magnitude() < 1e-5f ? engine::Vector3::zero : toCentre.normalized();
    // The cage model stands pitched by -90 degrees in its own frame.
    cage->transform().SetRotation(engine::Quaternion::LookRotation(toCentre, engine::Vector3::up) *
                                  engine::Quaternion::Euler(-90, 0, 0));
  }

  // 2. The bush.
  if (kind == EMap::Forest && bushQuest) {
    engine::GameObject* bush = Place(*bushQuest.get(), Find(kBush, normal));
    bush->transform().Rotate(engine::Vector3::up, engine::Random::Range(0.0f, 360.0f), engine::Space::Self);
  }

  // 3. The bandit, standing along the ground's normal.
  if (kind == EMap::Desert && banditQuest) {
    engine::GameObject* bandit = engine::Instantiate(*banditQuest.get());
    const engine::Vector3 at = Find(kBandit, normal);
    bandit->transform().SetPositionAndRotation(at, engine::Quaternion::LookRotation(normal, engine::Vector3::up));
  }

  // 4. The grave chain: each used grave raises the next, hidden one.
  if (kind == EMap::Desert && CharacterMenu::selectedCharacter == ECharacter::Zoraziv && RunState::MapTierIndex() >= 1 &&
      !desertGraves.empty()) {
    std::vector<engine::GameObject*> graves;
    for (const engine::Handle<engine::GameObject>& tpl : desertGraves) {
      if (!tpl) continue;
      engine::GameObject* grave = Place(*tpl.get(), Find(kGrave, normal));
      TurnRandomlyAboutWorldUp(*grave);
      graves.push_back(grave);
      if (graves.size() > 1) grave->SetActive(false);
    }
    for (std::size_t i = 0; i + 1 < graves.size(); ++i)
      if (auto* grave = graves[i]->GetComponent<InteractableDesertGrave>())
        grave->nextShrine = graves[i + 1]->GetComponent<ShrineSpawnAnimation>();
  }

  if (kind != EMap::Forest) return;
  // 5.1 The boombox pieces, as many as the achievement asks for.
  if (saveData && DataManager::Instance && boomboxQuest && !MyAchievements::IsAchievementDone("a_boombox")) {
    const int pieces = MyAchievements::GetAchievementTargetValue("a_boombox");
    for (int i = 0; i < pieces; ++i) TurnRandomlyAboutWorldUp(*Place(*boomboxQuest.get(), Find(kBoombox, normal)));
  }
  // 5.2 The present, along the ground's normal.
  if (saveData && !MyAchievements::IsAchievementDone("a_santaHat") && presentQuest) {
    engine::GameObject* present = engine::Instantiate(*presentQuest.get());
    const engine::Vector3 at = Find(kPresent, normal);
    present->transform().SetPositionAndRotation(at, engine::Quaternion::LookRotation(normal, engine::Vector3::up));
  }
  // 5.3 The stage's frog; the point is searched whether or not the stage has one.
  const engine::Handle<engine::GameObject>* frogs[] = {&frogQuest1, &frogQuest2, &frogQuest3};
  const int stage = RunState::StageIndex();
  const engine::GameObject* frog = stage >= 0 && stage < 3 ? frogs[stage]->get() : nullptr;
  const engine::Vector3 frogPoint = Find(kFrog, normal);
  if (frog) Place(*frog, frogPoint);
}
