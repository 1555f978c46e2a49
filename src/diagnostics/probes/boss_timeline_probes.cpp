/*
 * Drives a live stage through its boss fight and its timed events by writing game state directly,
 * then logs what the game did in response. Each routine subscribes counters to the game's events,
 * changes a clock or interacts with an object, and reads the result either at once or after a
 * real-time wait. Protected state is read through NamedMembers by class and field name, so
 * Register has to run before either routine starts. Game objects are looked up again after a wait
 * instead of being kept as raw pointers across it.
 */
#include "diagnostics/probes/boss_timeline_probes.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/damage_container.h"
#include "core/data/map_data.h"
#include "core/stats/player_stats.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "enemies/spawning/summoner_controller.h"
#include "enemies/spawning/summoners.h"
#include "engine/audio/audio.h"
#include "engine/log/log.h"
#include "engine/text/enum.h"
#include "engine/ui/ui.h"
#include "interactables/portals.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "run/inventory/player_inventory.h"
#include "run/run/game_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "ui/hud/alert_ui.h"
#include "ui/hud/hud_timers.h"
#include "ui/hud/ui_manager.h"
#include "world/map_generation_controller.h"

namespace {

using BossList = std::optional<std::vector<engine::Handle<Enemy>>>;

// Returns the first non-null altar in search order, or null when there is none; with several
// altars, the search decides which one is used.
InteractableBossSpawner* FirstAltar() {
  for (InteractableBossSpawner* altar : engine::FindObjectsOfType<InteractableBossSpawner>())
    if (altar) return altar;
  return nullptr;
}

bool ActiveInScene(const engine::GameObject* object) {
  return object && object->activeInHierarchy();
}

// The death runs first and the return to the pool follows in the same call, so both effects are
// complete when this returns. The container's proc coefficient is 0, and a null boss is ignored.
void DefeatBoss(Enemy* boss) {
  if (!boss) return;
  DamageContainer dc(0, "boss probe");
  boss->EnemyDied(dc);
  boss->ReleaseToPool();
}

// Joins the names with commas and no spaces; an empty list gives an empty string, which the log
// shows as "cards=" with nothing after it.
std::string Kinds(const std::vector<EEnemy>& kinds) {
  std::string out;
  for (EEnemy kind : kinds) {
    if (!out.empty()) out += ",";
    out += engine::ToText(kind);
  }
  return out;
}

// The result is borrowed from the inventory, so fetch it again after a wait instead of keeping it.
PlayerHealth* HealthOf(MyPlayer* player) {
  return player && player->inventory ? player->inventory->playerHealth.get() : nullptr;
}

SummonerController* Summoners() {
  EnemyManager* manager = EnemyManager::Instance.get();
  return manager ? manager->summonerController.get() : nullptr;
}

// The name has to be one of the SummonerController fields registered in Register. Null means
// either no controller or an empty slot.
BaseSummoner* NamedSummoner(const char* name) {
  SummonerController* controller = Summoners();
  return controller ? NamedMembers::Field<BaseSummoner*>(*controller, "SummonerController", name) : nullptr;
}

// Yields -1 when there is no summoner, and SpawnedBy is then asked about wave -1.
int WaveOf(BaseSummoner* summoner) {
  return summoner ? NamedMembers::Field<int>(*summoner, "BaseSummoner", "id") : -1;
}

int SpawnedBy(int wave) {
  EnemyManager* manager = EnemyManager::Instance.get();
  return manager ? manager->GetEnemiesFromSummoner(wave) : 0;
}

// Every link from the manager to the clip may be null, so the line is written even without a
// banner. "active" follows the whole hierarchy: a label under a hidden parent reads as inactive.
void LogAlert(const char* kind) {
  UiManager* ui = UiManager::Instance.get();
  AlertUi* alert = ui ? ui->alertUi.get() : nullptr;
  const engine::Label* text = alert ? alert->t_alert.get() : nullptr;
  const engine::AudioSource* audio = alert ? alert->audio.get() : nullptr;
  const engine::AudioClip* clip = audio ? audio->clip.get() : nullptr;
  engine::Log::Info("Timeline probe alert {0}: active={1}, text={2}, clip={3}", kind,
                    text && text->gameObject().activeInHierarchy(),
                    text ? text->text() : std::string("<missing>"),
                    clip ? clip->name() : std::string("<missing>"));
}

// Each field is looked up under the class that declares it, which is why the stage summoner is
// cast to its base for currentEnemies but not for enemyPool.
std::string CardsLine(StageSummoner* stage) {
  if (!stage) return "pool=0, cards=";
  const auto& pool = NamedMembers::Field<std::vector<EEnemy>>(*stage, "StageSummoner", "enemyPool");
  const auto& cards = NamedMembers::Field<std::vector<EEnemy>>(static_cast<BaseSummoner&>(*stage),
                                                               "BaseSummoner", "currentEnemies");
  return engine::Format("pool={0}, cards={1}", pool.size(), Kinds(cards));
}

}  // namespace

