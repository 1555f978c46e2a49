// The populated stage as the real program plays it: the boot, the test run's first generated stage
// and what its placement put down: the map's shrines with microwaves and merchants, a challenge
// wave of the stage's own enemies, rewards that repeat with the seeds, and (offscreen GL) the stage
// and a charge shrine filling in its colour, checked by their pixels.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "combat/raycast_utility.h"
#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/data/enemy_data.h"
#include "core/data/progression_data.h"
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/run_state/run_state.h"
#include "enemies/enemy_manager.h"
#include "interactables/interactable_desert_grave.h"
#include "progression/my_achievements.h"
#include "run/inventory/weapon_inventory.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "enemies/enemy.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "fx/effect_manager.h"
#include "interactables/charge_shrine.h"
#include "interactables/detect_interactables.h"
#include "interactables/interactable_microwave.h"
#include "interactables/interactable_shady_guy.h"
#include "interactables/small_rewards.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "progression/saves/my_stats.h"
#include "run/boot/boot_scene.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "run/stage/stage_population.h"
#include "core/stats/stat_inventory.h"
#include "run/inventory/player_inventory.h"
#include "run/run/map_controller.h"
#include "ui/hud/encounter_ui.h"
#include "ui/hud/score_ui.h"
#include "ui/hud/shrine_logs.h"
#include "ui/hud/ui_manager.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "support/test_run.h"
#include "core/pools/pool_components.h"
#include "core/pools/stage_pools.h"
#include "core/stats/xp_utility.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"
#include "world/object_placement.h"

namespace {

using engine::GameObject;
using engine::Vector3;

class PopulationRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), ""); }
  void TearDown() override {
    if (diedToken) Enemy::A_EnemyDied.RemoveToken(diedToken);
    testsupport::EndRealBootTest();
  }

  // The program's start with both generators seeded, up to the moment the first stage plays.
  void Boot(bool headless, int seed, bool (*start)() = testsupport::StartFirstMapTestRun) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Random::InitState(static_cast<uint32_t>(seed));
    MyRandom::random = std::make_unique<engine::SystemRandom>(seed);
    testsupport::StartRenderer(headless, 640, 360);
    if (!headless && engine::RenderSystem::backend() != engine::RenderBackend::GL) return;  // the guard reports it
    ASSERT_EQ(testsupport::StartInput(), "");
    device = testsupport::UseScriptedInput();
    testsupport::InstallTextAndBootScene();
    ASSERT_TRUE(engine::Engine::Boot(kBootScene).ok());
    ASSERT_TRUE(WindowRun::Start(start));
    for (int i = 0; i < 600 && !(GameManager::Instance && GameManager::Instance->isPlaying); ++i) Frames(1);
    ASSERT_TRUE(GameManager::Instance && GameManager::Instance->isPlaying);
    player = MyPlayer::Instance.get();
    ASSERT_NE(player, nullptr);
    controller = engine::FindObjectOfType<MapGenerationController>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->interactablesSpawner && controller->randomObjectPlacer);
  }

  // A second boot in the same test: the engine and the statics back at start-up, a new data folder.
  void Reboot(bool headless, int seed) {
    testsupport::EndRealBootTest();
    ASSERT_EQ(testsupport::BeginRealBootTest(temp / ("boot" + std::to_string(++boots))), "");
    Boot(headless, seed);
  }

  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }

  template <class T>
  std::vector<T*> Placed(const std::vector<engine::Handle<GameObject>>& list) {
    std::vector<T*> out;
    for (const auto& go : list)
      if (go)
        if (T* c = go->GetComponent<T>()) out.push_back(c);
    return out;
  }

  // Stands the player `distance` before `target` on the ground, looking at it.
  void StandBefore(Vector3 target, Vector3 from, float distance, float pitch) {
    Vector3 d = target - from;
    d.y = 0;
    d = d.normalized();
    Vector3 at = target - d * distance;
    at = RaycastUtility::RayToGround(at + Vector3::up * 50, 200) + Vector3::up * 1.2f;
    player->TeleportPlayerImmediate(at, d, d, pitch);
  }

  testsupport::TempFolder temp;
  int boots = 0;
  uint64_t diedToken = 0;  // a handler on the enemies' deaths, removed before the engine goes
  engine::ScriptedInput* device = nullptr;
  MyPlayer* player = nullptr;
  MapGenerationController* controller = nullptr;
};

