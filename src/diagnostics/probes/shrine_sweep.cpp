/*
 * Drives the shrine sweep as one coroutine that works through its checks in a fixed order and
 * waits frames or real seconds between steps. The pause window comes first, with its findings
 * carried across frames in PauseState; after it the health, movement and shop helpers run on the
 * live player. Any wait can outlast the player, a window or an enemy, so these are held through
 * handles and looked up again afterwards. Pool counts and raw stats are taken before a wait and
 * compared after it, which ties the order of the steps to the numbers logged.
 */
#include "diagnostics/probes/shrine_sweep.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "core/enums/weapon.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "diagnostics/probes/shrine_sweep_health.h"
#include "diagnostics/probes/shrine_sweep_movement.h"
#include "diagnostics/probes/shrine_sweep_shops.h"
#include "diagnostics/probes/weapon_probes.h"
#include "enemies/enemy.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/ui/ui.h"
#include "player/my_player.h"
#include "run/pools/pool_manager.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "world/map_generation_controller.h"

namespace {

// Also false when a parent is inactive, whereas ActiveSelf below reads only the object's own flag.
bool ActiveInScene(const engine::Handle<engine::GameObject>& go) {
  return go && go->activeInHierarchy();
}
bool ActiveSelf(const engine::Handle<engine::GameObject>& go) {
  return go && go->activeSelf();
}

int Children(DynamicWindows& windows) {
  engine::Transform* parent = windows.contentParent.get();
  return parent ? parent->childCount() : 0;
}
// The newest prompt is taken to be the last child of the content parent. The result is null when
// there is no child or when that child carries no DWindowPrompt.
DWindowPrompt* LastPrompt(DynamicWindows& windows) {
  engine::Transform* parent = windows.contentParent.get();
  if (!parent || parent->childCount() == 0) return nullptr;
  return parent->GetChild(parent->childCount() - 1)->gameObject().GetComponent<DWindowPrompt>();
}

// What the pause checks keep across their frames.
struct PauseState {
  engine::Handle<PauseUi> pause;
  bool couldPause = false, opened = false, gamePaused = false, mainOpen = false, optionsOpen = false,
       mapOpen = false;
  engine::Handle<DynamicWindows> windows;
  int beforePrompts = 0;
  bool exitCreated = false, restartCreated = false;
  std::string exitText = "missing", restartText = "missing";
  // Shared with the prompt's callback, so the counter lives as long as either side still holds it.
  std::shared_ptr<int> accepted;
};

// A prompt the pause window's `open` made: found, measured and closed without accepting it.
void MeasurePrompt(PauseState& s, void (PauseUi::*open)(), bool& created, std::string& text) {
  DynamicWindows* windows = s.windows.get();
  PauseUi* pause = s.pause.get();
  if (!windows || !pause) return;
  (pause->*open)();
  DWindowPrompt* prompt = LastPrompt(*windows);
  // Exactly one more child than at the start is required. With 2 children before, 3 passes; 4
  // would mean an earlier prompt is still there, and created stays false.
  created = prompt && Children(*windows) == s.beforePrompts + 1;
  text = prompt && prompt->t_content ? prompt->t_content->text() : std::string("missing");
  if (prompt) prompt->Close();
}

void PauseClose(PauseState& s) {
  PauseUi* pause = s.pause.get();
  // Toggle flips the state, so this closes the window only because the sweep left it open. Call it
  // once, and only after Pause.
  if (pause) pause->Toggle();
  engine::Log::Info(
      "Pause menu probe: eligible={0}, opened={1}, gamePaused={2}, main={3}, options={4}, map={5}, "
      "closed={6}, "
      "gameResumed={7}",
      s.couldPause, s.opened, s.gamePaused, s.mainOpen, s.optionsOpen, s.mapOpen,
      !(pause && pause->IsPaused()), !MyTime::paused);
  s.windows = nullptr;
}

StagePools::PoolPtr FireStaffAttackPool() {
  PoolManager* pools = PoolManager::Instance.get();
  if (!pools) return nullptr;
  auto it = pools->weaponAttackPools.find(EWeapon::FireStaff);
  return it == pools->weaponAttackPools.end() ? nullptr : it->second;
}

void FireStaffHitLine() {
  PoolManager* pools = PoolManager::Instance.get();
  bool seen = false;
  // An entry with an empty pool does not count: seen needs a pool that has created at least one
  // object.
  if (pools && pools->projectileHitPools) {
    auto it = pools->projectileHitPools->find(engine::ToText(EWeapon::FireStaff));
    seen = it != pools->projectileHitPools->end() && it->second && it->second->CountAll() > 0;
  }
  engine::Log::Info("Natural Fire Staff hit effect probe: seen={0}", seen);
}

}  // namespace