// Everything from the interaction to the result line runs without a wait, so the readings describe
// one moment of the game. Only the walk through the portal comes after a pause.
engine::Routine BossTimelineProbes::StageBoss(MyPlayer& player) {
  InteractableBossSpawner* altar = FirstAltar();
  GameManager* game = GameManager::Instance.get();
  if (!altar || !game || !MapController::runConfig) {
    engine::Log::Info("Boss probe: altar missing");
    co_return;
  }
  const int savedCurses = game->bossCurses;
  game->bossCurses = 1;  // one curse: the altar summons two bosses
  // The altar opens its portal only while the stage index is below the tier; not put back.
  MapController::runConfig->mapTierIndex = 1;

  // Shared, because the event handlers are handed the counters as well as this routine.
  auto counters = std::make_shared<ProbeCounters>();
  CountingHandler<> spawned;
  CountingHandler<bool> defeated;
  CountingHandler<int> numDefeated;
  spawned.Subscribe(InteractableBossSpawner::A_BossSpawned, counters,
                    [](ProbeCounters& c) { ++c["spawned"]; });
  defeated.Subscribe(InteractableBossSpawner::A_BossDefeated, counters, [](ProbeCounters& c, bool opens) {
    ++c["defeated"];
    c["openedPortal"] = opens ? 1 : 0;
  });
  numDefeated.Subscribe(InteractableBossSpawner::A_NumBossesDefeated, counters,
                        [](ProbeCounters& c, int count) { c["defeatedCount"] = count; });
  // Has to run on every exit after the subscriptions: it detaches the handlers and puts the curse
  // count back. The manager is fetched again here instead of relying on the earlier pointer.
  auto unsubscribe = [&] {
    spawned.Remove();
    defeated.Remove();
    numDefeated.Remove();
    if (GameManager* g = GameManager::Instance.get()) g->bossCurses = savedCurses;
  };

  const bool activated = altar->Interact();
  // A reference to the altar's own optional list, read straight after Interact. In the failure
  // line, -1 means the list was never created, while 0 means it exists but is empty.
  const BossList& bosses = NamedMembers::Field<BossList>(*altar, "InteractableBossSpawner", "bossEnemies");
  if (!activated || !bosses || bosses->size() != 2) {
    engine::Log::Info("Boss probe: activation={0}, bossCount={1}", activated,
                      bosses ? static_cast<int>(bosses->size()) : -1);
    unsubscribe();
    co_return;
  }
  // A copy of the handles, so the second boss stays reachable whatever the altar does to its own
  // list when the first one dies.
  const std::vector<engine::Handle<Enemy>> pair = *bosses;
  const float bossHp = pair[0].get() ? pair[0]->hp : 0;
  DefeatBoss(pair[0].get());
  // Sampled between the two deaths; true here would mean the portal opened with one boss still
  // standing.
  const bool prematurePortal = ActiveInScene(altar->portal.get());
  DefeatBoss(pair[1].get());
  EnemyManager* manager = EnemyManager::Instance.get();
  const bool stageBossDead = manager && manager->stageBossIsDead;
  engine::GameObject* portalObject = altar->portal.get();
  const bool portalActive = ActiveInScene(portalObject);
  SummonerController* summoners = Summoners();
  // Time left on the stage clock: a maximum of 600 with the timer at 480 gives 120. Without a
  // controller the maximum counts as 0 and the result is the negated timer.
  const float remaining = (summoners ? summoners->GetStageTimeMax() : 0) - MyTime::stageTimer;
  // The search includes inactive children, so the component is found even when the portal object
  // is still hidden.
  engine::Handle<InteractablePortal> portal =
      portalObject ? portalObject->GetComponentInChildren<InteractablePortal>(true) : nullptr;
  // Stored before the portal is entered, because the next stage compares against it.
  MapGenerationController::androidBossInventory = player.inventory.get();
  engine::Log::Info(
      "Boss probe: activated={0}, spawned={1}, bossCount=2, bossHp={2:F1}, prematurePortal={3}, "
      "defeated={4}, "
      "count={5}, opensPortal={6}, portalActive={7}, stageBossDead={8}, remaining={9:F1}, "
      "portalComponent={10}",
      activated, counters->Get("spawned"), bossHp, prematurePortal, counters->Get("defeated"),
      counters->Get("defeatedCount"), counters->Get("openedPortal") == 1, portalActive, stageBossDead,
      remaining, portal.get() != nullptr);
  // Done before the wait: the counters have been logged, and the curse count is back before the
  // stage can change.
  unsubscribe();

  co_await engine::RealSeconds(0.2f);
  // The handle is checked again since the portal may have gone during the wait; portalActive is
  // still the reading from before it.
  if (portalActive && portal.get()) {
    const bool entered = portal->Interact();
    engine::Log::Info("Boss probe: enterPortal={0}, stageBefore={1}", entered, MapController::index);
  }
}

