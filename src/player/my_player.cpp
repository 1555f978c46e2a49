/*
 * Spawn drives the setup: it settles the character, claims the instance, takes the inventory
 * through RunState and sizes the capsule, and only then works out the position from the capsule's
 * height. From then on the frame and physics callbacks pass the inventory to RunState and skip
 * that while the pointer is empty. OnCollisionStay and OnBlast send damage to PlayerHealth, while
 * OnDamage answers its A_TakeDamage announcement with the push and the invulnerability window.
 * DamageCooldownOver closes that window, called by the health's event or by FixedUpdate. Two
 * smoothed direction vectors are updated on physics steps and read through the getters.
 */
#include "player/my_player.h"

#include <charconv>

#include "combat/combat_explosion.h"
#include "core/data/character_data.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/enemy_manager.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/routines/routines.h"
#include "engine/text/enum.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "player/player_renderer.h"
#include "player/player_xp.h"
#include "progression/run_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/color_filter_ui.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/character_menu.h"

using engine::Vector3;

// These are the two methods started by name through Invoke, so the strings here and in the Invoke
// and CancelInvoke calls must stay the same.
void MyPlayer::Declare(engine::TypeBuilder& t) {
  t.Method("TeleportEnd", &MyPlayer::TeleportEnd);
  t.Method("StopLevelupParticles", &MyPlayer::StopLevelupParticles);
}

// ---- Lifecycle ------------------------------------------------------------------------------

void MyPlayer::TryInit() {
  // Awake and Spawn both call this, so the flag lets only the first call through. It is set before
  // the claim, so a rejected duplicate does not try again.
  if (inited) return;
  inited = true;
  if (!engine::ClaimInstance(Instance, this)) {
    engine::Destroy(gameObject());
    return;
  }
  enemyLayer = engine::LayerMask::NameToLayer("Enemy");
  LevelupScreen::A_LevelUpClose.Add(this, &MyPlayer::OnLevelUp);
  PlayerHealth::A_TakeDamage.Add(this, &MyPlayer::OnDamage);
  PlayerHealth::A_CooldownOver.Add(this, &MyPlayer::DamageCooldownOver);
  PlayerHealth::A_Died.Add(this, &MyPlayer::OnPlayerDied);
  CombatExplosion::A_PlayerInBlast.Add(this, &MyPlayer::OnBlast);
  subscribed_ = true;
}

void MyPlayer::OnDestroy() {
  // A duplicate that lost the claim never subscribed, so it has nothing to remove.
  if (!subscribed_) return;
  subscribed_ = false;
  LevelupScreen::A_LevelUpClose.Remove(this, &MyPlayer::OnLevelUp);
  PlayerHealth::A_TakeDamage.Remove(this, &MyPlayer::OnDamage);
  PlayerHealth::A_CooldownOver.Remove(this, &MyPlayer::DamageCooldownOver);
  PlayerHealth::A_Died.Remove(this, &MyPlayer::OnPlayerDied);
  CombatExplosion::A_PlayerInBlast.Remove(this, &MyPlayer::OnBlast);
}

void MyPlayer::FixedUpdate() {
  if (!inventory) return;
  RunState::InventoryPhysicsTick(*inventory);
  UpdateMovingDirections();
  // Closes the knockback window by game time. If A_CooldownOver closed it earlier, isInvincible is
  // already false and this does nothing.
  if (isInvincible && damageCooldownOverAtTime <= MyTime::time) DamageCooldownOver();
}

void MyPlayer::Update() {
  if (inventory) RunState::InventoryUpdate(*inventory);
}

void MyPlayer::LateUpdate() {
  if (inventory) RunState::InventoryLateUpdate(*inventory);
}

// ---- Spawn ----------------------------------------------------------------------------------

bool MyPlayer::IsContentCharacterId(std::string_view text) {
  // Splits at the first colon and needs text on both sides: "a:b" passes, ":b" and "a:" do not. In
  // "a:b:c" the id part is "b:c".
  const std::size_t colon = text.find(':');
  return colon != std::string_view::npos && colon > 0 && colon + 1 < text.size();
}