// The shrines' window as a player meets it: standing in the nearest charge shrine until it is
// charged opens the encounter window, and key 2 takes its second offer (the stat changes, the log
// gets its row, the popups queue); a balance shrine used through the interact detector and declined
// changes nothing; the next stage's log shows the same rows.
TEST_F(PopulationRunTest, ShrineOffersAreTakenByKeyDeclinedByTheirButtonAndLoggedIntoTheNextStage) {
  Boot(true, 4);
  const Vector3 start = player->transform().position();
  ChargeShrine* charge = nullptr;
  float best = 1e9f;
  for (ChargeShrine* s : Placed<ChargeShrine>(controller->randomObjectPlacer->placed))
    if (const float d = (s->transform().position() - start).magnitude(); d < best) best = d, charge = s;
  ASSERT_NE(charge, nullptr);
  StatInventory* stats = player->inventory ? player->inventory->statInventory.get() : nullptr;
  ASSERT_NE(stats, nullptr);
  auto changes = [stats] {
    std::size_t n = 0;
    for (const auto& [stat, list] : stats->permanentChanges) n += list.size();
    return n;
  };
  UiManager* ui = UiManager::Instance.get();
  ASSERT_TRUE(ui && ui->encounterWindows && ui->shrineLogs && ui->scoreUi);
  auto* window = dynamic_cast<EncounterUi*>(ui->encounterWindows->genericEncounterWindow.get());
  ASSERT_NE(window, nullptr);

  StandBefore(charge->transform().position(), start, 1.5f, 25);
  for (int i = 0; i < 60 * 8 && !window->IsOpen(); ++i) Frames(1);
  ASSERT_TRUE(window->IsOpen()) << "the charged shrine opened the window";
  ASSERT_EQ(window->offers.size(), 3u);
  const StatModifierPtr second = window->offers[1].effects.at(0).statModifier;
  ASSERT_NE(second, nullptr);
  const std::size_t before = changes();
  const int queued = ui->scoreUi->GetQueueCount();
  Frames(12);
  device->Tap(engine::KeyCode::Alpha2);
  Frames(1);
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(changes(), before + 1);
  const auto& taken = stats->permanentChanges[second->stat];
  EXPECT_NE(std::find(taken.begin(), taken.end(), second), taken.end()) << "the second offer's change";
  ASSERT_EQ(ui->shrineLogs->rows.size(), 1u);
  EXPECT_EQ(ui->shrineLogs->rows[0]->text->text(), ShrineLogs::RowText(*second));
  EXPECT_GE(ui->scoreUi->GetQueueCount() + static_cast<int>(ui->scoreUi->prefabs.size()), queued + 1)
      << "the offer's popup";

  InteractableShrineBalance* balance = nullptr;
  for (auto* list :
       {&controller->randomObjectPlacer->placed, &controller->interactablesSpawner->placedShrines})
    for (InteractableShrineBalance* b : Placed<InteractableShrineBalance>(*list))
      if (!balance) balance = b;
  ASSERT_NE(balance, nullptr) << "this seed's stage has a balance shrine";
  StandBefore(balance->transform().position(), balance->transform().position() + Vector3(0, 0, -10), 3, 10);
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  for (int i = 0; i < 60 && detector->currentInteractable.get() != balance; ++i) Frames(1);
  ASSERT_EQ(detector->currentInteractable.get(), balance);
  detector->TryInteract();
  Frames(1);
  ASSERT_TRUE(window->IsOpen());
  ASSERT_EQ(window->offers.size(), 2u);
  Frames(40);
  const std::size_t beforeDecline = changes();
  EncounterButton* decline = window->ActiveButtons().at(2).get();
  ASSERT_TRUE(decline && decline->GetButton());
  decline->GetButton()->Press();
  EXPECT_FALSE(window->IsOpen());
  EXPECT_EQ(changes(), beforeDecline) << "the decline changes no stat";

  const std::vector<std::string> rows = {ui->shrineLogs->rows[0]->text->text()};
  MapController::LoadNextStage();
  for (int i = 0; i < 60 * 30 &&
                  !(MapController::index == 1 && GameManager::Instance && GameManager::Instance->isPlaying);
       ++i)
    Frames(1);
  ASSERT_EQ(MapController::index, 1);
  UiManager* next = UiManager::Instance.get();
  ASSERT_TRUE(next && next->shrineLogs);
  Frames(2);
  std::vector<std::string> shown;
  for (const auto& r : next->shrineLogs->rows)
    if (r) shown.push_back(r->text->text());
  EXPECT_EQ(shown, rows);
}

// The first stage holds what its map lists: every shrine placed is one of the map's kinds, and the
// microwaves and merchants among them roll their rarity, cook and sell as stage interactables do.
TEST_F(PopulationRunTest, TheStagePlacesTheMapsShrinesWithMicrowavesAndMerchants) {
  Boot(true, 4);
  const MapData* map = nullptr;
  for (const auto& m : DataManager::Instance->maps)
    if (m->eMap == EMap::Forest) map = m.get();
  ASSERT_NE(map, nullptr);
  // Every name a map lists is a population template, so no kind is silently missing from a stage.
  for (const auto& m : DataManager::Instance->maps)
    for (const std::string& name : m->shrines) EXPECT_NE(PopulationTemplate(name), nullptr) << m->name << ": " << name;

  SpawnInteractables& spawner = *controller->interactablesSpawner;
  std::map<std::string, int> kinds;
  for (const auto& go : spawner.placedShrines) {
    ASSERT_TRUE(go);
    std::string name = go->name();
    if (const auto clone = name.find("(Clone)"); clone != std::string::npos) name.erase(clone);
    ++kinds[name];
    EXPECT_NE(std::find(map->shrines.begin(), map->shrines.end(), name), map->shrines.end()) << name;
  }
  EXPECT_GE(spawner.placedShrines.size(), 8u) << "most of the 14 attempts find a point";
  const auto microwaves = Placed<InteractableMicrowave>(spawner.placedShrines);
  const auto merchants = Placed<InteractableShadyGuy>(spawner.placedShrines);
  ASSERT_FALSE(microwaves.empty()) << "this seed's stage has a microwave";
  ASSERT_FALSE(merchants.empty()) << "this seed's stage has a merchant";
  EXPECT_EQ(static_cast<int>(microwaves.size()), kinds["Microwave"]);
  for (InteractableMicrowave* m : microwaves) {
    EXPECT_EQ(m->usesLeft, InteractableMicrowave::GetUses(m->rarity));
    EXPECT_TRUE(m->CanInteract());
    EXPECT_NE(m->GetInteractString().find("<sprite name=gold>"), std::string::npos) << m->GetInteractString();
  }
  // The merchants' offers are drawn a second after they started, from the run's own item pools.
  for (InteractableShadyGuy* s : merchants) {
    ASSERT_TRUE(s->offersDrawn);
    EXPECT_FALSE(s->items.empty());
    EXPECT_LE(s->items.size(), 3u);
    EXPECT_EQ(s->prices.size(), s->items.size());
    for (std::size_t i = 0; i < s->items.size(); ++i) {
      EXPECT_GE(static_cast<int>(s->items[i]->rarity), static_cast<int>(s->rarity));
      EXPECT_GT(s->prices[i], 0);
    }
  }
  // The charge shrines of the stage's own entry, with their zones, and the random objects.
  const auto charge = Placed<ChargeShrine>(controller->randomObjectPlacer->placed);
  EXPECT_FALSE(charge.empty());
  EXPECT_FALSE(spawner.placedChests.empty());
}