void ShrineSweep::Register(ProbeRegistry& registry) {
  registry.Add("ProbeShrines",
               [](const ProbeArgs& args) { return ProbeShrines(*args.controller, args.player); });
}

engine::Routine ShrineSweep::ProbeShrines(MapGenerationController& controller, MyPlayer* p) {
  engine::Handle<MyPlayer> player = p;
  // Called anew for each check instead of keeping a reference, because the player may be destroyed
  // during a wait. The exception then ends the sweep.
  auto need = [&]() -> MyPlayer& {
    if (!player) throw std::runtime_error("the sweep's player went");
    return *player;
  };
  // The weapon probes' attack time-out runs on its own beside the sweep.
  if (p) controller.StartRoutine(weaponprobes::ProbeAttackTimeout(*p));
  UiManager* ui = UiManager::Instance.get();
  if (!ui) throw std::runtime_error("the sweep expects the HUD root");
  need();

  // Step 0: the pause window.
  PauseState s;
  s.pause = ui->pause.get();
  // A game that is already paused is not eligible, since the sweep would otherwise resume a pause
  // it did not start.
  s.couldPause = s.pause && s.pause->CanPause() && !MyTime::paused;
  // These two record how far the pause step got. The first means the window was never opened, so
  // there is nothing to close. The second means it is open but its prompts cannot be tested.
  bool fromHitEffect = false, fromPauseClose = false;
  if (!s.couldPause) {
    engine::Log::Info("Pause menu probe: skipped eligible={0}", false);
    fromHitEffect = true;
  } else {
    PauseUi& pause = *s.pause;
    pause.Pause();
    s.opened = pause.IsPaused();
    s.gamePaused = MyTime::paused;
    s.mainOpen = ActiveInScene(pause.main);
    pause.GoToOptions();
    // Both halves matter: the new page must be visible and the previous one switched off by its
    // own flag, not merely hidden by a parent.
    s.optionsOpen = ActiveInScene(pause.options) && !ActiveSelf(pause.main);
    pause.GoToMap();
    s.mapOpen = ActiveInScene(pause.map) && !ActiveSelf(pause.options);
    pause.GoToMain();
    s.windows = AlwaysUi::Instance ? AlwaysUi::Instance->dynamicWindows.get() : nullptr;
    if (!s.windows) {
      engine::Log::Info("Pause confirmation probe: dynamic window manager missing");
      fromPauseClose = true;
    } else {
      s.accepted = std::make_shared<int>(0);
      // The baseline for the later prompt counts, so it must be read before the first prompt is
      // opened.
      s.beforePrompts = Children(*s.windows);
      MeasurePrompt(s, &PauseUi::Exit, s.exitCreated, s.exitText);
    }
  }
  const bool shortCourse = fromHitEffect || fromPauseClose;
  if (!shortCourse) {
    // The exit prompt was closed a moment ago. The wait lets it leave the parent before the
    // restart prompt is counted against the same baseline.
    co_await engine::NextFrame();
    // Step 1: the restart prompt.
    MeasurePrompt(s, &PauseUi::Restart, s.restartCreated, s.restartText);
    co_await engine::NextFrame();
    // Step 2: a prompt of the sweep's own, accepted.
    if (DynamicWindows* windows = s.windows.get()) {
      *s.accepted = 0;
      // The callback captures this copy of the pointer, not the sweep's state, so it stays valid
      // after s.accepted is reset below.
      std::shared_ptr<int> accepted = s.accepted;
      windows->NewWindowPrompt("Diagnostic", "No run will be changed", [accepted] { ++*accepted; });
      if (DWindowPrompt* prompt = LastPrompt(*windows)) prompt->Accept();
    }
    co_await engine::NextFrame();
    // Step 3 begins with the confirmation line.
    DynamicWindows* windows = s.windows.get();
    // The remaining count is the children now less the baseline: 2 before and 2 now gives 0, so
    // none of the three prompts was left behind. A working callback makes accepted 1.
    engine::Log::Info(
        "Pause confirmation probe: exit={0}, restart={1}, accepted={2}, remaining={3}, exitText={4}, "
        "restartText={5}",
        s.exitCreated, s.restartCreated, *s.accepted, windows ? Children(*windows) - s.beforePrompts : 0,
        s.exitText, s.restartText);
    s.accepted.reset();
    s.exitText.clear();
    s.restartText.clear();
  }
  // Runs on the short course too when only the window manager was missing, because the game is
  // still paused then.
  if (!fromHitEffect) PauseClose(s);
  FireStaffHitLine();
  StagePools::PoolPtr attackPool = FireStaffAttackPool();
  // Taken ahead of the two waits, so the line in step 5 shows what the Fire Staff's attacks did to
  // the pool meanwhile. A missing pool gives -1, distinct from an empty one.
  const int attackTotalBefore = attackPool ? attackPool->CountAll() : -1;
  const int attackInactiveBefore = attackPool ? attackPool->CountInactive() : -1;
  ShrineSweepMovement::Movement(need());
  ShrineSweepMovement::JumpPad(need());
  ShrineSweepMovement::Ladder(need());
  ShrineSweepMovement::Water(need());
  ShrineSweepMovement::Lava(need());
  ShrineSweepHealth::LevelHealth(need());
  ShrineSweepHealth::FallDamage(need());
  const ShrineSweepHealth::StatsBefore statsBefore = ShrineSweepHealth::ItemStatStart(need());
  co_await engine::RealSeconds(statWait);

  // Step 4.
  ShrineSweepHealth::ItemStatLine(need(), statsBefore);
  co_await engine::RealSeconds(statWait);

  // Step 5.
  {
    // Looked up afresh rather than reusing the earlier pointer. Active is total less inactive: 12
    // created with 9 inactive leaves 3 in use.
    StagePools::PoolPtr pool = FireStaffAttackPool();
    engine::Log::Info(
        "Natural attack pool probe: totalBefore={0}, inactiveBefore={1}, totalAfter={2}, inactiveAfter={3}, "
        "activeAfter={4}",
        attackTotalBefore, attackInactiveBefore, pool ? pool->CountAll() : -1,
        pool ? pool->CountInactive() : -1, pool ? pool->CountAll() - pool->CountInactive() : -1);
  }
  ShrineSweepHealth::FallEffectCleanup();
  engine::Handle<Enemy> target = FirstLiveEnemy();
  if (Enemy* enemy = target.get()) {
    ShrineSweepHealth::Collision(need(), *enemy);
    // The collision check hits this enemy and may have removed it, so the handle is tested again
    // before it is dereferenced.
    if (!target) throw std::runtime_error("the sweep's target went");
    int activeBefore = 0;
    StagePools::PoolPtr hitPool = ShrineSweepHealth::Thorns(need(), *target, activeBefore);
    co_await engine::RealSeconds(thornsWait);
    // Step 6.
    ShrineSweepHealth::ThornsHitEffectLine(hitPool, activeBefore);
  } else {
    engine::Log::Info("Thorns combat probe: no active enemy");
  }
  ShrineSweepShops::State shops;
  ShrineSweepShops::Descriptions();
  ShrineSweepShops::Merchant();
  ShrineSweepShops::Magnet(need(), shops);
  co_await engine::RealSeconds(magnetWait);

  // Step 7.
  if (!ShrineSweepShops::MoaiCursedAndFirstPurchase(need(), shops)) co_return;
  co_await engine::NextFrame();
  // Step 8.
  ShrineSweepShops::SecondPurchase(need(), shops);
}
