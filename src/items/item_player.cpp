/*
 * Checks and clears the calls and event pointers through which items reach the player.
 * ForEachPlayerHook pairs each listed hook with its name; Missing and Reset pass it a visitor, so
 * both work on the same list.
 */
#include "items/item_player.h"

namespace {

// One list that every job walks: what the boot must install, by the name MissingRunHooks gives.
template <class F>
void ForEachPlayerHook(F&& f) {
  // The visitor must be generic, because the entries are event pointers and std::function objects
  // of different signatures. A hook left out of this list is neither reported by Missing nor
  // emptied by Reset.
  f(ItemPlayer::levelUpEvent, "ItemPlayer::levelUpEvent");
  f(ItemPlayer::checkStopDamageEvent, "ItemPlayer::checkStopDamageEvent");
  f(ItemPlayer::evadedEvent, "ItemPlayer::evadedEvent");
  f(ItemPlayer::takeDamageEvent, "ItemPlayer::takeDamageEvent");
  f(ItemPlayer::level, "ItemPlayer::level");
  f(ItemPlayer::combinedHp, "ItemPlayer::combinedHp");
  f(ItemPlayer::combinedMaxHp, "ItemPlayer::combinedMaxHp");
  f(ItemPlayer::gold, "ItemPlayer::gold");
  f(ItemPlayer::isDead, "ItemPlayer::isDead");
  f(ItemPlayer::hp, "ItemPlayer::hp");
  f(ItemPlayer::canLifesteal, "ItemPlayer::canLifesteal");
  f(ItemPlayer::damagePlayerExternal, "ItemPlayer::damagePlayerExternal");
  f(ItemPlayer::position, "ItemPlayer::position");
  f(ItemPlayer::facing, "ItemPlayer::facing");
  f(ItemPlayer::jumpHeld, "ItemPlayer::jumpHeld");
  f(ItemPlayer::body, "ItemPlayer::body");
  f(ItemPlayer::wishDir, "ItemPlayer::wishDir");
  f(ItemPlayer::grounded, "ItemPlayer::grounded");
  f(ItemPlayer::groundNormal, "ItemPlayer::groundNormal");
  f(ItemPlayer::speedHorizontal, "ItemPlayer::speedHorizontal");
  f(ItemPlayer::maxSpeed, "ItemPlayer::maxSpeed");
  f(ItemPlayer::baseMoveSpeed, "ItemPlayer::baseMoveSpeed");
  f(ItemPlayer::canFloat, "ItemPlayer::canFloat");
  f(ItemPlayer::fallSpeed, "ItemPlayer::fallSpeed");
  f(ItemPlayer::setDashing, "ItemPlayer::setDashing");
  f(ItemPlayer::isDashing, "ItemPlayer::isDashing");
  f(ItemPlayer::health, "ItemPlayer::health");
  f(ItemPlayer::isOwnHealth, "ItemPlayer::isOwnHealth");
  f(ItemPlayer::hasInventory, "ItemPlayer::hasInventory");
  f(ItemPlayer::hasXp, "ItemPlayer::hasXp");
  f(ItemPlayer::addXp, "ItemPlayer::addXp");
  f(ItemPlayer::changeGold, "ItemPlayer::changeGold");
}

}  // namespace

std::vector<const char*> ItemPlayer::Missing() {
  std::vector<const char*> missing;
  ForEachPlayerHook([&missing](const auto& hook, const char* name) {
    // A null event pointer and an empty std::function both test false, so one check serves both
    // kinds.
    if (!hook) missing.push_back(name);
  });
  return missing;
}

void ItemPlayer::Reset() {
  // Event pointers become null and functions empty; the accessors then give their no-player
  // answers, such as 0 from Level().
  ForEachPlayerHook([](auto& hook, const char*) { hook = {}; });
}