// A magnet shrine is seen and heard when it is used: its burst shows and its chime plays.
TEST_F(PopulationRunTest, AUsedMagnetShrineBurstsAndChimes) {
  ASSERT_EQ(testsupport::StartAudio(), "");  // before the stage, so its templates find their clips
  Boot(true, 11);
  GameObject* t = PopulationTemplate("ShrineMagnet");
  ASSERT_NE(t, nullptr);
  const Vector3 feet = player->GetFeetPosition();
  const Vector3 ahead = player->transform().forward();
  const Vector3 point = RaycastUtility::RayToGround(feet + Vector3(ahead.x, 0, ahead.z).normalized() * 2.5f + Vector3::up * 5, 50);
  GameObject* go = engine::Instantiate(*t, point, engine::Quaternion::LookRotation(Vector3::up, Vector3::forward));
  go->SetActive(true);
  auto* shrine = go->GetComponent<InteractableShrineMagnet>();
  ASSERT_NE(shrine, nullptr);
  engine::Handle<GameObject> fx = shrine->interactFx;
  Frames(3);
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  ASSERT_EQ(detector->currentInteractable.get(), shrine) << "the shrine stands in front of the player";
  detector->TryInteract();
  Frames(2);
  ASSERT_TRUE(fx && fx->activeInHierarchy()) << "the burst shows";
  auto* burst = fx->GetComponent<engine::ParticleSystem>();
  ASSERT_NE(burst, nullptr);
  EXPECT_GT(burst->particleCount(), 0);
  auto* chime = fx->GetComponentInChildren<engine::AudioSource>();
  ASSERT_TRUE(chime && chime->clip);
  EXPECT_TRUE(chime->isPlaying()) << "the chime plays";
}

// A challenge shrine on the real stage: its wave is made of the stage's own enemies, marked as a
// challenge and standing beyond the shrine away from the player; when the last one is gone an open
// chest drops where it was and the shrine counts as a won challenge.
TEST_F(PopulationRunTest, AChallengeWaveOfTheStagesEnemiesCompletesAndDropsItsChest) {
  Boot(true, 11);
  GameObject* t = PopulationTemplate("ShrineChallenge");
  ASSERT_NE(t, nullptr);
  const Vector3 feet = player->GetFeetPosition();
  const Vector3 ahead = player->transform().forward();
  const Vector3 point = RaycastUtility::RayToGround(feet + Vector3(ahead.x, 0, ahead.z).normalized() * 2.5f + Vector3::up * 5, 50);
  GameObject* go = engine::Instantiate(*t, point, engine::Quaternion::LookRotation(Vector3::up, Vector3::forward));
  go->SetActive(true);
  auto* shrine = go->GetComponent<InteractableShrineChallenge>();
  ASSERT_NE(shrine, nullptr);
  engine::Handle<InteractableShrineChallenge> handle(shrine);
  int completed = 0;
  InteractableShrineChallenge::A_Completed.AddLambda([&] { ++completed; });
  const float challengesBefore = MyStats::GetStat("shrineChallenge");
  Frames(3);
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  ASSERT_EQ(detector->currentInteractable.get(), shrine) << "the shrine stands in front of the player";
  EXPECT_NE(shrine->GetInteractString(), "");
  detector->TryInteract();
  ASSERT_TRUE(shrine->done);
  ASSERT_TRUE(shrine->enemies.has_value());
  ASSERT_FALSE(shrine->enemies->empty()) << "the wave spawned enemies of the stage";
  EXPECT_FALSE(shrine->CanInteract());
  EXPECT_TRUE(shrine->fx && shrine->fx->activeSelf());

  // Where the wave stands: the ground 10 beyond the shrine, seen from the player.
  Vector3 d = point - player->transform().position();
  d.y = 0;
  d = d.normalized();
  const Vector3 expected = RaycastUtility::RayToGround(point + d * 10 + Vector3::up * 100, 9999);
  std::vector<engine::Handle<Enemy>> wave;
  for (Enemy* e : *shrine->enemies) {
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->gameObject().activeInHierarchy());
    EXPECT_TRUE(e->IsChallenge());
    Vector3 flat = e->transform().position() - expected;
    flat.y = 0;
    EXPECT_LT(flat.magnitude(), 9.0f) << "around the wave's point";
    wave.emplace_back(e);
  }

  // Killing the wave: each death releases its enemy to the pool; the last release finishes it.
  Vector3 lastCenter;
  for (int round = 0; round < 20 && completed == 0; ++round) {
    for (auto& h : wave)
      if (Enemy* e = h.get(); e && !e->IsDead() && e->gameObject().activeInHierarchy()) {
        lastCenter = e->GetCenterPosition();
        e->Kill("test");
      }
    Frames(30);
  }
  ASSERT_EQ(completed, 1) << "the last enemy released completes the challenge";
  EXPECT_FALSE(handle) << "the shrine component is gone";
  EXPECT_EQ(MyStats::GetStat("shrineChallenge"), challengesBefore + 1);
  // The open chest the hub drops, near the last enemy's centre.
  EffectManager* hub = EffectManager::Instance.get();
  ASSERT_TRUE(hub && hub->openChestNormal);
  const std::string chestName = hub->openChestNormal->name();
  int near = 0;
  for (engine::Transform* tr : engine::FindObjectsOfType<engine::Transform>())
    if (tr->gameObject().name().starts_with(chestName) && !tr->parent() && (tr->position() - lastCenter).magnitude() < 12)
      ++near;
  EXPECT_GE(near, 1) << "an open chest near the wave";
  // Later releases change nothing.
  Frames(60);
  EXPECT_EQ(completed, 1);
}

