/*
 * Drives the minimap from the player view that MinimapServices supplies. MinimapCamera listens for
 * boss and enemy events to add or remove arrows and icons, and its Update then turns the view,
 * places those markers and raises the yaw that MinimapUi uses for its compass. The arrow
 * dictionaries hold handles to separate scene objects, so the camera destroys them itself. Arrows
 * set in a scene run their own Update but share the camera's radius and the same placement helper.
 */
#include "ui/hud/minimap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/time/my_time.h"
#include "enemies/enemy.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/save_manager.h"
#include "ui/hud/objective_ui.h"
#include "ui/menus/current_settings.h"
#include "world/map_events.h"

namespace {

// Slot in the high 32 bits, generation in the low ones: slot 3, generation 2 gives 12884901890. A
// new object in a reused slot therefore gets a different key from the old one.
uint64_t KeyOf(const engine::Object& o) {
  return (static_cast<uint64_t>(o.instanceSlot()) << 32) | o.instanceGeneration();
}

// Height is ignored, since the map looks straight down and only distance on the ground plane
// matters.
float Horizontal(engine::Vector3 a, engine::Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Turned and placed at the rim toward `target`, around a camera at `cameraPosition`.
void PlaceAtRim(engine::Transform& arrow, engine::Vector3 cameraPosition, engine::Vector3 target,
                float radius) {
  const float dx = target.x - cameraPosition.x, dz = target.z - cameraPosition.z;
  // atan2 measures from +x, while yaw 0 faces +z, hence the 90 minus. A target due +z gives atan2
  // 90 and yaw 0; one due +x gives 0 and yaw 90.
  const float yaw = 90.0f - std::atan2(dz, dx) * engine::Mathf::Rad2Deg;
  arrow.SetRotation(engine::Quaternion::Euler(90, yaw, 0));
  const float length = std::sqrt(dx * dx + dz * dz);
  engine::Vector3 at = cameraPosition;
  // A target directly above or below the camera has no horizontal direction; skipping the division
  // avoids NaN and leaves the arrow at the centre.
  if (length > 1e-5f)
    at = at + engine::Vector3(dx / length, 0, dz / length) * (MinimapCamera::kArrowShare * radius);
  at.y = cameraPosition.y - MinimapCamera::kArrowDrop;
  arrow.SetPosition(at);
}

// Missing save data or config counts as a map that does not turn.
bool MinimapTurns() {
  SaveManager* saves = SaveManager::Instance;
  return saves && saves->config && saves->config->cfGameSettings.minimap_rotation != 0;
}

}  // namespace

// The name lookup comes first, so later calls return the layer already claimed. Otherwise the
// highest unnamed layer from 31 down to 8 is taken, and a candidate that refuses the name is
// passed over. Layer 0 is the fallback when none can be claimed.
int MinimapLayer() {
  static constexpr const char* kName = "Minimap";
  const int existing = engine::LayerMask::NameToLayer(kName);
  if (existing >= 0) return existing;
  for (int candidate = 31; candidate >= 8; --candidate)
    if (engine::LayerMask::LayerToName(candidate).empty() &&
        engine::LayerMask::SetLayerName(candidate, kName))
      return candidate;
  return 0;
}

// ---- Camera::MinimapArrow ------------------------------------------------------------------------

void Camera::MinimapArrow::Set(engine::Transform* newTarget, engine::Color color) {
  target = newTarget;
  engine::MeshRenderer* renderer = arrowRenderer.get();
  if (!renderer) return;
  // The material is cloned once, on the first call; colouring the shared one would recolour
  // everything else that uses it. Later calls reuse the clone.
  if (!material)
    if (engine::Material* shared = renderer->sharedMaterial()) {
      material = engine::Material::Clone(*shared);
      renderer->SetSharedMaterial(material.get());
    }
  if (engine::Material* own = material.get()) own->SetColor("_Color", color);
}

// The handle does not free the clone, so it is destroyed explicitly along with the arrow.
void Camera::MinimapArrow::OnDestroy() {
  if (engine::Material* own = material.get()) engine::DestroyAsset(own);
  material.Reset();
}

// ---- MinimapCamera -------------------------------------------------------------------------------

float MinimapCamera::ViewRadius() const {
  const engine::Camera* camera = minimapCamera.get();
  return camera ? camera->orthographicSize : 0.0f;
}

void MinimapCamera::Start() {
  TryFindBossSpawner();
  StartRoutine(FindLater());
  // The event pointer is remembered so that OnDestroy removes the token from the same event, even
  // if the service has been pointed elsewhere by then.
  spawnedEvent_ = ObjectiveServices::bossSpawned;
  if (spawnedEvent_) spawnedToken_ = spawnedEvent_->Add(this, &MinimapCamera::OnBossSpawnerInteract);
  defeatedToken_ = SummonerController::A_BossDefeated.Add(this, &MinimapCamera::OnBossSpawnerCompleted);
  enemyToken_ = Enemy::A_TargetOfInterestSpawn.Add(this, &MinimapCamera::OnEnemySpawn);
  releasedToken_ = Enemy::A_EnemyReleasedFromPool.Add(this, &MinimapCamera::OnEnemyDied);
}

// Repeats the search 2 and 5 seconds after Start, in real time, for an altar that appears late.
// Once one is found, further tries do nothing.
engine::Routine MinimapCamera::FindLater() {
  co_await engine::RealSeconds(2);
  TryFindBossSpawner();
  co_await engine::RealSeconds(3);
  TryFindBossSpawner();
}

void MinimapCamera::OnDestroy() {
  if (spawnedEvent_) spawnedEvent_->RemoveToken(spawnedToken_);
  spawnedEvent_ = nullptr;
  SummonerController::A_BossDefeated.RemoveToken(defeatedToken_);
  Enemy::A_TargetOfInterestSpawn.RemoveToken(enemyToken_);
  Enemy::A_EnemyReleasedFromPool.RemoveToken(releasedToken_);
  // Arrows and icons live at the top of the scene; they go with their camera.
  for (auto& [key, arrow] : arrowDict)
    if (Camera::MinimapArrow* a = arrow.get()) engine::Destroy(&a->gameObject());
  for (auto& [key, tracked] : enemyIconDictionary)
    if (engine::GameObject* icon = tracked.icon.get()) engine::Destroy(icon);
  arrowDict.clear();
  enemyIconDictionary.clear();
  // Cleared only if it still refers to this camera, so a newer one that has already registered
  // itself is kept.
  if (Instance.get() == this) Instance.Reset();
}

void MinimapCamera::TryFindBossSpawner() {
  if (bossSpawner || !MinimapServices::findBossSpawner) return;
  if (engine::Transform* found = MinimapServices::findBossSpawner()) bossSpawner = found;
}

// Returns null both for an unknown target and for an entry whose arrow has been destroyed; in the
// second case AddArrow makes a new arrow and overwrites the entry.
Camera::MinimapArrow* MinimapCamera::ArrowOf(const engine::Transform* target) const {
  if (!target) return nullptr;
  auto it = arrowDict.find(KeyOf(*target));
  return it == arrowDict.end() ? nullptr : it->second.get();
}

// A null target is accepted and ignored, which lets event handlers pass bossSpawner.get()
// unchecked.
void MinimapCamera::AddArrow(engine::Transform* target, engine::Color color) {
  if (!target) return;
  // One arrow per target: a second call only recolours it.
  if (Camera::MinimapArrow* existing = ArrowOf(target)) {
    existing->Set(target, color);
    return;
  }
  engine::GameObject* prefab = arrowPrefab.get();
  if (!prefab) return;
  engine::GameObject* copy = engine::Instantiate(*prefab, nullptr, true);
  auto* arrow = copy->GetComponent<Camera::MinimapArrow>();
  // Without the component the copy could be neither tracked nor removed later, so it is destroyed
  // at once.
  if (!arrow) {
    engine::Destroy(copy);
    return;
  }
  // Target and colour are set while the copy is still inactive, so it does not appear in the
  // prefab's colour.
  arrow->Set(target, color);
  copy->SetActive(true);
  arrowDict[KeyOf(*target)] = arrow;
}

void MinimapCamera::RemoveArrow(engine::Transform* target) {
  if (!target) return;
  auto it = arrowDict.find(KeyOf(*target));
  if (it == arrowDict.end()) return;
  if (Camera::MinimapArrow* arrow = it->second.get()) engine::Destroy(&arrow->gameObject());
  arrowDict.erase(it);
}

void MinimapCamera::AddEnemyMinimapIcon(Enemy* enemy, engine::Material* iconMaterial, float sizeMultiplier) {
  engine::GameObject* prefab = enemyIconPrefab.get();
  if (!enemy || !prefab) return;
  // Any earlier icon is dropped first; overwriting the entry alone would leave the old object in
  // the scene with nothing tracking it.
  RemoveEnemyMinimapIcon(enemy);
  engine::GameObject* icon = engine::Instantiate(*prefab, nullptr, true);
  if (auto* renderer = icon->GetComponent<engine::MeshRenderer>(); renderer && iconMaterial)
    renderer->SetSharedMaterial(iconMaterial);
  icon->SetActive(true);
  // The multiplier applies to the prefab's own scale: 2 with a multiplier of 1.5 becomes 3. The
  // position is not set here; Update moves the icon onto its enemy.
  icon->transform().SetLocalScale(icon->transform().localScale() * sizeMultiplier);
  enemyIconDictionary[KeyOf(*enemy)] = {enemy, icon};
}

void MinimapCamera::RemoveEnemyMinimapIcon(Enemy* enemy) {
  if (!enemy) return;
  auto it = enemyIconDictionary.find(KeyOf(*enemy));
  if (it == enemyIconDictionary.end()) return;
  if (engine::GameObject* icon = it->second.icon.get()) engine::Destroy(icon);
  enemyIconDictionary.erase(it);
}

void MinimapCamera::OnEnemySpawn(Enemy* enemy) {
  if (enemy && enemy->IsBoss()) AddArrow(&enemy->transform(), bossColor);
}

// Arrows are keyed by the transform and icons by the enemy itself, so each removal needs its own
// argument. Both do nothing when there is no entry, so this can run for enemies that were never
// marked.
void MinimapCamera::OnEnemyDied(Enemy* enemy) {
  if (!enemy) return;
  RemoveArrow(&enemy->transform());
  RemoveEnemyMinimapIcon(enemy);
}

// bossSpotted is left as it is, so an altar already spotted does not get its arrow back from
// Update.
void MinimapCamera::OnBossSpawnerInteract() {
  RemoveArrow(bossSpawner.get());
}

// The portal arrow reuses the altar's transform as its target. If an arrow for it still exists,
// AddArrow just changes its colour.
void MinimapCamera::OnBossSpawnerCompleted(bool openedPortal) {
  if (openedPortal) AddArrow(bossSpawner.get(), portalColor);
}

void MinimapCamera::Update() {
  engine::Camera* camera = minimapCamera.get();
  // The corner shows this camera's picture; the HUD may wake after the camera did.
  if (MinimapUi* ui = MinimapUi::Instance.get(); ui && camera)
    if (engine::RawImage* view = ui->view.get(); view && view->texture.get() != camera->targetTexture.get())
      view->texture = camera->targetTexture.get();
  const auto player = MinimapServices::player ? MinimapServices::player() : std::nullopt;
  if (!player || !camera) return;
  // On death the camera leaves its parent once, keeping its world pose. The early return then
  // freezes the view, arrows and icons and stops the rotation event.
  if (player->dead) {
    if (!detached_) {
      transform().SetParent(nullptr, true);
      detached_ = true;
    }
    return;
  }
  if (engine::GameObject* icon = playerIcon.get())
    icon->transform().SetRotation(engine::Quaternion::Euler(90, player->lookYaw, 0));
  if (MinimapTurns()) {
    transform().SetRotation(engine::Quaternion::Euler(90, player->lookYaw, 0));
    A_RotationUpdated.Raise(player->movementYaw);
  } else {
    // With a fixed map the event is still raised, so the compass goes back to the static yaw after
    // the setting is switched off.
    transform().SetRotation(engine::Quaternion::Euler(staticRotation.x, staticRotation.y, staticRotation.z));
    A_RotationUpdated.Raise(staticRotation.y);
  }

  const float radius = ViewRadius();
  // The altar is marked the first time the player comes within the view radius; the flag makes
  // this happen only once.
  if (engine::Transform* altar = bossSpawner.get();
      altar && !bossSpotted && Horizontal(player->position, altar->position()) < radius) {
    AddArrow(altar, bossColor);
    bossSpotted = true;
  }

  const engine::Vector3 cameraPosition = transform().position();
  // Range is measured from the player, but placement is relative to the camera. With a radius of
  // 100, an arrow hides when its target is closer than 95, shows beyond 95, and sits 80 units from
  // the camera. At exactly 95 it keeps its current state. An arrow switched on here is positioned
  // on a later pass.
  for (auto& [key, handle] : arrowDict) {
    Camera::MinimapArrow* arrow = handle.get();
    engine::Transform* target = arrow ? arrow->target.get() : nullptr;
    if (!target) continue;
    engine::GameObject& object = arrow->gameObject();
    const float d = Horizontal(player->position, target->position());
    if (object.activeSelf()) {
      if (d < kRimShare * radius) {
        object.SetActive(false);
        break;  // the rest are placed next frame
      }
      PlaceAtRim(object.transform(), cameraPosition, target->position(), radius);
    } else if (d > kRimShare * radius) {
      object.SetActive(true);
    }
  }

  for (auto& [key, tracked] : enemyIconDictionary) {
    Enemy* enemy = tracked.enemy.get();
    engine::GameObject* icon = tracked.icon.get();
    if (!enemy || !icon) continue;
    const engine::Renderer* renderer = enemy->renderer.get();
    // The icon follows the renderer's transform when there is one, since the visible body can be
    // offset from the enemy's root.
    icon->transform().SetPosition(renderer ? renderer->transform().position()
                                           : enemy->transform().position());
  }
  lastRotation = transform().rotation();
}

// ---- MinimapArrow --------------------------------------------------------------------------------

bool MinimapArrow::IsVisible() const {
  const engine::MeshRenderer* renderer = meshRenderer.get();
  return renderer && renderer->enabled();
}

// Applies the same thresholds as MinimapCamera, but toggles the renderer and leaves the object
// active, so this script can turn the arrow back on. If the minimap, player, target or renderer is
// missing, the arrow stays as it was.
void MinimapArrow::Update() {
  MinimapCamera* minimap = MinimapCamera::Current();
  const auto player = MinimapServices::player ? MinimapServices::player() : std::nullopt;
  engine::Transform* aim = target.get();
  engine::MeshRenderer* renderer = meshRenderer.get();
  if (!minimap || !player || !aim || !renderer) return;
  const float radius = minimap->ViewRadius();
  const float d = Horizontal(aim->position(), player->position);
  if (!renderer->enabled()) {
    if (d > MinimapCamera::kRimShare * radius) renderer->SetEnabled(true);
  } else if (d < MinimapCamera::kRimShare * radius) {
    renderer->SetEnabled(false);
  } else {
    PlaceAtRim(transform(), minimap->transform().position(), aim->position(), radius);
  }
}

// ---- MinimapUi -----------------------------------------------------------------------------------

bool MinimapUi::IsJammed() {
  return MapEventsDesert::isActiveStorm || ChallengesTracker::HasChallengeModifier("blind");
}

void MinimapUi::Awake() {
  Instance = this;
  // The saved size is applied only once settings are loaded; later changes arrive through
  // OnSettingUpdated.
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config && SaveManager::loaded)
    UpdateScale(saves->config->cfGameSettings.minimap_size);
  if (engine::Image* image = jammer.get()) {
    // The authored colour must be saved before the image is overwritten below, as it is what a jam
    // fades towards. The clear variant differs only in alpha, so the static fades without shifting
    // hue.
    jammerColor = image->color;
    jammerColorClear = jammerColor;
    jammerColorClear.a = 0;
    image->color = jammerColorClear;  // the first jam fades the static in from nothing
  }
  rotationToken_ = MinimapCamera::A_RotationUpdated.Add(this, &MinimapUi::OnRotationUpdated);
  settingToken_ = CurrentSettings::A_SettingUpdated.Add(this, &MinimapUi::OnSettingUpdated);
}

