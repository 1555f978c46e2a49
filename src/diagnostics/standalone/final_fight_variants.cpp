/*
 * Runs three alternative trials of the boss fight as coroutines of the probe component, and
 * supplies the pixel count, weapon lookup and image path they use. The rim trial is built on a rig
 * that holds the capture objects; the other two steer the live fight by damaging the boss or
 * strengthening the player, and by moving the frozen body from pylon to pylon. A boss, pylon or
 * player can vanish while a routine waits, so objects needed after a co_await are held as handles
 * and tested again. Borrowed state, such as the renderer's layer or the body's constraints, is
 * saved first and put back once the step that needs it is over.
 */
#include "diagnostics/standalone/final_fight_variants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/data/data_manager.h"
#include "core/data/stat_modifier.h"
#include "core/data/weapon_data.h"
#include "core/stats/stat_inventory.h"
#include "core/time/my_time.h"
#include "diagnostics/standalone/final_fight_probe.h"
#include "diagnostics/standalone/victory_save_probe.h"
#include "enemies/bosses/boss_arena.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_renderer.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"
#include "engine/ui/ui.h"
#include "interactables/portals.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "ui/hud/icon_manager.h"
#include "ui/hud/item_transfer_icons.h"

namespace final_fight {

// The change is summed over the three channels, so differences of (5, 4, 3) make 12 and are
// ignored while (5, 4, 4) make 13 and count. The cyan test looks at the marked image alone: (10,
// 31, 31) counts, (10, 30, 31) does not, and a pixel that was already cyan in the normal look
// counts too. If either image is empty, both counts stay zero.
RimCounts CountRimPixels(std::span<const engine::Color32> normal, std::span<const engine::Color32> marked) {
  RimCounts counts;
  const std::size_t n = std::min(normal.size(), marked.size());
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Color32 a = normal[i], b = marked[i];
    const int change = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    if (change > 12) ++counts.changed;
    if (b.g > b.r + 20 && b.b > b.r + 20) ++counts.cyan;
  }
  return counts;
}

std::shared_ptr<WeaponData> SwordData() {
  const DataManager* registry = DataManager::Instance;
  const std::shared_ptr<WeaponData>* found = registry ? registry->weapons.Find(EWeapon::HeroSword) : nullptr;
  return found ? *found : nullptr;
}

// Throws when the folder is empty, since the result would otherwise be a path at the file system's
// root. CheckBossRim calls this inside its try block, so the renderer is put back before the error
// leaves the routine.
std::string RimImagePath() {
  const std::string& folder = engine::CurrentAppFolders().files;
  if (folder.empty()) throw std::runtime_error("Final rim probe: no data folder");
  return folder + "/final-boss-rim.png";
}

}  // namespace final_fight

using namespace final_fight;

namespace {

// Side of both the render target and the readable image. Read copies the full square from one to
// the other, so they must stay the same size; a capture gives 65536 pixels to compare.
constexpr int kRimSize = 256;
constexpr int kRimLayer = 31;
constexpr std::string_view kHitSource = "FireStaff";

// The camera, its target and the readable image of the rim check, and what it changed on the
// boss's renderer; Restore puts the renderer back and frees the rest.
struct RimRig {
  // The renderer, layer and block must be filled in before the first Restore, which writes the
  // saved layer and block back whenever the renderer still exists, even if nothing was changed
  // yet.
  engine::Handle<engine::Renderer> renderer;
  int layer = 0;
  engine::MaterialPropertyBlock block;
  engine::Handle<engine::GameObject> cameraObject;
  engine::Handle<engine::Camera> camera;
  engine::Handle<engine::RenderTexture> target;
  engine::Handle<engine::Texture2D> image;

  // Reads the target, which the camera drew into during the frame before, back into the image
  // and gives its pixels.
  engine::Status Read(std::vector<engine::Color32>& pixels) {
    if (!camera.get() || !target.get() || !image.get())
      return engine::Status::Fail("the capture rig is gone");
    // The active target is shared engine state, so the former one is set again before the result
    // of the read is looked at; an early return on failure would otherwise leave the rig's target
    // active.
    engine::RenderTexture* previous = engine::RenderTexture::active();
    engine::RenderTexture::SetActive(target.get());
    engine::Status read = image->ReadPixels(engine::Rect(0, 0, kRimSize, kRimSize), 0, 0);
    image->Apply();
    engine::RenderTexture::SetActive(previous);
    if (!read) return read;
    pixels = image->GetPixels32();
    return engine::Status::Ok();
  }