std::optional<ECharacter> MyPlayer::ParseSpawnCharacter(std::string_view text) {
  if (IsContentCharacterId(text)) {
    // The registry numbers content by its ids; only a registered character can play.
    DataManager* data = DataManager::Instance;
    // Without the data manager or the id maker no content id can be resolved, so the text counts
    // as unknown.
    if (!data || !DataManager::makeContentId) return std::nullopt;
    const std::size_t colon = text.find(':');
    ECharacter id;
    try {
      id = static_cast<ECharacter>(
          DataManager::makeContentId("character", text.substr(0, colon), text.substr(colon + 1)));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    std::shared_ptr<CharacterData> character;
    // The character found must carry exactly the requested text as its internal name, so a number
    // that leads to some other character is refused.
    if (!data->TryGetCharacterData(id, character) || character->GetInternalName() != text)
      return std::nullopt;
    return id;
  }
  // An exact member name wins; otherwise the whole text must be a decimal number. "7x" stops
  // before the end and an oversized number sets an error, so both stay unparsed. IsDefined then
  // drops numbers that no declared character has.
  std::optional<ECharacter> parsed = engine::ParseEnumExact<ECharacter>(text);
  if (!parsed && !text.empty()) {
    int32_t number = 0;
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, number);
    if (r.ec == std::errc() && r.ptr == end) parsed = static_cast<ECharacter>(number);
  }
  if (!parsed || !engine::IsDefined(*parsed)) return std::nullopt;
  return parsed;
}

// A failed read at any step ends the lookup, so the later switches are not tried and the menu's
// choice stands.
std::optional<ECharacter> MyPlayer::ReadLaunchCharacter() {
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  auto unreadable = [](const std::string& message) {
    engine::Log::Warning("MyPlayer.Spawn: launch extras unreadable, keeping the selected character: {0}",
                         message);
    return std::optional<ECharacter>();
  };
  if (engine::Status intent = bridge.GetIntent(); !intent) return unreadable(intent.message());
  engine::Result<bool> calcium = bridge.GetBooleanExtra(calciumProbeSwitch, false);
  if (!calcium) return unreadable(calcium.message());
  if (*calcium) return ECharacter::Zoraziv;
  engine::Result<bool> zapbar = bridge.GetBooleanExtra(zapbarProbeSwitch, false);
  if (!zapbar) return unreadable(zapbar.message());
  if (*zapbar) return ECharacter::DodaVeVove;
  // Two layers are checked: the Result tells whether the read worked, the optional inside whether
  // the extra was given. A missing extra is normal and returns empty without a warning.
  engine::Result<std::optional<std::string>> name = bridge.GetStringExtra(spawnCharacterExtra);
  if (!name) return unreadable(name.message());
  if (!name->has_value()) return std::nullopt;
  std::optional<ECharacter> parsed = ParseSpawnCharacter(**name);
  // Content characters are only known once the packages have loaded, so they are judged here.
  if (!parsed && IsContentCharacterId(**name))
    engine::Log::Warning("Unknown {0} \"{1}\": the selected character plays", spawnCharacterExtra, **name);
  return parsed;
}

// A forced character is written into the menu's selection, so it stays selected even if a later
// spawn reads no switch.
void MyPlayer::Spawn(Vector3 position, Vector3 direction, bool useHeightOffset) {
  (void)useHeightOffset;  // every caller passes false; the raise below always applies
  // Every stage's spawn reads the switches again, so the whole run keeps the forced character.
  if (std::optional<ECharacter> forced = ReadLaunchCharacter()) CharacterMenu::selectedCharacter = *forced;
  // Raised before StartPlayer, so listeners run before this spawn has taken its inventory or set
  // the size.
  A_PrePlayerSpawn.Raise();
  TryInit();
  // TeleportEnd leaves the object inactive, so it has to be switched on before it can play again.
  gameObject().SetActive(true);
  StartPlayer(CharacterMenu::selectedCharacter, direction);
  if (PlayerInput* input = Input()) input->SetSpawnDirection(direction, 0);

  // Must follow StartPlayer, where RefreshSize sets the capsule's height; read earlier, it would
  // be the old one. With height 3 and a spawn point at y = 10 the centre goes to 11.5, and
  // GetFeetPosition gives 10 again.
  if (engine::CapsuleCollider* capsule = GetComponent<engine::CapsuleCollider>()) height = capsule->height();
  Vector3 placed = position + Vector3::up * (height / 2);
  transform().SetPosition(placed);
  // The body gets the same position as the transform, so that physics does not carry on from the
  // old place.
  if (engine::Rigidbody* body = GetComponent<engine::Rigidbody>()) body->SetPosition(placed);

  // The layer rule belongs to the physics engine, not to this object, so an ignore left over from
  // an earlier knockback is lifted here.
  SetPlayerEnemyCollision(true);
  if (engine::GameObject* fog = fogOfWar.get()) {
    // Once detached, the fog no longer moves with the player or disappears when the player's
    // object is deactivated.
    fog->transform().SetParent(nullptr);
    fog->SetActive(true);
  }
}