// Tumbleweeds taken from the stage's pool: each stands on the stage rolling at its own speed, gives
// experience or one silver when broken, and goes back to the pool when broken, when its time is up,
// or at once (without its break effect) when no point of the stage is found for it.
TEST_F(PopulationRunTest, TumbleweedsRollGiveTheirRewardAndGoBackToTheirPool) {
  Boot(true, 5);
  StagePools* pools = StagePools::Current();
  ASSERT_TRUE(pools && pools->tumbleweedPool && pools->tumbleweedBreakPool);
  int xpTotal = 0, silver = 0;
  auto xp = RewardServices::spawnXp;
  auto coin = RewardServices::spawnSilver;
  RewardServices::spawnXp = [&](int count, int value, Vector3 at) {
    xpTotal += count * value;
    xp(count, value, at);
  };
  RewardServices::spawnSilver = [&](Vector3 at) {
    ++silver;
    coin(at);
  };
  std::vector<InteractableTumbleWeed*> weeds;
  for (int i = 0; i < 4; ++i) {
    GameObject* go = pools->tumbleweedPool->Get().get();
    ASSERT_NE(go, nullptr);
    weeds.push_back(go->GetComponent<InteractableTumbleWeed>());
    ASSERT_NE(weeds.back(), nullptr);
  }
  const float takenAt = MyTime::time;
  Frames(2);
  for (InteractableTumbleWeed* w : weeds) {
    ASSERT_TRUE(w->gameObject().activeSelf()) << "a point of the stage was found";
    EXPECT_FALSE(w->broken);
    EXPECT_GE(w->speed, 4.0f);
    EXPECT_LE(w->speed, 10.0f);
    EXPECT_NEAR(Vector3(w->desiredVelocity.x, 0, w->desiredVelocity.z).magnitude(), w->speed, 1e-3f);
    EXPECT_GE(w->stopTime - takenAt, 45.0f);
    EXPECT_LE(w->stopTime - takenAt, 60.0f);
    const Vector3 p = w->transform().position();
    EXPECT_GE(p.x, MapInfo::mapBoundsLower.x - 1);
    EXPECT_LE(p.x, MapInfo::mapBoundsUpper.x + 1);
    EXPECT_GE(p.z, MapInfo::mapBoundsLower.z - 1);
    EXPECT_LE(p.z, MapInfo::mapBoundsUpper.z + 1);
    // The search's extra height raises only where its ray starts: the weed rolls on the ground.
    EXPECT_LE(p.y, MapInfo::mapBoundsUpper.y + 2) << "not dropped from far above the stage";
    engine::RaycastHit below;
    EXPECT_TRUE(engine::Physics::Raycast(p, Vector3::down, below, 3.0f)) << "ground right under it";
  }
  // They go when their time is up: a minute of game time at most, cut short here.
  ASSERT_FALSE(MyTime::paused);
  for (InteractableTumbleWeed* w : weeds) w->stopTime = MyTime::time;
  Frames(2);
  for (InteractableTumbleWeed* w : weeds) EXPECT_FALSE(w->gameObject().activeSelf());
  // Broken: experience (at least 5) or one silver, back in the pool, and no second reward.
  ASSERT_TRUE(RewardServices::playerXp && RewardServices::playerXp());
  const int needed = XpUtility::XpToNextLevelTotal(*RewardServices::playerXp());
  for (int i = 0; i < 2; ++i) {
    GameObject* go = pools->tumbleweedPool->Get().get();
    ASSERT_NE(go, nullptr);
    auto* w = go->GetComponent<InteractableTumbleWeed>();
    EXPECT_FALSE(w->broken) << "taken again, a broken one is whole";
    Frames(1);
    const int xpBefore = xpTotal, silverBefore = silver;
    ASSERT_TRUE(w->Interact());
    EXPECT_FALSE(w->Interact());
    EXPECT_TRUE(w->broken);
    EXPECT_FALSE(w->gameObject().activeSelf());
    const bool gaveXp = xpTotal - xpBefore == InteractableTumbleWeed::TumbleweedXp(needed);
    const bool gaveSilver = silver - silverBefore == 1;
    EXPECT_TRUE(gaveXp != gaveSilver) << "experience " << xpTotal - xpBefore << ", silver " << silver - silverBefore;
  }

  // No point on the stage: straight back to the pool, with no break effect.
  const Vector3 lower = MapInfo::mapBoundsLower, upper = MapInfo::mapBoundsUpper;
  MapInfo::SetBounds(lower + Vector3(1e5f, 0, 1e5f), upper + Vector3(1e5f, 0, 1e5f));
  const int freeWeeds = pools->tumbleweedPool->CountInactive();
  const int freeBreaks = pools->tumbleweedBreakPool->CountInactive();
  GameObject* lost = pools->tumbleweedPool->Get().get();
  ASSERT_NE(lost, nullptr);
  Frames(2);
  MapInfo::SetBounds(lower, upper);
  EXPECT_FALSE(lost->activeSelf());
  EXPECT_NE(lost->transform().position(), Vector3(69.69f, 70.69f, 69.69f));
  EXPECT_EQ(pools->tumbleweedPool->CountInactive(), freeWeeds) << "returned to its pool";
  EXPECT_EQ(pools->tumbleweedBreakPool->CountInactive(), freeBreaks) << "no break effect";
  RewardServices::spawnXp = xp;
  RewardServices::spawnSilver = coin;
}