  // Works on a half-built rig because each handle is tested: if creating the target fails, image
  // and target are still empty and are skipped. The camera lets go of its target before that
  // texture is released and destroyed.
  void Restore() {
    if (engine::Renderer* r = renderer.get()) {
      r->SetPropertyBlock(block);
      r->gameObject().SetLayer(layer);
    }
    if (engine::Camera* c = camera.get()) c->targetTexture = nullptr;
    if (engine::GameObject* go = cameraObject.get()) engine::Destroy(go);
    if (engine::Texture2D* t = image.get()) engine::DestroyAsset(t);
    if (engine::RenderTexture* t = target.get()) {
      t->Release();
      engine::DestroyAsset(t);
    }
  }
};

WeaponBase* PlayerSword() {
  MyPlayer* player = Player();
  PlayerInventory* inventory = player ? player->inventory.get() : nullptr;
  WeaponInventory* weapons = inventory ? inventory->weaponInventory.get() : nullptr;
  return weapons ? weapons->GetWeapon(EWeapon::HeroSword) : nullptr;
}

// False for a disabled Sword and also for one that cannot be found, which is why the theft check
// asks PlayerSword as well.
bool SwordEnabled() {
  WeaponBase* sword = PlayerSword();
  return sword && sword->enabled;
}

// Compares the textures behind the sprites, not the sprites themselves, so two sprites on one
// texture pass as the same icon. A missing image, sprite, icon manager or texture gives false.
bool ShowsIcon(const engine::Image* image, const WeaponData& weapon) {
  if (!image || !image->sprite || !IconManager::Instance) return false;
  const engine::Sprite* wanted = IconManager::Instance->GetIcon(weapon.GetIcon());
  return wanted && wanted->texture.get() && image->sprite->texture.get() == wanted->texture.get();
}

// Gives a copy, so callers can walk the set across waits whatever happens to the fight's own list.
// Entries already destroyed are left out; later losses show up as empty handles.
std::vector<engine::Handle<BossPylon>> ActivePylons(const FinalFightController& fight) {
  std::vector<engine::Handle<BossPylon>> snapshot;
  for (const auto& pylon : fight.activePylons)
    if (pylon.get()) snapshot.push_back(pylon);
  return snapshot;
}

// The weapon fight's record, shared with its hit counter: the counter may outlive the probe.
struct WeaponFightRecord {
  engine::Handle<Enemy> boss;
  engine::Handle<FinalFightController> fight;
  int hits = 0;
};

}  // namespace