// If the character data or the inventory is missing, this logs and returns early: hasStarted is
// not set and A_PlayerInventoryInitialized is not raised.
void MyPlayer::StartPlayer(ECharacter newCharacter, Vector3 direction) {
  character = newCharacter;
  DataManager* data = DataManager::Instance;
  std::shared_ptr<CharacterData> characterData;
  if (!data || !data->TryGetCharacterData(character, characterData)) {
    engine::Log::Error("MyPlayer: no data for character {0}", character);
    return;
  }
  inventory = RunState::TakePlayerInventory(characterData);
  if (!inventory) {
    engine::Log::Error("MyPlayer: no run inventory for character {0}", character);
    return;
  }
  bool zap = RunState::InventoryHasPassive(*inventory, EPassive::Zap);
  // Passing true includes inactive children, so a bar hidden by an earlier start can be shown
  // again.
  for (ZapBar* bar : GetComponentsInChildren<ZapBar>(true)) bar->gameObject().SetActive(zap);
  // Needs the inventory taken above, because the character level is part of the sum.
  CalculateBaseDamage();
  if (PlayerRenderer* model = playerRenderer.get())
    model->SetCharacter(characterData, inventory.get(), direction);
  gameObject().SetActive(true);
  spawnDir = direction;
  RefreshSize(*characterData, direction, 1);
  if (UiManager* hud = UiManager::Instance.get())
    if (ColorFilterUI* filter = hud->colorFilterUi.get()) filter->ResetFilter();
  hasStarted = true;
  // Raised last, so listeners find the size, base damage and hasStarted already in place.
  A_PlayerInventoryInitialized.Raise(inventory.get());
}

void MyPlayer::RefreshSize(const CharacterData& characterData, Vector3 direction, float size) {
  // Uses the run's carried inventory when there is one; otherwise the current pointer is kept.
  if (std::shared_ptr<PlayerInventory> carried = RunState::CarriedPlayerInventory()) inventory = carried;
  width = characterData.colliderWidth * size;
  float capsuleHeight = characterData.colliderHeight * size;
  if (engine::CapsuleCollider* capsule = GetComponent<engine::CapsuleCollider>()) {
    capsule->SetHeight(capsuleHeight);
    capsule->SetRadius(width);  // the full width: the character data gives it as the radius
  }
  Vector3 position = transform().position();
  if (engine::Transform* f = feet.get()) f->SetPosition(position - Vector3::up * (capsuleHeight / 2));
  if (engine::Transform* h = head.get()) h->SetPosition(position + Vector3::up * (capsuleHeight / 2));
  if (PlayerRenderer* model = playerRenderer.get()) {
    // The model stands at the feet marker, or at the computed bottom of the capsule when no marker
    // is set.
    model->transform().SetPosition(feet ? feet->position() : position - Vector3::up * (capsuleHeight / 2));
    model->transform().SetLocalScale({size, size, size});
  }
  if (PlayerMovement* movement = Movement()) {
    // The speed is read after the reset, so that it belongs to the character just applied.
    movement->ResetState(character, direction);
    baseMovementSpeed = movement->movementValues.maxRunSpeed;
  }
}

// ---- Queries and teleports ------------------------------------------------------------------

PlayerMovement* MyPlayer::Movement() {
  if (playerMovement.IsNull()) playerMovement = GetComponent<PlayerMovement>();
  return playerMovement.get();
}

PlayerInput* MyPlayer::Input() {
  if (playerInput.IsNull()) playerInput = GetComponent<PlayerInput>();
  return playerInput.get();
}

void MyPlayer::CalculateBaseDamage() {
  // At level 5 this gives 8 + 5 = 13; without an inventory it stays 8.
  baseDamage =
      defaultBaseDamage + static_cast<float>(inventory ? RunState::InventoryCharacterLevel(*inventory) : 0);
}