// Everything the stage's rewards decide, folded into one number, in placement order: the charge
// shrines' colours and golden rolls, the microwaves' and merchants' rarities, the merchants' offers
// and prices, and what every pot of the stage gives when it is broken (kind, count, value, gold,
// silver, the luck it leaves).
class RewardHash {
 public:
  void Add(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Mix(bits);
  }
  void Add(Vector3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const std::string& s) {
    for (char c : s) Mix(static_cast<uint8_t>(c));
  }
  void Mix(uint64_t v) { h = (h ^ v) * 1099511628211ULL; }
  uint64_t h = 1469598103934665603ULL;
};

struct RewardRecord {
  uint64_t hash = 0;
  int pots = 0, xpRolls = 0, goldRolls = 0, healthRolls = 0;
  float luck = 0;
};

RewardRecord RollStageRewards(MapGenerationController& controller) {
  RewardHash hash;
  RewardRecord out;
  for (ChargeShrine* s : [&] {
         std::vector<ChargeShrine*> v;
         for (auto& go : controller.randomObjectPlacer->placed)
           if (go)
             if (auto* c = go->GetComponent<ChargeShrine>()) v.push_back(c);
         return v;
       }()) {
    hash.Add(s->zoneColor.r);
    hash.Add(s->zoneColor.g);
    hash.Add(s->zoneColor.b);
    hash.Mix(s->isGolden);
  }
  for (auto& go : controller.interactablesSpawner->placedShrines) {
    if (!go) continue;
    if (auto* m = go->GetComponent<InteractableMicrowave>()) {
      hash.Mix(static_cast<uint64_t>(m->rarity));
      hash.Mix(static_cast<uint64_t>(m->GetPrice()));
    }
    if (auto* s = go->GetComponent<InteractableShadyGuy>()) {
      hash.Mix(static_cast<uint64_t>(s->rarity));
      for (std::size_t i = 0; i < s->items.size(); ++i) {
        hash.Add(s->items[i]->GetName());
        hash.Add(s->pricesMultipliers[i]);
        hash.Mix(static_cast<uint64_t>(s->prices[i]));
      }
    }
  }
  // The pots' rewards, seen through the reward hooks the program installed.
  auto xp = RewardServices::spawnXp;
  auto orb = RewardServices::spawnHealthOrb;
  auto money = RewardServices::spawnMoney;
  auto silver = RewardServices::spawnSilverNoTimer;
  RewardServices::spawnXp = [&](int count, int value, Vector3 at) {
    hash.Mix(1), hash.Mix(static_cast<uint64_t>(count)), hash.Mix(static_cast<uint64_t>(value)), hash.Add(at);
    ++out.xpRolls;
    xp(count, value, at);
  };
  RewardServices::spawnHealthOrb = [&](Vector3 at) {
    hash.Mix(2), hash.Add(at);
    ++out.healthRolls;
    orb(at);
  };
  RewardServices::spawnMoney = [&](int gold, Vector3 at) {
    hash.Mix(3), hash.Mix(static_cast<uint64_t>(gold)), hash.Add(at);
    ++out.goldRolls;
    money(gold, at);
  };
  RewardServices::spawnSilverNoTimer = [&](int amount, Vector3 at) {
    hash.Mix(4), hash.Mix(static_cast<uint64_t>(amount)), hash.Add(at);
    silver(amount, at);
  };
  std::vector<engine::Handle<InteractablePot>> pots;
  for (auto& go : controller.randomObjectPlacer->placed)
    if (go)
      if (auto* p = go->GetComponent<InteractablePot>()) pots.emplace_back(p);
  for (auto& h : pots)
    if (InteractablePot* p = h.get()) {
      EXPECT_TRUE(p->Interact());
      ++out.pots;
      engine::Engine::RunFrame(1.0 / 60);
    }
  RewardServices::spawnXp = xp;
  RewardServices::spawnHealthOrb = orb;
  RewardServices::spawnMoney = money;
  RewardServices::spawnSilverNoTimer = silver;
  out.luck = PlayerStats::GetStat(EStat::Luck);
  hash.Add(out.luck);
  out.hash = hash.h;
  return out;
}