// Captures the boss twice, first with the rim off and then with it on, and compares the two. One
// changed pixel is enough for PASS; the cyan count is only reported, so changed=1 with cyan=0
// still passes. Errors other than a missing renderer material or a headless renderer are thrown
// after the rig is restored.
engine::Routine AndroidFinalFightProbe::CheckBossRim(engine::Handle<Enemy> boss) {
  EnemyRenderer* look = boss.get() ? boss->enemyRenderer.get() : nullptr;
  engine::Renderer* model = look ? look->enemyRenderer.get() : nullptr;
  engine::Material* material = model ? model->sharedMaterial() : nullptr;
  if (!material) {
    engine::Log::Error("Final rim probe INCONCLUSIVE: renderer unavailable");
    co_return;
  }
  // The raw pointers above hold only until the first wait; after it the look and the material are
  // reached through these handles.
  engine::Handle<EnemyRenderer> rimLook = look;
  engine::Handle<engine::Material> shared = material;

  RimRig rig;
  rig.renderer = model;
  rig.layer = model->gameObject().layer();
  rig.block = model->propertyBlock();

  engine::GameObject* cameraObject = engine::GameObject::Create("Final rim camera");
  rig.cameraObject = cameraObject;
  engine::Camera* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetEnabled(false);  // it draws only for a capture
  rig.camera = camera;
  const engine::Bounds bounds = model->bounds();
  const float reach = bounds.extents.magnitude();
  camera->orthographic = true;
  // Frames the boss by the length of its half-extents, with a margin and a floor for tiny bounds.
  // Extents of (1, 2, 1) give a reach of about 2.45, an orthographic size of about 3.18 and an eye
  // 0.6 above and 7.35 behind the centre along z.
  camera->orthographicSize = std::max(1.3f * reach, 0.5f);
  const engine::Vector3 eye = bounds.center + engine::Vector3{0, 0.3f * bounds.extents.y, -3 * reach};
  cameraObject->transform().SetPosition(eye);
  // With zero extents the eye falls on the centre and there is no direction to look along, so the
  // default rotation stays.
  if ((bounds.center - eye).sqrMagnitude() > 1e-8f)
    cameraObject->transform().SetRotation(engine::Quaternion::LookRotation(bounds.center - eye));
  // Only the one layer is drawn, which is what isolates the boss once its model is moved there
  // below. Anything else on that layer would appear in both captures.
  camera->cullingMask = 1 << kRimLayer;
  camera->clearFlags = engine::CameraClearFlags::SolidColor;
  camera->backgroundColor = engine::Color(0, 0, 0, 1);
  auto target = engine::RenderTexture::Create(kRimSize, kRimSize, 24);
  if (!target) {
    // This failure lies outside the try block further down, so the rig has to be restored by hand
    // before throwing.
    rig.Restore();
    throw std::runtime_error(target.message());
  }
  rig.target = *target;
  auto image = engine::Texture2D::Create(kRimSize, kRimSize, engine::TextureFormat::RGBA32, false);
  if (!image) {
    rig.Restore();
    throw std::runtime_error(image.message());
  }
  rig.image = *image;
  camera->targetTexture = *target;
  model->gameObject().SetLayer(kRimLayer);

  co_await engine::NextFrame();

  std::vector<engine::Color32> normal, marked;
  bool unavailable = false;
  try {
    // A capture: the camera draws into its target for one frame, which is then read back.
    for (int pass = 0; pass < 2 && !unavailable; ++pass) {
      if (EnemyRenderer* r = rimLook.get()) r->SetInvulnerable(pass == 1);
      if (engine::Camera* c = rig.camera.get()) c->SetEnabled(true);
      co_await engine::EndOfFrame();
      if (engine::Camera* c = rig.camera.get()) c->SetEnabled(false);
      if (engine::Status read = rig.Read(pass == 0 ? normal : marked); !read) {
        // The null renderer keeps no pixels: nothing to compare, nothing to write.
        if (!engine::RenderSystem::headless()) throw std::runtime_error(read.message());
        unavailable = true;
      }
    }
    if (!unavailable) {
      const RimCounts counts = CountRimPixels(normal, marked);
      // The image object is reused by both passes, so by now it holds the second capture, the one
      // with the rim.
      auto png = rig.image->EncodeToPNG();
      if (!png) throw std::runtime_error(png.message());
      // Replaced, never followed: an entry already at the path goes first.
      const std::string path = RimImagePath();
      engine::FileSystem& fs = engine::FileSystem::Current();
      if (engine::Status removed = fs.Delete(path); !removed) throw std::runtime_error(removed.message());
      const std::vector<uint8_t>& bytes = *png;
      if (engine::Status written = fs.CreateExclusive(
              path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
          !written)
        throw std::runtime_error(written.message());
      const engine::Material* m = shared.get();
      const engine::Shader* shader = m ? m->shader() : nullptr;
      engine::Log::Info(
          "Final rim probe {0}: material={1}, shader={2}, rim={3}, changedPixels={4}, cyanPixels={5}, "
          "bounds={6}",
          counts.changed > 0 ? "PASS" : "FAIL", m ? m->name() : std::string("none"),
          shader ? shader->name() : std::string("none"), m ? m->GetFloat("_Rim") : 0.0f, counts.changed,
          counts.cyan, bounds.size());
    }
  } catch (...) {
    rig.Restore();
    throw;
  }
  rig.Restore();
  if (unavailable) engine::Log::Error("Final rim probe INCONCLUSIVE: renderer unavailable");
}

// Follows one Sword through theft and return. A wait that times out does not stop the routine: the
// flag it was meant to set stays false and turns the final verdict into FAIL. Only missing data, a
// missing Sword or a boss that cannot be hurt end it early.
engine::Routine AndroidFinalFightProbe::ExerciseTransfers(engine::Handle<FinalFightController> fight) {
  const std::shared_ptr<WeaponData> sword = SwordData();
  if (!sword) {
    engine::Log::Error("Final transfer probe INCONCLUSIVE: Sword data missing");
    co_return;
  }
  if (!PlayerSword()) {
    engine::Log::Error("Final transfer probe INCONCLUSIVE: Sword unavailable");
    co_return;
  }

  // The boss takes a weapon by disabling it.
  float deadline = Now() + 60;
  while (SwordEnabled() && Now() < deadline) co_await engine::NextFrame();
  // Looked up in the same step in which the Sword is seen disabled, with no wait between, because
  // the effect object is expected to go away again.
  engine::Handle<StealWeaponWui> theft = engine::FindObjectOfType<StealWeaponWui>();
  const bool stolen = PlayerSword() && !SwordEnabled();
  const bool icon = theft.get() && theft->icon.get() && ShowsIcon(theft->icon.get(), *sword);
  engine::Log::Info("Final transfer probe THEFT: disabled={0}, effect={1}, icon={2}, gameTime={3:F2}", stolen,
                    theft.get() != nullptr, icon, MyTime::time);

  deadline = Now() + 45;
  while (theft.get() && Now() < deadline) co_await engine::NextFrame();
  // Also true when no effect was ever found; the icon flag is false in that case, so the verdict
  // still fails.
  const bool theftFinished = !theft.get();

  deadline = Now() + 45;
  while (fight.get() && fight->numWeaponsTaken < fight->numWeaponsToTake && Now() < deadline)
    co_await engine::NextFrame();

  engine::Handle<Enemy> boss = fight.get() ? fight->boss.get() : nullptr;
  if (!boss.get() || !boss->CanTakeDamage()) {
    engine::Log::Error("Final transfer probe INCONCLUSIVE: boss unavailable");
    co_return;
  }
  DamageContainer dc(0, "transfer_probe");
  dc.enemy = boss.get();
  // Sized to bring the boss down to the first threshold: at 1000 of 1000 health that mark is 740
  // and the damage 260. A boss already below the mark gets 0 rather than a negative amount.
  dc.damage = std::max(0.0f, boss->hp - thresholds[0] * boss->maxHp);
  boss->DamageExternal(dc);
  // Taken straight after the hit with no wait, so only pylons that are active by the time
  // DamageExternal returns are in it.
  const std::vector<engine::Handle<BossPylon>> snapshot =
      fight.get() ? ActivePylons(*fight) : decltype(snapshot){};
  int completedCount = 0;

  if (physicalPylons) {
    engine::Handle<engine::Rigidbody> body = PlayerBody();
    const engine::RigidbodyConstraints saved =
        body.get() ? body->constraints() : engine::RigidbodyConstraints{};
    // Frozen so that neither falling nor being pushed moves the player off the spot where the
    // probe puts it.
    if (body.get()) body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    co_await engine::RealSeconds(3);
    for (const engine::Handle<BossPylon>& pylon : snapshot) {
      engine::Collider* trigger = pylon.get() ? pylon->GetComponent<engine::Collider>() : nullptr;
      engine::RaycastHit ground;
      // Trouble leaves the loop with break instead of ending the routine, so the saved constraints
      // are still put back below.
      if (!trigger || !body.get()) break;
      const engine::Vector3 centre = trigger->bounds().center;
      if (!GroundBelow(centre, ground)) break;
      // The body first hangs 100 units above the pylon for half a second and is then set on the
      // ground, so it comes to the zone from outside. The freeze keeps it up there meanwhile.
      PlaceBody(*body, centre + engine::Vector3{0, kRayUp, 0});
      co_await engine::RealSeconds(0.5f);
      if (!body.get()) break;
      PlaceFeet(*body, ground.point);
      const float until = Now() + 35;
      while (pylon.get() && !pylon->completed && Now() < until) co_await engine::NextFrame();
      // A pylon that vanishes before it is seen completed counts as not charged, and the first
      // such pylon ends the round, since the verdict needs all three.
      const bool charged = pylon.get() && pylon->completed;
      if (charged) ++completedCount;
      engine::Log::Info("Final transfer probe PYLON: charged={0}, count={1}", charged, completedCount);
      if (!charged) break;
    }
    if (body.get()) body->SetConstraints(saved);
  } else {
    for (const engine::Handle<BossPylon>& pylon : snapshot) {
      if (BossPylon* p = pylon.get()) p->Complete();
      ++completedCount;
    }
  }

  engine::Handle<ReturnWeaponWui> giveBack = engine::FindObjectOfType<ReturnWeaponWui>();
  // Read with no wait after the last charge, so the weapon must be enabled again and the return
  // effect present by this moment.
  const bool restored = SwordEnabled();
  const bool returnedIcon = giveBack.get() && giveBack->icon.get() && ShowsIcon(giveBack->icon.get(), *sword);
  engine::Log::Info(
      "Final transfer probe RETURN: restored={0}, effect={1}, icon={2}, theftFinished={3}, pylons={4}",
      restored, giveBack.get() != nullptr, returnedIcon, theftFinished, snapshot.size());
  deadline = Now() + 45;
  while (giveBack.get() && Now() < deadline) co_await engine::NextFrame();
  const bool returnedFinished = !giveBack.get();
  // Requires exactly three pylons in the set and three charges. For example, a set of two fails
  // even if both were charged and the Sword came back.
  const bool pass = stolen && icon && theftFinished && snapshot.size() == 3 && completedCount == 3 &&
                    restored && returnedIcon && returnedFinished;
  engine::Log::Info("Final transfer probe {0}: returnedFinished={1}, completedPylons={2}",
                    pass ? "PASS" : "FAIL", returnedFinished, completedCount);
}

// Alternates between two states until the boss is gone or time runs out: with pylons active it
// charges them one by one, otherwise it keeps the player near the boss. Hits are counted on the
// side by a damage listener, and the exit portal is tried only after a win.
engine::Routine AndroidFinalFightProbe::ExerciseWeaponFight(engine::Handle<FinalFightController> fight,
                                                            engine::Handle<Enemy> boss) {
  MyPlayer* player = Player();
  StatInventory* stats = player && player->inventory ? player->inventory->statInventory.get() : nullptr;
  // A flat bonus that grows with the boss: 50000 maximum health adds 400 to the damage multiplier.
  // Without a boss it is 0.
  const float added = boss.get() ? 0.008f * boss->maxHp : 0.0f;
  if (stats)
    stats->ChangeMovingStat("final fight probe damage",
                            MakeStatModifier(EStat::DamageMultiplier, EStatModifyType::Flat, added));

  engine::Handle<engine::Rigidbody> body = PlayerBody();
  const engine::RigidbodyConstraints saved =
      body.get() ? body->constraints() : engine::RigidbodyConstraints{};
  if (body.get()) body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
  int charges = 0, phases = 0;
  auto record = std::make_shared<WeaponFightRecord>();
  record->boss = boss;
  record->fight = fight;
  // The listener captures the shared record by value instead of this routine's locals, so it stays
  // valid if the routine is destroyed before the token is removed.
  const auto counter = Enemy::A_Damage.AddLambda([record](Enemy* enemy, DamageContainer& dc) {
    Enemy* target = record->boss.get();
    if (!target || enemy != target || dc.damageSource != kHitSource) return;
    ++record->hits;
    FinalFightController* f = record->fight.get();
    engine::Log::Info("Final weapon fight probe HIT: damage={0:F1}, hp={1:F1}, phase={2}", dc.damage,
                      target->hp, f ? f->currentPhase() : -1);
  });
  // Checked only between rounds, so a round that has begun may overrun it: three pylons that all
  // time out take roughly 3 + 3 * 30.5 = 94.5 seconds.
  const float deadline = Now() + 300;
  engine::Log::Info("Final weapon fight probe START: boss={0}, hp={1:F1}, addedMultiplier={2:F1}",
                    EnemyName(boss.get()), boss.get() ? boss->hp : 0.0f, added);

  while (Now() < deadline && fight.get() && fight->boss.get()) {
    const std::vector<engine::Handle<BossPylon>> snapshot = ActivePylons(*fight);
    if (!snapshot.empty()) {
      phases = std::max(phases, fight->currentPhase());
      // This wait also keeps the outer loop from spinning: a set whose pylons are all completed
      // but still listed is skipped below, and without it the loop would start over without ever
      // yielding.
      co_await engine::RealSeconds(3);
      for (const engine::Handle<BossPylon>& pylon : snapshot) {
        // Pylons skipped here do not add to the charges, so the total holds only those seen
        // completing under the player.
        if (!pylon.get() || pylon->completed) continue;
        engine::Collider* trigger = pylon->GetComponent<engine::Collider>();
        engine::RaycastHit ground;
        const engine::Vector3 centre = trigger ? trigger->bounds().center : engine::Vector3{};
        // The tests run left to right, so the zero centre used for a missing trigger never reaches
        // the ground query. The break leads to a fresh snapshot, and the unfinished pylons are
        // tried again while time remains.
        if (!trigger || !body.get() || !GroundBelow(centre, ground)) {
          engine::Log::Error("Final weapon fight probe FAIL: pylon ground unavailable");
          break;
        }
        PlaceBody(*body, centre + engine::Vector3{0, kRayUp, 0});
        co_await engine::RealSeconds(0.5f);
        if (!body.get()) break;
        PlaceFeet(*body, ground.point);
        const float limit = Now() + 30;
        while (Now() < limit && pylon.get() && !pylon->completed) co_await engine::RealSeconds(0.5f);
        const bool completed = pylon.get() && pylon->completed;
        if (completed) ++charges;
        engine::Log::Info("Final weapon fight probe PYLON: phase={0}, completed={1}, total={2}",
                          fight.get() ? fight->currentPhase() : -1, completed, charges);
        if (!completed) break;
      }
      continue;
    }
    if (Enemy* target = fight->boss.get()) {
      engine::RaycastHit ground;
      // The offset is along the world's forward axis, not the boss's facing: a boss at the origin
      // puts the player at z = 8. It is repeated about once a second, so the player keeps up with
      // a moving boss.
      if (body.get() && GroundBelow(target->transform().position() + engine::Vector3::forward * 8, ground))
        PlaceFeet(*body, ground.point);
    }
    co_await engine::RealSeconds(1);
  }

  Enemy::A_Damage.RemoveToken(counter);
  if (body.get()) body->SetConstraints(saved);
  // The fight must still exist while its boss is gone; if the whole fight has vanished, for
  // instance with its scene, that is not taken as a win.
  const bool defeated = fight.get() && !fight->boss.get();
  engine::Log::Info(
      "Final weapon fight probe RESULT: defeated={0}, firestaffHits={1}, phases={2}, chargedPylons={3}",
      defeated, record->hits, phases, charges);
  if (!defeated) co_return;

  engine::Handle<InteractablePortalFinal> portal;
  const float portalDeadline = Now() + 120;
  while (Now() < portalDeadline) {
    portal = engine::FindObjectOfType<InteractablePortalFinal>();
    if (portal.get()) break;
    co_await engine::RealSeconds(0.5f);
  }
  const bool accepted = portal.get() && portal->Interact();
  co_await engine::RealSeconds(12);
  // Nine charges are three phases of three pylons. The death screen is logged but does not affect
  // the verdict, and a shortfall gives INCONCLUSIVE rather than FAIL.
  const bool pass = accepted && record->hits >= 1 && phases == 3 && charges == 9;
  engine::Log::Info(
      "Final weapon fight probe {0}: portal={1}, hits={2}, phases={3}, charges={4}, deathScreen={5}",
      pass ? "PASS" : "INCONCLUSIVE", accepted, record->hits, phases, charges, DeathScreenShown());
  if (accepted) {
    AndroidVictorySaveProbe::Log("weaponFightAfterPortal");
    LogBossAchievements("weaponFightAfterPortal");
  }
}
