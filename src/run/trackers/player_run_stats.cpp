/*
 * Turns events of the player, its inventory and its items into TrackStats rows. Init subscribes a
 * static handler to each event, and the handlers pass an amount or a count of one to
 * TrackStats::AddValue, keeping no totals here. Data also flows the other way: through the
 * function pointer playerView, set by Init and cleared by Cleanup, the tracker can ask for a
 * snapshot of the current player.
 */
#include "run/trackers/player_run_stats.h"

#include "core/data/damage_container.h"
#include "items/item_inventory.h"
#include "items/enemy_event_items.h"
#include "items/on_hit_items.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_movement.h"
#include "player/player_xp.h"
#include "progression/track_stats.h"
#include "run/inventory/player_inventory.h"

namespace {

// Built afresh at each call, so the values are those of that moment; without a stage player the
// caller gets nullopt.
std::optional<TrackStats::PlayerView> StagePlayerView() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player) return std::nullopt;
  TrackStats::PlayerView view;
  view.character = player->character;
  // A player without movement still yields a view with its character; hasMovement tells the reader
  // whether speed and tornado contact were filled in.
  if (PlayerMovement* movement = player->Movement()) {
    view.hasMovement = true;
    view.averageSpeed = movement->GetAverageVelocity();
    view.touchingTornado = movement->isTouchingTornado;
  }
  return view;
}

}  // namespace

void PlayerRunStats::Init() {
  // Removing first keeps a repeated Init from counting an event twice, so a handler added below
  // also needs its Remove in Cleanup.
  Cleanup();
  PlayerXp::A_XpAdded.Add(&PlayerRunStats::OnXpAdded);
  PlayerInventory::A_GoldChange.Add(&PlayerRunStats::OnGoldChange);
  ItemInventory::A_ItemAdded.Add(&PlayerRunStats::OnItemAdded);
  PlayerHealth::A_Evaded.Add(&PlayerRunStats::OnEvaded);
  PlayerHealth::A_TakeDamage.Add(&PlayerRunStats::OnTakeDamage);
  PlayerHealth::A_LifestealHealing.Add(&PlayerRunStats::OnLifesteal);
  PlayerHealth::A_Died.Add(&PlayerRunStats::OnPlayerDied);
  ItemIceCube::A_FreezeEnemy.Add(&PlayerRunStats::OnIceCubeFreeze);
  ItemKevin::A_PunchedByKevin.Add(&PlayerRunStats::OnKevinPunch);
  TrackStats::playerView = &StagePlayerView;
}

void PlayerRunStats::Cleanup() {
  PlayerXp::A_XpAdded.Remove(&PlayerRunStats::OnXpAdded);
  PlayerInventory::A_GoldChange.Remove(&PlayerRunStats::OnGoldChange);
  ItemInventory::A_ItemAdded.Remove(&PlayerRunStats::OnItemAdded);
  PlayerHealth::A_Evaded.Remove(&PlayerRunStats::OnEvaded);
  PlayerHealth::A_TakeDamage.Remove(&PlayerRunStats::OnTakeDamage);
  PlayerHealth::A_LifestealHealing.Remove(&PlayerRunStats::OnLifesteal);
  PlayerHealth::A_Died.Remove(&PlayerRunStats::OnPlayerDied);
  ItemIceCube::A_FreezeEnemy.Remove(&PlayerRunStats::OnIceCubeFreeze);
  ItemKevin::A_PunchedByKevin.Remove(&PlayerRunStats::OnKevinPunch);
  TrackStats::playerView = nullptr;
}

void PlayerRunStats::OnXpAdded(PlayerXp*, int amount) {
  TrackStats::AddValue(EMyStat::xpGained, amount);
}

// The sign picks the row and both rows grow by positive amounts: +50 adds 50 to goldEarned, -30
// adds 30 to goldSpent.
void PlayerRunStats::OnGoldChange(PlayerInventory*, int change) {
  if (change > 0)
    TrackStats::AddValue(EMyStat::goldEarned, change);
  else
    TrackStats::AddValue(EMyStat::goldSpent, -change);
}

void PlayerRunStats::OnItemAdded(EItem) {
  TrackStats::AddValue(EMyStat::itemsPickedUp, 1);
}

void PlayerRunStats::OnEvaded(engine::Handle<Enemy>) {
  TrackStats::AddValue(EMyStat::evades, 1);
}

void PlayerRunStats::OnTakeDamage(PlayerHealth*, const DamageContainer& hit, bool) {
  // Hits from which armour took nothing touch neither row. With 4 blocked, the general row gains
  // 4, and the knight row gains the same 4 if the player is SirOofie.
  if (hit.damageBlockedByArmor <= 0) return;
  TrackStats::AddValue(EMyStat::damageReductionArmor, hit.damageBlockedByArmor);
  MyPlayer* player = MyPlayer::Instance.get();
  if (player && player->character == ECharacter::SirOofie)
    TrackStats::AddValue(EMyStat::damageReductionArmorAsKnight, hit.damageBlockedByArmor);
}

void PlayerRunStats::OnLifesteal(int amount) {
  TrackStats::AddValue(EMyStat::lifestealHealing, amount);
}

// Deaths only: a run won at the final portal is not counted here.
void PlayerRunStats::OnPlayerDied() {
  TrackStats::AddValue(EMyStat::runs, 1);
}

void PlayerRunStats::OnIceCubeFreeze() {
  TrackStats::AddValue(EMyStat::icecubeFreezes, 1);
}

void PlayerRunStats::OnKevinPunch(int times) {
  TrackStats::AddValue(EMyStat::kevinPunches, times);
}