// The forest's second stage holds the skeleton king's statue, placed by the effect hub: touched, it
// rises into its boss a second later and goes; the player's own weapons beat the boss, whose death
// completes a_graveyard, which is what the map list's Graveyard entry asks for.
TEST_F(PopulationRunTest, TheForestsSkeletonKingStatueRaisesTheBossWhoseDeathOpensTheGraveyard) {
  Boot(true, 4, [] {
    std::string error;
    return StartTestRun("Forest", 1, "ForestDeep", {}, error);
  });
  ASSERT_EQ(RunState::CurrentMap()->eMap, EMap::Forest);
  ASSERT_EQ(RunState::StageIndex(), 1);
  std::vector<InteractableSkeletonKingStatue*> kings;
  for (InteractableSkeletonKingStatue* s : engine::FindObjectsOfType<InteractableSkeletonKingStatue>())
    if (typeid(*s) == typeid(InteractableSkeletonKingStatue)) kings.push_back(s);  // not a character statue
  ASSERT_EQ(kings.size(), 1u) << "the stage holds one skeleton king statue";
  engine::Handle<InteractableSkeletonKingStatue> statue = kings[0];
  ASSERT_TRUE(statue->enemyData);
  EXPECT_EQ(statue->enemyData->enemyName, EEnemy::SkeletonKing);
  const std::shared_ptr<MapData> graveyard = DataManager::Instance->GetMap(EMap::Graveyard);
  ASSERT_TRUE(graveyard && graveyard->achievementRequirement);
  const MyAchievement* requirement = graveyard->achievementRequirement.get();
  ASSERT_TRUE(requirement->isEnabled);
  ASSERT_FALSE(MyAchievements::IsUnlocked(requirement)) << "a fresh save has the Graveyard locked";

  EnemyManager::Instance->enabledWaves = false;  // the stage's waves stay away from the fight
  player->isInvincible = true;                   // the boss's attacks are tested on their own
  player->damageCooldownOverAtTime = FLT_MAX;
  StandBefore(statue->transform().position(), player->GetFeetPosition(), 3, 0);
  Frames(3);
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  ASSERT_EQ(detector->currentInteractable.get(), statue.get()) << "the statue stands in front of the player";
  detector->TryInteract();
  Frames(30);
  EXPECT_FALSE(statue->myEnemy) << "the boss comes a second after the touch";
  EXPECT_TRUE(statue->gameObject().activeSelf());
  Frames(60);
  engine::Handle<Enemy> boss = statue->myEnemy;
  ASSERT_TRUE(boss) << "the boss rose";
  EXPECT_EQ(boss->enemyData->enemyName, EEnemy::SkeletonKing);
  EXPECT_FALSE(statue->gameObject().activeSelf()) << "the statue goes as its boss rises";

  // The player's weapons, given a damage bonus scaled to the boss, fight it.
  std::set<std::string> weaponSources;
  for (const auto& [kind, weapon] : player->inventory->weaponInventory->weapons)
    weaponSources.insert(weapon->weaponData->damageSourceName);
  player->inventory->statInventory->ChangeMovingStat(
      "statue fight damage",
      MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, 0.01f * boss->maxHp));
  std::string killedBy;
  const Enemy* king = boss.get();  // only compared
  diedToken = Enemy::A_EnemyDied.AddLambda([&killedBy, king](Enemy* e, DamageContainer& dc) {
    if (e == king) killedBy = dc.damageSource;
  });
  for (int i = 0; i < 60 * 40 && killedBy.empty(); ++i) {
    if (Enemy* b = boss.get(); b && i % 60 == 0)
      StandBefore(b->transform().position(), player->GetFeetPosition(), 6, 0);
    Frames(1);
  }
  Enemy::A_EnemyDied.RemoveToken(diedToken);
  diedToken = 0;
  ASSERT_FALSE(killedBy.empty()) << "the boss died within 40 s";
  EXPECT_TRUE(weaponSources.count(killedBy)) << "killed by " << killedBy << ", not by the player's weapons";
  EXPECT_TRUE(MyAchievements::IsAchievementDone("a_graveyard"));
  EXPECT_TRUE(MyAchievements::IsUnlocked(requirement)) << "the Graveyard entry is open";
}