bool MyPlayer::IsDead() const {
  // Without an inventory or health the player counts as not dead.
  PlayerHealth* health = inventory ? RunState::InventoryHealth(*inventory) : nullptr;
  return health && health->IsDead();
}

Vector3 MyPlayer::GetFeetPosition() const {
  return transform().position() - Vector3::up * (height / 2);
}

void MyPlayer::PauseInventory(bool pause) {
  if (inventory) RunState::SetInventoryPause(*inventory, pause);
}

void MyPlayer::TeleportPlayerNextStage() {
  if (engine::GameObject* effect = teleportEffect.get()) effect->SetActive(true);
  isTeleporting = true;
  Invoke("TeleportEnd", 1.0f);
}

void MyPlayer::TeleportEnd() {
  if (inventory) RunState::InventoryRemoveStatusEffects(*inventory);
  // The effect is detached first; as a child it would vanish with the player on the next line.
  if (engine::GameObject* effect = teleportEffect.get()) effect->transform().SetParent(nullptr);
  gameObject().SetActive(false);
}

// The model's facing and the camera's direction are separate, so the player can arrive looking one
// way while the camera looks another.
void MyPlayer::TeleportPlayerImmediate(Vector3 position, Vector3 dir, Vector3 cameraDir, float cameraPitch) {
  if (PlayerMovement* movement = Movement()) movement->TeleportPlayer(position);
  if (PlayerRenderer* model = playerRenderer.get()) model->ForceRotation(dir);
  if (PlayerInput* input = Input()) input->SetSpawnDirection(cameraDir, cameraPitch);
}

void MyPlayer::UpdateMovingDirections() {
  PlayerMovement* movement = Movement();
  Vector3 v = movement ? movement->GetVelocity() : Vector3::zero;
  float s = v.magnitude();
  // Below speed 4 both averages shrink towards zero by 2% and 6% of their length per physics step,
  // so the direction fades instead of dropping at once.
  if (s < 4) {
    averageMovingDirection += (Vector3::zero - averageMovingDirection) * 0.02f;
    averageMovingDirectionShooting += (Vector3::zero - averageMovingDirectionShooting) * 0.06f;
    return;
  }
  // Divides by the full speed, vertical part included, so steep movement counts less: velocity (3,
  // 4, 0) has speed 5 and gives (0.6, 0, 0). A straight fall adds nothing.
  Vector3 d = s > 1e-5f ? Vector3(v.x / s, 0, v.z / s) : Vector3::zero;
  // On a flat, straight run from rest this average grows by 0.04 per step and reaches its cap of 4
  // after about 100 steps; the shooting one reaches 3 after about 22.
  averageMovingDirection += d * 0.04f;
  averageMovingDirectionShooting += d * 0.14f;
  if (averageMovingDirection.magnitude() > maxVectorSize)
    averageMovingDirection = Vector3::Normalize(averageMovingDirection) * maxVectorSize;
  if (averageMovingDirectionShooting.magnitude() > maxVectorSizeShooting)
    averageMovingDirectionShooting =
        Vector3::Normalize(averageMovingDirectionShooting) * maxVectorSizeShooting;
}

float MyPlayer::GetSpawnDirectionBias() const {
  float m = averageMovingDirection.magnitude();
  if (m <= 1) return 0;
  // Maps lengths from 1 up to maxVectorSize onto 0 to 1, then caps the result at 0.4. With the
  // default 4, a length of 1.9 gives 0.3, and anything from 2.2 up gives 0.4.
  float t = (m - 1) / (maxVectorSize - 1);
  if (t < 0) return 0;
  return engine::Mathf::Min(t, 0.4f);
}

// ---- Contacts -------------------------------------------------------------------------------