// Works as a series of clock jumps, each followed by a real-time wait in which the game's own
// updates notice the new time. The waits add up to 15 seconds when the alert banner exists.
engine::Routine BossTimelineProbes::Timeline(MyPlayer& player) {
  engine::Handle<MyPlayer> playerHandle = &player;
  SummonerController* controller = Summoners();
  StageSummoner* stage = controller ? controller->stageSummoner : nullptr;
  PlayerHealth* health = HealthOf(&player);
  const int savedHp = health ? health->hp : 0;
  // A large reserve of health for the swarms that follow; the saved value is written back at the
  // end if the player still exists.
  if (health) health->hp = 10000;

  auto counters = std::make_shared<ProbeCounters>();
  CountingHandler<> miniboss, swarm, final;
  miniboss.Subscribe(SummonerController::A_MiniBoss, counters, [](ProbeCounters& c) { ++c["miniboss"]; });
  // The banner is logged inside the event, so the line shows what it held at that moment, not
  // after the wait.
  swarm.Subscribe(SummonerController::A_SwarmStarted, counters, [](ProbeCounters& c) {
    ++c["swarm"];
    LogAlert("swarm");
  });
  final.Subscribe(SummonerController::A_FinalSwarmStarted, counters, [](ProbeCounters& c) {
    ++c["final"];
    LogAlert("final");
  });

  const StageData* stageData = MapController::currentStage.get();
  engine::Log::Info("Timeline probe initial: stage={0}, {1}",
                    stageData ? stageData->name : std::string("none"), CardsLine(stage));

  MyTime::stageTimer = 61;
  co_await engine::RealSeconds(1);
  engine::Log::Info("Timeline probe card: {0}",
                    CardsLine(Summoners() ? Summoners()->stageSummoner : nullptr));

  MyTime::stageTimer = 181;
  co_await engine::RealSeconds(1);
  engine::Log::Info("Timeline probe miniboss: events={0}, count={1}", counters->Get("miniboss"),
                    Summoners() ? Summoners()->minibossCount : 0);

  MyTime::stageTimer = 241;
  co_await engine::RealSeconds(3);
  {
    // The slot may be empty, in which case active is false and the spawn count is that of wave -1.
    // Otherwise the summoner's id selects the enemies it spawned.
    BaseSummoner* swarming = NamedSummoner("swarmSummoner");
    StageSummoner* now = Summoners() ? Summoners()->stageSummoner : nullptr;
    engine::Log::Info("Timeline probe swarm: events={0}, active={1}, spawned={2}, stageSlow={3}",
                      counters->Get("swarm"), swarming != nullptr, SpawnedBy(WaveOf(swarming)),
                      now && now->slowmode);
  }

  // The limit is asked of the controller, so the jump fits the length of the current stage; with
  // no controller the clock stays where it was.
  if (SummonerController* c = Summoners()) MyTime::stageTimer = c->GetStageTimeMax();
  co_await engine::RealSeconds(3);
  {
    BaseSummoner* finalSummoner = NamedSummoner("finalSwarmSummoner");
    GameManager* game = GameManager::Instance.get();
    engine::Log::Info("Timeline probe final: events={0}, active={1}, summoner={2}, spawned={3}, playing={4}",
                      counters->Get("final"), Summoners() && Summoners()->isFinalSwarmStarted,
                      finalSummoner != nullptr, SpawnedBy(WaveOf(finalSummoner)), game && game->isPlaying);
  }

  // The final swarm has its own timer, so this jump leaves stageTimer alone.
  MyTime::finalSwarmTimer = 61;
  co_await engine::RealSeconds(2);
  {
    BaseSummoner* finalSummoner = NamedSummoner("finalSwarmSummoner");
    // The slot is typed as the base class, while ghostTier belongs to SwarmSummoner. A missing
    // summoner or one of another type logs tier -1.
    auto* ghosts = dynamic_cast<SwarmSummoner*>(finalSummoner);
    engine::Log::Info("Timeline probe tier: tier={0}",
                      ghosts ? NamedMembers::Field<int>(*ghosts, "SwarmSummoner", "ghostTier") : -1);

    // Includes inactive objects, which lets the log tell a hidden display (active=false) from an
    // absent one ("<missing>").
    FinalSwarmSilverUi* silver = engine::FindObjectOfType<FinalSwarmSilverUi>(true);
    // Remains -1 when the player holds no modifier under the name looked up below.
    float modifier = -1;
    MyPlayer* p = playerHandle.get();
    if (p && p->inventory && p->inventory->statInventory) {
      const auto& moving = p->inventory->statInventory->movingStats;
      if (auto it = moving.find("Swarm Silver Multiplier"); it != moving.end() && it->second)
        modifier = it->second->modification;
    }
    const engine::Label* label = silver ? silver->t_silverMultiplier.get() : nullptr;
    engine::Log::Info("Timeline probe silver: active={0}, timer={1:F2}, modifier={2}, silver={3}, label={4}",
                      silver && ActiveInScene(silver->contentParent.get()), MyTime::finalSwarmTimer, modifier,
                      PlayerStats::GetStat(EStat::SilverIncreaseMultiplier),
                      silver ? (label ? label->text() : std::string()) : std::string("<missing>"));
  }

  UiManager* ui = UiManager::Instance.get();
  if (AlertUi* alert = ui ? ui->alertUi.get() : nullptr) {
    // The banner is driven directly here, without the clock. The last reading, five seconds later,
    // shows whether the text has gone by then.
    alert->SetAlertBoss();
    LogAlert("boss");
    alert->SetAlertTimesUp();
    LogAlert("time-up");
    co_await engine::RealSeconds(5);
    LogAlert("expired");
  }

  miniboss.Remove();
  swarm.Remove();
  final.Remove();
  if (PlayerHealth* h = HealthOf(playerHandle.get())) h->hp = savedHp;
}

// The strings are the lookup keys used by the helpers and routines above, so a renamed key has to
// change in both places. Both entries dereference args.player, which must therefore be set when a
// probe starts.
void BossTimelineProbes::Register(ProbeRegistry& registry) {
  NamedMembers::Register("InteractableBossSpawner", "bossEnemies", &InteractableBossSpawner::bossEnemies);
  NamedMembers::Register("BaseSummoner", "currentEnemies", &BaseSummoner::currentEnemies);
  NamedMembers::Register("BaseSummoner", "id", &BaseSummoner::id);
  NamedMembers::Register("StageSummoner", "enemyPool", &StageSummoner::enemyPool);
  NamedMembers::Register("SwarmSummoner", "ghostTier", &SwarmSummoner::ghostTier);
  NamedMembers::Register("SummonerController", "swarmSummoner", &SummonerController::swarmSummoner);
  NamedMembers::Register("SummonerController", "finalSwarmSummoner", &SummonerController::finalSwarmSummoner);
  registry.Add("ProbeStageBoss", [](const ProbeArgs& args) { return StageBoss(*args.player); });
  registry.Add("ProbeTimeline", [](const ProbeArgs& args) { return Timeline(*args.player); });
}