TEST_F(PopulationRunTest, TwoRunsWithOneSeedRollTheSameRewards) {
  Boot(true, 23);
  const RewardRecord first = RollStageRewards(*controller);
  // The roll covers every kind of pot reward, and each pot leaves some luck.
  EXPECT_GE(first.pots, 10);
  EXPECT_GT(first.xpRolls, 0);
  EXPECT_GT(first.goldRolls, 0);
  EXPECT_EQ(first.xpRolls + first.goldRolls + first.healthRolls, first.pots) << "silver pots stay off by default";
  Reboot(true, 23);
  const RewardRecord second = RollStageRewards(*controller);
  EXPECT_EQ(second.pots, first.pots);
  EXPECT_EQ(second.hash, first.hash);
  EXPECT_FLOAT_EQ(second.luck, first.luck);
  Reboot(true, 24);
  const RewardRecord other = RollStageRewards(*controller);
  EXPECT_NE(other.hash, first.hash) << "another seed rolls other rewards";
}

}  // namespace

namespace {

struct Rgb {
  int r, g, b;
};

// Hue in [0, 1), saturation and value of an 8-bit colour.
void Hsv(Rgb c, float& h, float& s, float& v) {
  const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  const float hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
  v = hi;
  s = hi > 0 ? d / hi : 0;
  if (d <= 0) {
    h = 0;
    return;
  }
  if (hi == r) h = std::fmod((g - b) / d + 6, 6.0f) / 6;
  else if (hi == g) h = ((b - r) / d + 2) / 6;
  else h = ((r - g) / d + 4) / 6;
}

class PopulationScreenshotTest : public PopulationRunTest {
 protected:
  // The frame as the window shows it, also written to the PNG `name` (kept in
  // QUILLRUN_KEEP_SCREENSHOT_DIR when set).
  std::vector<uint8_t> Shoot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frames(1);
    int w = 0, h = 0;
    auto read = engine::RenderSystem::ReadScreenPixels(w, h);
    EXPECT_TRUE(read) << read.message();
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
    EXPECT_TRUE(testsupport::ReadPng(png)) << png << " does not decode";
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      std::filesystem::copy_file(png, std::string(keep) + "/" + name, std::filesystem::copy_options::overwrite_existing);
    return read ? std::move(*read) : std::vector<uint8_t>(640 * 360 * 4);
  }
  // Rows from the bottom, as the camera's screen points count them (the read pixels run from the top).
  static Rgb At(const std::vector<uint8_t>& p, int x, int yFromBottom) {
    x = std::clamp(x, 0, 639);
    const int y = 359 - std::clamp(yFromBottom, 0, 359);
    const uint8_t* c = &p[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4];
    return Rgb{c[0], c[1], c[2]};
  }
  template <class Pred>
  static int Around(const std::vector<uint8_t>& p, Vector3 screen, int radius, Pred&& pred) {
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        n += pred(At(p, static_cast<int>(screen.x) + dx, static_cast<int>(screen.y) + dy)) ? 1 : 0;
    return n;
  }
  // In front of the camera, inside the frame, and not hidden behind anything solid but itself.
  bool Visible(Vector3 world, const GameObject& owner, Vector3& screen) {
    engine::Camera* view = PlayerCamera::Instance ? PlayerCamera::Instance->mainCamera() : nullptr;
    if (!view) return false;
    screen = view->WorldToScreenPoint(world);
    if (screen.z < 2 || screen.z > 40 || screen.x < 10 || screen.x > 630 || screen.y < 10 || screen.y > 350) return false;
    const Vector3 eye = view->transform().position();
    const Vector3 to = world - eye;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(eye, to.normalized(), hit, to.magnitude(), ~engine::LayerMask::GetMask({"Player", "Enemy"}),
                                 engine::QueryTriggerInteraction::Ignore))
      return hit.collider() && &hit.collider()->gameObject() == &owner;
    return true;
  }
};

engine::MeshRenderer* Part(GameObject& root, const char* name) {
  for (auto* r : root.GetComponentsInChildren<engine::MeshRenderer>(true))
    if (r->gameObject().name() == name) return r;
  return nullptr;
}