void MyPlayer::OnCollisionStay(const engine::Collision& collision) {
  // Raised before any filter, so it also fires for ground and walls, and while invincible or
  // paused.
  A_Collided.Raise();
  engine::GameObject* other = collision.gameObject();
  if (isInvincible || MyTime::paused || !other || other->layer() != enemyLayer) return;
  float now = MyTime::time;
  // The iterator found here is valid only until the vector changes, so it is used before
  // emplace_back and erase_if.
  auto entry = enemyCooldowns.end();
  for (auto it = enemyCooldowns.begin(); it != enemyCooldowns.end(); ++it)
    if (it->first.get() == other) entry = it;
  // A hit at 10.0 blocks this enemy until 10.3; at exactly 10.3 it can hurt again. Other enemies
  // have their own entries.
  if (entry != enemyCooldowns.end() && entry->second > now) return;

  EnemyManager* manager = EnemyManager::Instance.get();
  Enemy* enemy = nullptr;
  if (!manager || !manager->GetEnemy(collision.collider, enemy) || !enemy) return;

  // The cooldown starts once the enemy is identified, even if the contact has no points and so
  // deals no damage.
  if (entry != enemyCooldowns.end()) {
    entry->second = now + enemyAttackCooldown;
  } else {
    enemyCooldowns.emplace_back(other, now + enemyAttackCooldown);
  }
  PlayerHealth* health = inventory ? RunState::InventoryHealth(*inventory) : nullptr;
  // The direction runs from the touching point to the player's centre, away from the enemy. Its
  // length is not normalised here.
  if (health && collision.contactCount() > 0)
    health->DamagePlayer(*enemy, transform().position() - collision.GetContact(0).point, DcFlags::None);
  // Expired entries go only when some enemy contact is processed.
  std::erase_if(enemyCooldowns, [now](const auto& e) { return e.second <= now; });
  A_CollidedEnemy.Raise();
}

void MyPlayer::SetPlayerEnemyCollision(bool collide) {
  int player = engine::LayerMask::NameToLayer("Player");
  int enemy = engine::LayerMask::NameToLayer("Enemy");
  // The engine call takes "ignore", hence the negation. It covers the whole Player and Enemy
  // layers, not just one enemy.
  if (player >= 0 && enemy >= 0) engine::Physics::IgnoreLayerCollision(player, enemy, !collide);
}

void MyPlayer::OnDamage(PlayerHealth* health, const DamageContainer& dc, bool shieldHit) {
  (void)health;
  (void)shieldHit;
  // A hit without knockback opens no window, so enemy bodies keep colliding and their own
  // cooldowns still apply.
  if (dc.knockback <= 0) return;
  if (PlayerMovement* movement = Movement()) movement->PushPlayer(dc.direction * dc.knockback);
  SetPlayerEnemyCollision(false);
  isInvincible = true;
  // Another knockback hit restarts the window: hits at 5.0 and 5.1 end it at 5.25, not 5.15.
  damageCooldownOverAtTime = MyTime::time + 0.15f;
}

void MyPlayer::OnBlast(const CombatExplosion& blast) {
  Vector3 dir = blast.DirectionTo(transform().position());
  // Damage and push are decided separately, so a blast with no damage, or one met without an
  // inventory, can still push the player.
  if (blast.playerDamage > 0 && inventory) {
    if (PlayerHealth* health = RunState::InventoryHealth(*inventory))
      health->DamagePlayerExternal(blast.playerDamage, 0, dir, false, PlayerHealth::externalDamageSource,
                                   DcFlags::None, EDamageEffect::None, nullptr);
  }
  if (blast.playerKnockback > 0) {
    if (PlayerMovement* movement = Movement()) movement->PushPlayer(blast.PlayerPushForce(dir));
  }
}

// Can run more than once for the same window; it sets fixed values, so a repeat changes nothing.
void MyPlayer::DamageCooldownOver() {
  SetPlayerEnemyCollision(true);
  isInvincible = false;
}

void MyPlayer::OnLevelUp() {
  // Several queued level-up windows closed while the clock stands still celebrate once.
  if (lastCalledTime >= MyTime::time) return;
  lastCalledTime = MyTime::time;
  CalculateBaseDamage();
  if (engine::GameObject* particles = levelupParticles.get()) particles->SetActive(true);
  // Drops the stop still pending from an earlier level-up. Otherwise, after a second one 1.5 s
  // later, the old call would hide the particles after 0.5 s instead of 2 s.
  CancelInvoke("StopLevelupParticles");
  Invoke("StopLevelupParticles", 2.0f);
}

void MyPlayer::StopLevelupParticles() {
  if (engine::GameObject* particles = levelupParticles.get()) particles->SetActive(false);
}

void MyPlayer::OnPlayerDied() {
  SaveManager* saves = SaveManager::Instance;
  const MapData* map = RunState::CurrentMap();
  // Kills are recorded per map, so without save data or a current map nothing is stored.
  if (!saves || !saves->progression || !map) return;
  saves->progression->menuMeta.GetMapProgress(map->eMap).SetKills(RunStats::GetStat("kills"));
}