void MinimapUi::OnDestroy() {
  if (Instance.get() == this) Instance.Reset();
  MinimapCamera::A_RotationUpdated.RemoveToken(rotationToken_);
  CurrentSettings::A_SettingUpdated.RemoveToken(settingToken_);
}

void MinimapUi::UpdateScale(float scale) {
  transform().SetLocalScale({scale, scale, scale});
}

void MinimapUi::OnSettingUpdated(const std::string& settingName, const std::any&, const std::any& newValue) {
  if (settingName != "minimap_size") return;
  // The value may arrive as a float or an int. The pointer form of any_cast returns null on a
  // mismatch, so other types are ignored without throwing.
  if (const float* f = std::any_cast<float>(&newValue))
    UpdateScale(*f);
  else if (const int* i = std::any_cast<int>(&newValue))
    UpdateScale(static_cast<float>(*i));
}

void MinimapUi::OnRotationUpdated(float y) {
  if (engine::RectTransform* ring = border.get())
    ring->transform().SetRotation(engine::Quaternion::Euler(0, 0, y));
  // The letters are reset after the ring turns, so they stay upright even when parented to it.
  for (auto& letter : directionLetters)
    if (engine::Transform* t = letter.get()) t->SetRotation(engine::Quaternion::identity);
}

void MinimapUi::Update() {
  engine::Image* image = jammer.get();
  if (!image) return;
  const float dt = MyTime::deltaTime;
  // Moves the current colour a fraction k of the way to the goal; the image's own colour is the
  // only fade state, so a jam that ends midway fades back from where it was.
  auto toward = [&](engine::Color to, float k) {
    engine::Color c = image->color;
    image->color = engine::Color(c.r + (to.r - c.r) * k, c.g + (to.g - c.g) * k, c.b + (to.b - c.b) * k,
                                 c.a + (to.a - c.a) * k);
  };
  if (IsJammed()) {
    image->SetEnabled(true);
    // At a delta of 0.02 s this covers 0.6% of the remaining gap per frame, against 2% when
    // clearing, so static builds up more slowly than it fades. The clamp keeps a long frame from
    // overshooting.
    toward(jammerColor, std::clamp(0.3f * dt, 0.0f, 1.0f));
  } else if (image->enabled()) {
    toward(jammerColorClear, std::clamp(dt, 0.0f, 1.0f));
    // Each step covers only part of the gap, so alpha approaches zero without quite reaching it;
    // the cutoff ends the fade and disables the image.
    if (image->color.a <= 0.02f) image->SetEnabled(false);
  }
}

// ---- Icons ---------------------------------------------------------------------------------------

void MinimapIcon::Start() {
  transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
  // Only this component is destroyed, not its object: a static icon needs flattening once, while
  // others are flattened again every frame in case a parent turns them.
  if (isStatic) engine::Destroy(this);
}

void MinimapIcon::Update() {
  transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
}

void MinimapPlayerIcon::Update() {
  const auto player = MinimapServices::player ? MinimapServices::player() : std::nullopt;
  // Without a player the marker keeps its last heading.
  if (player) transform().SetRotation(engine::Quaternion::Euler(90, player->movementYaw, 0));
}