// The first generated stage with the player turned to one of its shrines: the shrine's pillar in
// its colour on its altar, and the chests and pots around it in theirs.
TEST_F(PopulationScreenshotTest, APopulatedTileStageShowsItsShrinesChestsAndPots) {
  Boot(false, 4);
  QR_NEED_OFFSCREEN_GL();
  // A red challenge or blue magnet shrine: colours the forest's ground and sky do not have.
  GameObject* target = nullptr;
  bool red = false;
  float best = 1e9f;
  const Vector3 start = player->transform().position();
  for (auto& go : controller->interactablesSpawner->placedShrines) {
    if (!go || !(go->GetComponent<InteractableShrineChallenge>() || go->GetComponent<InteractableShrineMagnet>())) continue;
    const float d = (go->transform().position() - start).magnitude();
    if (d < best) best = d, target = go.get(), red = go->GetComponent<InteractableShrineChallenge>() != nullptr;
  }
  ASSERT_NE(target, nullptr) << "this seed's stage has a challenge or magnet shrine";
  StandBefore(target->transform().position(), start, 6, 12);
  Frames(45);  // the camera has turned and the bars are gone
  const std::vector<uint8_t> frame = Shoot("populated_stage.png");

  engine::MeshRenderer* pillar = Part(*target, "AltarColumn");
  ASSERT_NE(pillar, nullptr);
  Vector3 at;
  ASSERT_TRUE(Visible(pillar->transform().position(), *target, at)) << "the shrine in view";
  const int pillarPixels = Around(frame, at, 4, [&](Rgb c) {
    return red ? c.r > c.g + 50 && c.r > c.b + 50 : c.b > c.r + 50 && c.b > c.g + 20;
  });
  EXPECT_GT(pillarPixels, 40) << "the " << (red ? "red" : "blue") << " pillar at " << at.x << "," << at.y;
  // It stands upright: the pillar's top is straight above its centre on the screen.
  engine::Camera* view = PlayerCamera::Instance->mainCamera();
  const Vector3 top = view->WorldToScreenPoint(pillar->transform().position() + target->transform().forward() * 0.9f);
  const Vector3 up = view->WorldToScreenPoint(pillar->transform().position() + Vector3::up * 0.9f);
  EXPECT_LT((top - up).magnitude(), 3.0f) << "the altar stands on the ground normal";
  EXPECT_GT(up.y, at.y + 5);

  // Chests and pots in view show their brown and orange where the camera projects them.
  int seen = 0, shown = 0;
  auto check = [&](GameObject& go, Vector3 world) {
    Vector3 s;
    if (!Visible(world, go, s)) return;
    ++seen;
    shown += Around(frame, s, 2, [](Rgb c) { return c.r > c.g + 15 && c.g > c.b + 10 && c.r > 70; }) > 5 ? 1 : 0;
  };
  for (auto& go : controller->interactablesSpawner->placedChests)
    if (go) check(*go, go->transform().position() + Vector3::up * 0.5f);
  for (auto& go : controller->randomObjectPlacer->placed)
    if (go && go->GetComponent<InteractablePot>()) check(*go, go->transform().position() + Vector3::up * 0.45f);
  ASSERT_GE(seen, 1) << "a chest or a pot in view";
  EXPECT_GE(shown * 2, seen) << shown << " of " << seen << " chests and pots in view show";
  // The frame is a stage, not a blank: sky above and the forest's green ground below.
  int green = 0;
  for (int y = 0; y < 120; y += 2)  // from the bottom
    for (int x = 0; x < 640; x += 2) {
      Rgb c = At(frame, x, y);
      green += c.g > c.r + 10 && c.g > c.b + 10 ? 1 : 0;
    }
  EXPECT_GT(green, 2000) << "grass in the lower third";
}

// A charge shrine the player stands in: after three of its five seconds the zone disc and the
// pillar's glow show the shrine's own colour, which the frame before the player stepped in lacks.
TEST_F(PopulationScreenshotTest, AChargeShrineFillsInItsOwnColour) {
  Boot(false, 4);
  QR_NEED_OFFSCREEN_GL();
  ChargeShrine* shrine = nullptr;
  float best = 1e9f;
  const Vector3 start = player->transform().position();
  for (auto& go : controller->randomObjectPlacer->placed)
    if (go)
      if (auto* s = go->GetComponent<ChargeShrine>()) {
        const float d = (go->transform().position() - start).magnitude();
        if (d < best) best = d, shrine = s;
      }
  ASSERT_NE(shrine, nullptr);
  float hue, sat, val;
  const Rgb own{static_cast<int>(shrine->zoneColor.r * 255), static_cast<int>(shrine->zoneColor.g * 255),
                static_cast<int>(shrine->zoneColor.b * 255)};
  Hsv(own, hue, sat, val);
  auto inColour = [&](Rgb c) {
    float h, s, v;
    Hsv(c, h, s, v);
    const float dh = std::min(std::abs(h - hue), 1 - std::abs(h - hue));
    return dh < 0.05f && s > 0.3f && v > 0.25f;
  };
  auto count = [&](const std::vector<uint8_t>& p) {
    int n = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 640; ++x) n += inColour(At(p, x, y)) ? 1 : 0;
    return n;
  };
  const Vector3 centre = shrine->transform().position();
  StandBefore(centre, start, 9, 25);  // outside the zone (radius 4)
  Frames(45);
  ASSERT_FALSE(shrine->charging);
  const int before = count(Shoot("charge_shrine_idle.png"));

  StandBefore(centre, start, 2.5f, 25);
  for (int i = 0; i < 180 && !shrine->charging; ++i) Frames(1);
  ASSERT_TRUE(shrine->charging) << "the player's collider entered the zone";
  Frames(180);
  EXPECT_NEAR(shrine->chargeProgress, 0.6f, 0.05f);
  const std::vector<uint8_t> filling = Shoot("charge_shrine_filling.png");
  const int after = count(filling);
  EXPECT_GT(after, before + 1500) << "the zone and the pillar in the shrine's colour (" << own.r << "," << own.g << ","
                                  << own.b << "): " << before << " pixels before, " << after << " while filling";
  // The disc lies on the ground around the shrine: its colour shows at the ground beside the altar.
  Vector3 side;
  engine::Camera* view = PlayerCamera::Instance->mainCamera();
  const Vector3 right = view->transform().right();
  side = view->WorldToScreenPoint(centre + right * 3 + Vector3::up * 0.1f);
  EXPECT_GT(Around(filling, side, 6, inColour), 20) << "the zone disc beside the altar at " << side.x << "," << side.y;
}

}  // namespace
