/*
 * Lets a script scale each firing of a held weapon, then carries that firing out. The constructor
 * checks the configuration and loads the script; after that, Attack is the entry and Fire does the
 * work. Fire reports a script problem by throwing, and Attack turns the exception into one
 * warning, a set unavailable flag and a destroyed handle, so later firings return at once. Having
 * no player position or no target is not a failure: Fire just returns and the next firing tries
 * again.
 */
#include "mods/lua/vantrelo_lua_weapon_session.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "combat/combat_context.h"
#include "combat/enemy_targeting.h"
#include "combat/weapon_utility.h"
#include "core/data/external_data.h"
#include "enemies/enemy.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/text/enum.h"

VantreloLuaWeaponSession::VantreloLuaWeaponSession(std::shared_ptr<VantreloLuaWeaponData> weaponData)
    : data(std::move(weaponData)) {
  // The null test has to come first, because ValidConfiguration reads through the reference it is
  // given.
  if (!data || !ValidConfiguration(*data)) {
    unavailable = true;
    engine::Log::Warning("Lua weapon unavailable: Invalid Lua weapon configuration");
    return;
  }
  auto created = QuillrunLuaSession::Create(data->luaSource);
  if (!created) {
    unavailable = true;
    engine::Log::Warning("Lua weapon unavailable: {0}", created.error().message);
    return;
  }
  state = std::move(*created);
}

bool VantreloLuaWeaponSession::ValidConfiguration(const VantreloLuaWeaponData& d) {
  return IsValidLuaSource(d.luaSource) && std::isfinite(d.chainRange) && d.chainRange >= 0 &&
         d.chainRange <= 100 && std::isfinite(d.chainProcCoefficient) && d.chainProcCoefficient >= 0 &&
         d.chainProcCoefficient <= 1;
}

// The type must match exactly, so a class derived from the content weapon's gets no session
// either; the match is also what makes the unchecked static cast valid.
std::unique_ptr<WeaponSession> VantreloLuaWeaponSession::For(const std::shared_ptr<WeaponData>& weaponData) {
  if (!weaponData || !engine::IsExactly<VantreloLuaWeaponData>(*weaponData)) return nullptr;
  return std::make_unique<VantreloLuaWeaponSession>(
      std::static_pointer_cast<VantreloLuaWeaponData>(weaponData));
}

void VantreloLuaWeaponSession::Dispose() {
  state.Destroy();
  unavailable = true;
}

void VantreloLuaWeaponSession::Attack(WeaponBase& weapon) {
  if (unavailable || !state.valid() || !data) return;
  try {
    Fire(weapon);
  } catch (const std::exception& e) {
    unavailable = true;
    engine::Log::Warning("Lua weapon stopped: {0}", e.what());
    state.Destroy();
  }
}

void VantreloLuaWeaponSession::Fire(WeaponBase& weapon) {
  engine::Vector3 player;
  if (!CombatContext::PlayerPosition(player)) return;
  const float range = WeaponUtility::GetWeaponRange(weapon);
  Enemy* first = EnemyTargeting::GetEnemy(player, range, 0, data->useVision, nullptr);
  if (!first) return;

  LuaWeaponAttackArgs args;
  args.level = weapon.level;
  // An enemy kind's name fits the string's own buffer, so the call allocates nothing.
  args.enemy = first->enemyData ? engine::EnumName(first->enemyData->enemyName) : std::string_view("Unknown");
  args.boss = first->IsBoss();
  args.elite = first->IsElite();
  args.hp = first->hp;
  args.distance = engine::Vector3::Distance(player, first->transform().position());
  double m = 0;
  const LuaCall call = state.WeaponAttack(args, m);
  if (call.noHandler()) throw std::runtime_error("Missing attack callback");
  if (!call.ok()) throw std::runtime_error(call.error);
  // NaN compares false with both bounds, so isfinite has to catch it. 0 and 10 themselves are
  // accepted.
  if (!std::isfinite(m) || m < 0 || m > 10)
    throw std::runtime_error("Attack multiplier must be between 0 and 10");
  const float multiplier = static_cast<float>(m);

  if (data->effect == "fireball" || data->effect == "arrow") {
    WeaponUtility::WeaponAttack(weapon, multiplier);
    return;
  }
  const float damage = weapon.GetValue(EStat::DamageMultiplier) * multiplier;
  // Clamped as a 64-bit number and narrowed afterwards, so a huge bounce count becomes 16 instead
  // of wrapping.
  const int bounces =
      static_cast<int>(std::clamp<int64_t>(WeaponUtility::GetProjectileBounces(weapon), 0, kMaxBounces));
  // At least one strike goes out even at quantity 0; a quantity of 40 gives 16.
  const int strikes = std::clamp(WeaponUtility::GetAttackQuantity(weapon), 1, kMaxStrikes);
  const float bounceRange = data->chainRange * WeaponUtility::GetAttackSizeMultiplier(weapon);
  const std::optional<engine::Color> tint =
      data->hasLightningColor ? std::optional<engine::Color>(data->lightningColor) : std::nullopt;
  for (int i = 0; i < strikes; ++i) {
    // The player may have moved: a hit can kill, and the strikes after it aim from where the
    // player stands now.
    engine::Vector3 from = player;
    (void)CombatContext::PlayerPosition(from);
    // Strike 0 reuses the enemy the script was asked about; strike i asks for the target at index
    // i, so with 3 strikes the lookups use 1 and 2. An index without a target loses only that
    // strike, and the loop goes on.
    Enemy* target = i == 0 ? first : EnemyTargeting::GetEnemy(from, range, i, data->useVision, nullptr);
    if (!target) continue;
    DamageContainer& dc = WeaponUtility::GetDamageContainer(weapon, nullptr, target,
                                                            target->GetCenterPosition() - from, damage);
    dc.element = EElement::Lightning;
    WeaponUtility::LightningStrike(*target, bounces, dc, bounceRange, data->chainProcCoefficient, tint,
                                   data->lightningSound);
  }
}
