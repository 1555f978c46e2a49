/*
 * Decides which probe routines run at a given point of a stage and starts them on the stage
 * controller. A fixed table pairs a start point and a switch on the controller with a routine
 * name, while a separate registry maps routine names to factories. Start walks the table in order,
 * looks up each chosen row in the registry and hands the routine the factory makes to the
 * controller. Table order is therefore start order, and a factory has to be registered before its
 * start point is reached. Rows that share a routine name share one factory, which tells them apart
 * by the weapon it is given.
 */
#include "diagnostics/harness/probe_starts.h"

#include <map>
#include <string>
#include <vector>

#include "run/run/map_controller.h"
#include "world/map_generation_controller.h"

namespace {

using C = MapGenerationController;
using P = ProbeStartPoint;

// clang-format off
const std::vector<ProbeStart> kStarts{
    {P::StageStart, "ProbeCryptLimit", EWeapon::None, [](const C& c) { return c.androidCryptLimitProbe; }},
    {P::StageStart, "ProbeGraveyardExit", EWeapon::None, [](const C& c) { return c.androidGraveyardExitProbe; }},
    {P::StageStart, "ProbeGraveyardStartup", EWeapon::None, [](const C& c) { return c.androidGraveyardProbe; }},
    {P::StageStart, "ProbePotAchievement", EWeapon::None, [](const C& c) { return c.androidPotAchievementProbe; }},
    {P::StageStart, "ProbeWeaponAchievement", EWeapon::None, [](const C& c) { return c.androidWeaponAchievementProbe; }},
    {P::StageStart, "ProbeItemAchievement", EWeapon::None, [](const C& c) { return c.androidItemAchievementProbe; }},
    {P::StageStart, "ProbeTomeAchievement", EWeapon::None, [](const C& c) { return c.androidTomeAchievementProbe; }},
    {P::StageStart, "ProbeGrandmasTonic", EWeapon::None, [](const C& c) { return c.androidGrandmasTonicProbe; }},
    {P::StageStart, "ProbeQuinsMask", EWeapon::None, [](const C& c) { return c.androidQuinsMaskProbe; }},
    {P::StageStart, "ProbeStationary", EWeapon::None, [](const C& c) { return c.androidStationaryProbe; }},
    {P::StageStart, "ProbeGreedShrine", EWeapon::None, [](const C& c) { return c.androidGreedShrineProbe; }},
    {P::StageStart, "ProbeCactusHazard", EWeapon::None, [](const C& c) { return c.androidCactusHazardProbe; }},
    {P::StageStart, "ProbeSniperController", EWeapon::None, [](const C& c) { return c.androidSniperControllerProbe; }},
    {P::Weapons, "ProbeShrines", EWeapon::None, [](const C& c) { return c.androidShrineProbe; }},
    {P::Weapons, "ProbeBananarang", EWeapon::None, [](const C& c) { return c.androidBananarangProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Bow, [](const C& c) { return c.androidBowProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Axe, [](const C& c) { return c.androidAxeProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Mine, [](const C& c) { return c.androidMineProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Dice, [](const C& c) { return c.androidDiceProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Flamewalker, [](const C& c) { return c.androidFlamewalkerProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::BloodMagic, [](const C& c) { return c.androidBloodMagicProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::BluetoothDagger, [](const C& c) { return c.androidWirelessDaggerProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::PoisonFlask, [](const C& c) { return c.androidPoisonFlaskProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Tornado, [](const C& c) { return c.androidTornadoProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Dexecutioner, [](const C& c) { return c.androidDexecutionerProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::HeroSword, [](const C& c) { return c.androidHeroSwordProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::CorruptSword, [](const C& c) { return c.androidCorruptSwordProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Scythe, [](const C& c) { return c.androidScytheProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Aura, [](const C& c) { return c.androidAuraProbe == 1; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Frostwalker, [](const C& c) { return c.androidAuraProbe == 2; }},
    {P::Weapons, "ProbeWeapon", EWeapon::DragonsBreath, [](const C& c) { return c.androidAuraProbe == 3; }},
    {P::Weapons, "ProbeWeapon", EWeapon::Katana, [](const C& c) { return c.androidKatanaProbe; }},
    {P::Weapons, "ProbeWeapon", EWeapon::LightningStaff, [](const C& c) { return c.androidLightningWeaponProbe; }},
    {P::Weapons, "ProbeShotgun", EWeapon::None, [](const C& c) { return c.androidShotgunProbe; }},
    {P::AfterReport, "ProbeChestWindow", EWeapon::None, [](const C& c) { return c.androidChestWindowProbe || c.androidChestBanishProbe; }},
    {P::AfterReport, "ProbeWorldChest", EWeapon::None, [](const C& c) { return c.androidWorldChestProbe; }},
    {P::AfterReport, "ProbeMicrowave", EWeapon::None, [](const C& c) { return c.androidMicrowaveProbe; }},
    {P::AfterReport, "ProbeEnemyGold", EWeapon::None, [](const C& c) { return c.androidEnemyGoldProbe; }},
    {P::AfterReport, "ProbeMoldyCheese", EWeapon::None, [](const C& c) { return c.androidMoldyProbe; }},
    {P::AfterReport, "ProbeBorgor", EWeapon::None, [](const C& c) { return c.androidBorgorProbe; }},
    {P::AfterReport, "ProbeBurn", EWeapon::None, [](const C& c) { return c.androidBurnProbe; }},
    {P::AfterReport, "ProbeFirefield", EWeapon::None, [](const C& c) { return c.androidFirefieldProbe; }},
    {P::AfterReport, "ProbeIce", EWeapon::None, [](const C& c) { return c.androidIceProbe; }},
    {P::AfterReport, "ProbeFlex", EWeapon::None, [](const C& c) { return c.androidFlexProbe; }},
    {P::AfterReport, "ProbeLightning", EWeapon::None, [](const C& c) { return c.androidLightningProbe; }},
    {P::AfterReport, "ProbeBoomer", EWeapon::None, [](const C& c) { return c.androidBoomerProbe; }},
    {P::AfterReport, "ProbeKnockback", EWeapon::None, [](const C& c) { return c.androidKnockbackProbe; }},
    {P::AfterReport, "ProbeSpecialAttack", EWeapon::None, [](const C& c) { return c.androidSpecialAttackProbe; }},
    {P::AfterReport, "ProbeHitscan", EWeapon::None, [](const C& c) { return c.androidHitscanProbe; }},
    {P::AfterReport, "ProbeCactus", EWeapon::None, [](const C& c) { return c.androidCactusProbe; }},
    {P::AfterReport, "ProbeStatusEffects", EWeapon::None, [](const C& c) { return c.androidStatusProbe; }},
    {P::AfterReport, "ProbeStageBoss", EWeapon::None, [](const C& c) { return c.androidBossProbe && MapController::index == 0; }},
    {P::AfterReport, "ProbeTimeline", EWeapon::None, [](const C& c) { return c.androidTimelineProbe; }},
    {P::AfterReport, "ProbeVictory", EWeapon::None, [](const C& c) { return c.androidVictoryProbe; }},
    {P::AfterReport, "ProbeProgress", EWeapon::None, [](const C& c) { return c.androidProgressProbe; }},
    {P::AfterPools, "ProbeGoldCoins", EWeapon::None, [](const C& c) { return c.androidCoinProbe; }},
    {P::AfterPools, "ProbePot", EWeapon::None, [](const C& c) { return c.androidPotProbe; }},
    {P::AfterPools, "ProbeSilverPot", EWeapon::None, [](const C& c) { return c.androidSilverPotProbe; }},
    {P::AfterPools, "ProbeLifesteal", EWeapon::None, [](const C& c) { return c.androidLifestealProbe; }},
    {P::AfterPools, "ProbeRegen", EWeapon::None, [](const C& c) { return c.androidRegenProbe; }},
    {P::AfterPools, "ProbeEvade", EWeapon::None, [](const C& c) { return c.androidEvadeProbe; }},
    {P::AfterPools, "ProbePhantomShroud", EWeapon::None, [](const C& c) { return c.androidPhantomShroudProbe; }},
    {P::AfterPools, "ProbeCursedDoll", EWeapon::None, [](const C& c) { return c.androidCursedDollProbe; }},
    {P::AfterPools, "ProbeBobsLantern", EWeapon::None, [](const C& c) { return c.androidBobsLanternProbe; }},
    {P::AfterPools, "ProbeIdleJuice", EWeapon::None, [](const C& c) { return c.androidIdleJuiceProbe; }},
    {P::AfterPools, "ProbeBeefyRing", EWeapon::None, [](const C& c) { return c.androidBeefyRingProbe; }},
    {P::AfterPools, "ProbeSpicyMeatball", EWeapon::None, [](const C& c) { return c.androidSpicyMeatballProbe; }},
    {P::AfterPools, "ProbeZorver", EWeapon::None, [](const C& c) { return c.androidZorverProbe; }},
    {P::AfterPools, "ProbeIceCrystal", EWeapon::None, [](const C& c) { return c.androidIceCrystalProbe; }},
    {P::AfterPools, "ProbeInputTip", EWeapon::None, [](const C& c) { return c.androidInputTipProbe; }},
    {P::AfterPools, "ProbeGoldenSneakers", EWeapon::None, [](const C& c) { return c.androidGoldenSneakersProbe; }},
    {P::AfterPools, "ProbeSoulHarvester", EWeapon::None, [](const C& c) { return c.androidSoulHarvesterProbe; }},
    {P::AfterPools, "ProbeBobDead", EWeapon::None, [](const C& c) { return c.androidBobDeadProbe; }},
    {P::AfterPools, "ProbeJoesDagger", EWeapon::None, [](const C& c) { return c.androidJoesDaggerProbe; }},
    {P::Standalone, "AndroidFinalFightProbe.Begin", EWeapon::None, [](const C& c) { return c.androidFinalFightProbe; }},
    {P::Standalone, "AndroidGameplayInputProbe.Begin", EWeapon::None, [](const C& c) { return c.androidGameplayInputProbe; }},
};
// clang-format on

std::map<std::string, ProbeFactory, std::less<>>& Factories() {
  // Built on first use, so a registration made while other files' globals are still being set up
  // finds a ready map. The std::less<> comparator lets find take a string_view without building a
  // std::string.
  static std::map<std::string, ProbeFactory, std::less<>> factories;
  return factories;
}

}  // namespace

// The view points into the constant table, which never grows or shrinks, so it can be kept. It
// covers every row, whether or not its switch is on or a factory is registered for it.
std::span<const ProbeStart> ProbeStarts::Table() {
  return kStarts;
}

// A repeated name assigns over the stored function in place, so a pointer that Find returned
// earlier then leads to the new factory. The name is not checked against the table: a misspelt one
// is stored, but no row asks for it.
void ProbeStarts::Register(std::string_view routine, ProbeFactory factory) {
  Factories()[std::string(routine)] = std::move(factory);
}

void ProbeStarts::Unregister(std::string_view routine) {
  // An unknown name leaves the registry as it was. Once the entry is erased, a pointer that Find
  // gave out for it is no longer valid.
  auto it = Factories().find(routine);
  if (it != Factories().end()) Factories().erase(it);
}

void ProbeStarts::Clear() {
  // Drops the factories only. The table keeps its rows, so a later Start still chooses rows but
  // starts nothing until factories are registered again.
  Factories().clear();
}

const ProbeFactory* ProbeStarts::Find(std::string_view routine) {
  auto it = Factories().find(routine);
  // An empty std::function counts as not registered, because calling it would throw
  // std::bad_function_call. The pointer leads into the map, whose nodes do not move when other
  // names are added, so it lasts until this name is unregistered or the registry is cleared.
  return it == Factories().end() || !it->second ? nullptr : &it->second;
}

// With androidBowProbe on, androidAuraProbe at 2 and the other switches of the Weapons rows off,
// the Weapons point picks the Bow row and then the Frostwalker row. Both use the ProbeWeapon
// factory, so the result is 2 when it is registered and 0 when it is not. The aura values 1, 2 and
// 3 pick one row each, so one start cannot run two of them.
int ProbeStarts::Start(MapGenerationController& controller, ProbeStartPoint point, MyPlayer* player,
                       const std::function<void(const ProbeStart&)>& beforeRow) {
  int started = 0;
  for (const ProbeStart& start : kStarts) {
    // The point is compared first, so switches are read only for rows of the requested point. They
    // are read as the loop reaches each row, so a change that beforeRow makes for an earlier row
    // still counts.
    if (start.point != point || !start.when(controller)) continue;
    // Runs ahead of the factory lookup, so it is called for a chosen row even when no factory is
    // found, and it could still register one in time. The test is needed because the default
    // argument is an empty function, which throws when called.
    if (beforeRow) beforeRow(start);
    const ProbeFactory* factory = Find(start.routine);
    if (!factory) continue;
    // Built anew for each row and destroyed at the end of the iteration, while the routine may go
    // on for many frames. A factory has to copy what it needs; if it is itself a coroutine, its
    // reference parameter does not keep these arguments alive.
    ProbeArgs args;
    args.controller = &controller;
    args.player = player;
    args.weapon = start.weapon;
    // Copied for every row without looking at the routine, so factories that have no use for it
    // can ignore it.
    args.physicalPylons = controller.androidPylonPhysicsProbe;
    controller.StartRoutine((*factory)(args));
    ++started;
  }
  return started;
}
