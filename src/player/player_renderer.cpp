// Index: [Lifecycle] [Model] [Skin] [Hat] [Feedback] [Pose]
#include "player/player_renderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/data/character_data.h"
#include "core/data/cosmetic_data.h"
#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "core/effects/player_status_effects.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "engine/assets/assets.h"
#include "engine/core/platform.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/physics/physics.h"
#include "interactables/base_interactable.h"
#include "mods/content/vantrelo_external_animator.h"
#include "player/camera/player_camera.h"
#include "player/my_player.h"
#include "player/player_assets.h"
#include "player/player_health.h"
#include "player/player_input.h"
#include "player/player_movement.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/config_save_file.h"
#include "progression/saves/save_manager.h"

using engine::Color;
using engine::Handle;
using engine::Material;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Builds the player's body and hat from character, skin and hat data, shows damage, shield and
// status effects through materials and outlines, and places and turns the model each frame.
// SetCharacter tears the old model down, makes the new one, then applies skin and hat; game events
// drive the feedback, and Update runs the pose. Built-in models draw with pooled clones of a
// preset material, content models with copies of their own, and external_ tells the two paths
// apart. Both put the materials to tint in activeMaterials. A damage flash swaps the renderers'
// materials, and the pose step puts them back once its time is up.
int PlayerRenderer::ShaderLevel() {
  return shaderLevel ? shaderLevel() : engine::SystemInfo::graphicsShaderLevel();
}
// An isAndroid hook, when set, replaces the platform check, so SetSkin can be run through its
// Android branch on another platform.
bool PlayerRenderer::IsAndroid() {
  return isAndroid ? isAndroid() : engine::Application::platform == engine::RuntimePlatform::Android;
}

namespace {

// A squared length below 1e-10 is a length below 1e-5. Directions are tested with this before
// LookRotation, which needs a real direction to face.
bool AlmostZero(Vector3 v) {
  return v.sqrMagnitude() < 1e-10f;
}

// The lower-cased name of an object, compared without allocating.
bool NameIs(const std::string& name, std::string_view lower) {
  // Equal lengths are settled first, which keeps the index into the second string in range. Only
  // the object's name is folded, so the other argument must already be lower case.
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != lower[static_cast<std::size_t>(i)]) return false;
  return true;
}

// Active transforms of the model, in model order (depth first, the root first).
template <class F>
void ForEachActiveTransform(Transform& t, F&& visit) {
  // An inactive object ends the walk for its whole subtree, because the return comes before the
  // children are visited.
  if (!t.gameObject().activeInHierarchy()) return;
  visit(t);
  for (int i = 0; i < t.childCount(); ++i) ForEachActiveTransform(*t.GetChild(i), visit);
}

// Keeps one entry per handle, null ones included, so that material slot i of the list stays slot i
// on the renderer.
std::vector<Material*> Raw(const std::vector<Handle<Material>>& list) {
  std::vector<Material*> out;
  out.reserve(list.size());
  for (const auto& h : list) out.push_back(h.get());
  return out;
}

// Every transform of the tree, inactive ones too, in model order.
template <class F>
void ForEachTransform(Transform& t, F&& visit) {
  visit(t);
  for (int i = 0; i < t.childCount(); ++i) ForEachTransform(*t.GetChild(i), visit);
}

// Folds both sides, unlike NameIs, so the name searched for may be written in mixed case, as
// "Head_Armature" is.
bool EqualsIgnoringCase(const std::string& a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Serves as type test and cast in one: a null result means a built-in character or no character.
// The match is on the exact type, so a class derived from the content type also gives null.
const VantreloExternalCharacterData* AsExternal(const CharacterData* data) {
  return data && engine::IsExactly<VantreloExternalCharacterData>(*data)
             ? static_cast<const VantreloExternalCharacterData*>(data)
             : nullptr;
}

// Returns null while there is no player or its inventory is not set yet; RefreshStatusEffectColor
// then treats the player as having no effects.
PlayerHealth* CurrentHealth() {
  MyPlayer* player = MyPlayer::Instance.get();
  if (!player || !player->inventory) return nullptr;
  return RunState::InventoryHealth(*player->inventory);
}

}  // namespace

// ---- [Lifecycle] --------------------------------------------------------------------------------

PlayerRenderer* PlayerRenderer::AddTo(engine::GameObject& playerRoot) {
  engine::GameObject* holder = engine::GameObject::Create("PlayerModel", &playerRoot.transform());
  holder->SetLayer(playerRoot.layer());
  auto* model = holder->AddComponent<PlayerRenderer>();
  // The movement component may be missing at this point; UpdatePose looks for it again through the
  // parents when this handle is empty.
  model->playerMovement = playerRoot.GetComponent<PlayerMovement>();
  if (MyPlayer* player = playerRoot.GetComponent<MyPlayer>()) player->playerRenderer = model;
  return model;
}

// The hat object is made once and reused for later characters, so it starts hidden and is only
// moved, refilled and shown by SetHat. Its layer is set only if the project defines "Player",
// since the lookup gives a negative number otherwise.
void PlayerRenderer::Awake() {
  engine::GameObject* hat = engine::GameObject::Create("PlayerHat", &transform());
  int layer = engine::LayerMask::NameToLayer("Player");
  if (layer >= 0) hat->SetLayer(layer);
  hatFilter = hat->AddComponent<engine::MeshFilter>();
  hatRenderer = hat->AddComponent<engine::MeshRenderer>();
  hatTransform = &hat->transform();
  hat->SetActive(false);
  Subscribe(true);
}

// The material copies made for a content model belong to this component and are destroyed with it.
// Handlers must go too, or the events would call into a destroyed object.
void PlayerRenderer::OnDestroy() {
  ReleaseExternalMaterials();
  Subscribe(false);
  // The hat may sit at the scene root between models; it belongs to this component.
  if (Transform* hat = hatTransform.get(); hat && !hat->IsChildOf(transform()))
    engine::Destroy(&hat->gameObject());
}

// subscribed_ makes a repeated call do nothing, so a handler is not registered twice. An event
// added to the first list needs its Remove in the second.
void PlayerRenderer::Subscribe(bool on) {
  if (on == subscribed_) return;
  subscribed_ = on;
  if (on) {
    MyTime::A_Pause.Add(this, &PlayerRenderer::OnPause);
    PlayerHealth::A_TakeDamage.Add(this, &PlayerRenderer::OnDamage);
    PlayerHealth::A_Heal.Add(this, &PlayerRenderer::OnHeal);
    PlayerHealth::A_Died.Add(this, &PlayerRenderer::OnDeath);
    PlayerStatusEffects::A_StatusEffectAdded.Add(this, &PlayerRenderer::OnStatusEffectAdded);
    PlayerStatusEffects::A_StatusEffectRemoved.Add(this, &PlayerRenderer::OnStatusEffectRemoved);
    PlayerMovement::A_StartedWallClimb.Add(this, &PlayerRenderer::ForceWalkAnimation);
    MyPlayer::A_PlayerInventoryInitialized.Add(this, &PlayerRenderer::OnInventoryInit);
  } else {
    MyTime::A_Pause.Remove(this, &PlayerRenderer::OnPause);
    PlayerHealth::A_TakeDamage.Remove(this, &PlayerRenderer::OnDamage);
    PlayerHealth::A_Heal.Remove(this, &PlayerRenderer::OnHeal);
    PlayerHealth::A_Died.Remove(this, &PlayerRenderer::OnDeath);
    PlayerStatusEffects::A_StatusEffectAdded.Remove(this, &PlayerRenderer::OnStatusEffectAdded);
    PlayerStatusEffects::A_StatusEffectRemoved.Remove(this, &PlayerRenderer::OnStatusEffectRemoved);
    PlayerMovement::A_StartedWallClimb.Remove(this, &PlayerRenderer::ForceWalkAnimation);
    MyPlayer::A_PlayerInventoryInitialized.Remove(this, &PlayerRenderer::OnInventoryInit);
  }
}

void PlayerRenderer::Update() {
  UpdatePose();
}

// ---- [Model] ------------------------------------------------------------------------------------

void PlayerRenderer::SetCharacter(std::shared_ptr<const CharacterData> data, PlayerInventory* inventory,
                                  Vector3 spawnDir) {
  (void)inventory;
  // The flash has to end while external_ and the renderer lists still describe the old model.
  // Released first, the lists would be empty and nothing could be restored; left running, the
  // flash would later put the old model's materials on the new one.
  ResetMaterial();
  ReleaseExternalMaterials();
  // The hat usually hangs from a bone of the old model and would be destroyed along with it, so it
  // is detached first.
  if (Transform* hat = hatTransform.get()) hat->SetParent(nullptr, true);
  characterData = std::move(data);
  if (engine::GameObject* old = rendererObject.get()) {
    // Gone at once: the new model's bones are looked up by name below.
    engine::DestroyImmediate(old);
  }
  rendererObject.Reset();
  animator.Reset();
  renderer.Reset();
  outline.Reset();
  externalOutlines.clear();
  externalAnimator.Reset();
  externalHatAnchor.Reset();
  external_ = false;
  hips.Reset();
  torso.Reset();
  // A null character ends here with the old model removed, and A_CharacterSet is not raised.
  if (!characterData) return;

  const ECharacter character = characterData->eCharacter;
  int skinIndex = 0;
  if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
    skinIndex = saves->config->preferences.GetCharacterSkin(character);
  if (DataManager* dm = DataManager::Instance)
    if (auto it = dm->skinData.find(character); it != dm->skinData.end() && !it->second.empty())
      skinData = dm->GetSkin(character, skinIndex);

  // A zero direction gives nothing to face, so the transform keeps the rotation it has.
  if (AlmostZero(spawnDir)) {
    desiredLookRotation = Quaternion::identity;
  } else {
    desiredLookRotation = Quaternion::LookRotation(spawnDir);
    transform().SetRotation(desiredLookRotation);
  }
  lastValidMoveDirection = spawnDir;

  const VantreloExternalCharacterData* external = AsExternal(characterData.get());
  engine::GameObject* model = nullptr;
  if (external) {
    // A content character's template is its bundle's, named "key/name".
    if (const engine::BundleAsset* a =
            engine::AssetBundle::FindAsset(engine::AssetKind::Template, external->model))
      model = a->objectTemplate;
  } else {
    model = PlayerAssets::FindTemplate(characterData->model);
  }
  // Without a template rendererObject stays empty, and SetSkin, SetHat and UpdatePose each return
  // early on that.
  if (!model) return;
  engine::GameObject* copy = engine::Instantiate(*model, &transform(), false);
  copy->transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
  rendererObject = copy;
  animator = copy->GetComponentInChildren<engine::Animator>(true);
  renderer = copy->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
  bodyMesh_ = renderer ? renderer->sharedMesh : Handle<engine::Mesh>();

  // A content model gets its materials in BuildExternalModel and skips SetSkin. If it has no
  // skinned mesh, setup stops before the hat and the event.
  if (external) {
    if (!BuildExternalModel(*copy)) return;
  } else {
    SetSkin(skinData);
  }

  if (copy->layer() != engine::LayerMask::NameToLayer("Player"))
    engine::Log::Error("The model of character {0} is not on the Player layer", characterData->name);

  // Later matches replace earlier ones. In a model with "root" above "hips", root is visited first
  // and hips then takes its place.
  ForEachActiveTransform(copy->transform(), [&](Transform& t) {
    const std::string& n = t.gameObject().name();
    if (NameIs(n, "torso")) torso = &t;
    if (NameIs(n, "hips") || NameIs(n, "root")) hips = &t;
  });

  // Stays null when no hat is chosen or the chosen one is not in the data; SetHat is called all
  // the same, because a null hat is what hides the previous one.
  std::shared_ptr<HatData> hat;
  if (DataManager* dm = DataManager::Instance) {
    EHat chosen = EHat::None;
    if (SaveManager* saves = SaveManager::Instance; saves && saves->config)
      chosen = saves->config->preferences.GetCharacterHat(character);
    if (chosen != EHat::None && dm->hatData.Contains(chosen)) hat = dm->GetHat(chosen);
  }
  SetHat(hat);
  // shieldActive outlives a change of character while the body outline does not. ChangeShield
  // would see no change and return, so the new body gets its outline here.
  if (shieldActive) RefreshPlayerOutlines();
  // Raised last, so that listeners find the model, skin and hat in place.
  A_CharacterSet.Raise(characterData.get());
}

// allMaterials is a pool that only grows, and activeMaterials is its first count entries. A skin
// of 3 materials followed by one of 2 leaves 3 clones in the pool with 2 in use, and a later skin
// of 3 makes no new ones.
void PlayerRenderer::CreateMaterials(int count) {
  Material* preset = playerMaterialPreset ? playerMaterialPreset() : nullptr;
  if (!preset) preset = PlayerAssets::MaterialPreset();
  while (static_cast<int>(allMaterials.size()) < count) {
    Material* copy = preset ? Material::Clone(*preset) : Material::Create("Quillrun/Player");
    allMaterials.emplace_back(copy);
  }
  activeMaterials.emplace(allMaterials.begin(), allMaterials.begin() + count);
  if (engine::SkinnedMeshRenderer* r = renderer.get()) {
    std::vector<Material*> raw = Raw(*activeMaterials);
    r->SetSharedMaterials(raw);
  }
  // Pooled materials come back with the colours the last skin and status effect wrote, so these
  // values are reset before a skin fills them in.
  for (const auto& h : *activeMaterials) {
    Material* m = h.get();
    if (!m) continue;
    m->SetColor("_IridescenceColor", colorNothing);
    m->SetColor("_AlbedoColor", Color::white);
    m->SetColor("_EmissionColor", Color{0, 0, 0, 1});
    m->SetColor("_GoochDarkColor", defaultGoochDarkColor);
    m->SetFloat("_IndirectFade", 1);
  }
}

void PlayerRenderer::SetSkin(std::shared_ptr<const SkinData> skin) {
  if (AsExternal(characterData.get())) return;  // a content model keeps its own materials
  skinData = std::move(skin);
  // With no model yet, the skin is only recorded.
  if (!rendererObject || !skinData) return;
  // Takes one entry per name, null when the material is not found, so that index i matches slot i
  // of the renderer and entry i of activeMaterials.
  std::vector<Material*> skinMaterials;
  if (skinData->materials)
    for (const std::string& name : *skinData->materials)
      skinMaterials.push_back(PlayerAssets::FindMaterial(name));
  CreateMaterials(static_cast<int>(skinMaterials.size()));
  Material* preset = playerMaterialPreset ? playerMaterialPreset() : nullptr;
  if (!preset) preset = PlayerAssets::MaterialPreset();
  const bool android = IsAndroid();
  // Shader level and platform together decide how much is copied. At 45 or more, the shading
  // values and the face settings are both handled. Below that, Android skips the shading values
  // but still reaches the face settings, and other platforms stop after the vertex animation
  // values.
  const bool fullShader = ShaderLevel() >= 45;
  for (std::size_t i = 0; i < skinMaterials.size(); ++i) {
    Material* mine = (*activeMaterials)[i].get();
    const Material* s = skinMaterials[i];
    if (!mine || !s) continue;  // a missing skin material leaves the reset values (the shader's look)
    mine->SetTexture("_AlbedoMap", s->mainTexture());
    mine->SetTexture("_MainTex", s->mainTexture());
    mine->SetColor("_AlbedoColor", s->color());
    mine->SetColor("_Color", s->color());
    mine->SetColor("_EmissionColor", s->GetColor("_EmissionColor"));
    mine->SetTexture("_EmissionMap", s->GetTexture("_EmissionMap"));
    // Keywords are switched off as well as on, since the pooled material may still carry one from
    // the skin it showed before.
    for (const char* k :
         {"_MK_EMISSION", "_MK_EMISSION_MAP", "_MK_VERTEX_ANIMATION_SINE", "_MK_VERTEX_ANIMATION_STUTTER"}) {
      if (s->IsKeywordEnabled(k))
        mine->EnableKeyword(k);
      else
        mine->DisableKeyword(k);
    }
    mine->SetFloat("_VertexAnimationIntensity", s->GetFloat("_VertexAnimationIntensity"));
    mine->SetVector("_VertexAnimationFrequency", s->GetVector("_VertexAnimationFrequency"));
    if (fullShader) {
      mine->SetColor("_GoochDarkColor", s->GetColor("_GoochDarkColor"));
      mine->SetFloat("_IndirectFade", s->GetFloat("_IndirectFade"));
    } else if (!android) {
      continue;
    }
    // The skin's face value picks the block of settings. A value of 2 takes the preset's settings
    // on Android and changes nothing elsewhere; 1 and 0 write fixed settings on either platform;
    // other values change nothing.
    const float face = s->GetFloat("_RenderFace");
    if (face == 2) {
      if (android && preset) {
        mine->SetFloat("_RenderFace", preset->GetFloat("_RenderFace"));
        mine->SetFloat("_AlphaClipping", preset->GetFloat("_AlphaClipping"));
        mine->SetFloat("_AlphaCutoff", preset->GetFloat("_AlphaCutoff"));
        mine->SetFloat("_Outline", preset->GetFloat("_Outline"));
        mine->SetFloat("_VertexAnimation", 0);
      }
    } else if (face == 1) {
      mine->SetFloat("_RenderFace", 2);
      mine->SetFloat("_AlphaClipping", 0);
      mine->SetFloat("_Outline", 1);
      mine->SetFloat("_VertexAnimation", 0);
    } else if (face == 0) {
      mine->SetFloat("_RenderFace", 0);
      mine->SetFloat("_AlphaClipping", 1);
      mine->SetFloat("_AlphaCutoff", 0.8f);
      mine->SetFloat("_Outline", 3);
      mine->SetFloat("_VertexAnimation", 1);
      // These replace the intensity and frequency copied from the skin above, so they have to be
      // written after that copy.
      mine->SetFloat("_VertexAnimationIntensity", 0.05f);
      mine->SetFloat("_VertexAnimationStutter", 1);
      mine->SetVector("_VertexAnimationFrequency", engine::Vector4{6, 6, 6, 0});
    }
  }
}

// The hat is remembered even when there is no model to wear it.
void PlayerRenderer::SetHat(std::shared_ptr<const HatData> hat) {
  currentHat = std::move(hat);
  engine::GameObject* model = rendererObject.get();
  if (!model || !characterData) return;
  if (AsExternal(characterData.get())) {
    SetExternalHat();
    return;
  }
  // The body goes back to its default mesh before anything else, because the previous hat may have
  // swapped in the low or lowest one. This must also happen when the new hat is null.
  engine::SkinnedMeshRenderer* body = renderer.get();
  if (body && !characterData->meshDefault.empty())
    if (engine::Mesh* m = PlayerAssets::FindMesh(characterData->meshDefault)) body->sharedMesh = m;
  Transform* hatT = hatTransform.get();
  if (!hatT) return;
  // Each match moves the hat again, so the last one in model order keeps it: with "head" below
  // "neck", the hat goes to the neck first and ends on the head.
  ForEachActiveTransform(model->transform(), [&](Transform& t) {
    const std::string& n = t.gameObject().name();
    if (NameIs(n, "head") || NameIs(n, "neck")) {
      hatT->SetParent(&t, false);
      hatT->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    }
  });
  if (!currentHat) {
    hatT->gameObject().SetActive(false);
    return;
  }
  hatT->gameObject().SetActive(true);
  if (engine::MeshFilter* f = hatFilter.get()) f->sharedMesh = PlayerAssets::FindMesh(currentHat->mesh);
  if (engine::MeshRenderer* r = hatRenderer.get())
    r->SetSharedMaterial(PlayerAssets::FindMaterial(currentHat->material));
  // A hat without an orientation for this character stays at the bone's origin, and the body keeps
  // its default mesh.
  if (const HatOrientation* o = currentHat->GetOrientation(characterData->eCharacter)) {
    hatT->SetLocalPosition(o->pos);
    hatT->SetLocalRotation(Quaternion::Euler(o->rot));
    hatT->SetLocalScale(o->scale);
    if (body) {
      const std::string* mesh = o->meshForHat == EMeshForHat::Low      ? &characterData->meshLow
                                : o->meshForHat == EMeshForHat::Lowest ? &characterData->meshLowest
                                                                       : nullptr;
      if (mesh)
        if (engine::Mesh* m = PlayerAssets::FindMesh(*mesh)) body->sharedMesh = m;
    }
  }
}

// Covers the whole model and the hat, which is a child too. A renderer with no materials still
// gets one slot. activeMaterials is left alone, so rim and tint calls go on writing to the
// materials it lists, not to this one.
void PlayerRenderer::SetMaterial(Material* material) {
  // Particle renderers keep their own materials (none are drawn as renderers here yet).
  for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>()) {
    std::vector<Material*> all(static_cast<std::size_t>(std::max(1, r->materialCount())), material);
    r->SetSharedMaterials(all);
  }
}

// Does nothing until a model has its materials. The size is held between 0 and 1, so 1.4 is
// written as 1.
void PlayerRenderer::SetRim(Color color, float size) {
  if (!activeMaterials) return;
  for (const auto& h : *activeMaterials)
    if (Material* m = h.get()) {
      m->SetFloat("_Rim", 1);
      m->SetColor("_RimColor", color);
      m->SetFloat("_RimSize", std::clamp(size, 0.0f, 1.0f));
    }
}

// Only the switch is cleared; the colour and size stay on the materials until the next SetRim.
void PlayerRenderer::SetRimOff() {
  if (!activeMaterials) return;
  for (const auto& h : *activeMaterials)
    if (Material* m = h.get()) m->SetFloat("_Rim", 0);
}

// This is the outline colour held in the materials themselves, separate from the Outline
// components that show the shield.
void PlayerRenderer::SetOutlineColor(Color color) {
  if (!activeMaterials) return;
  for (const auto& h : *activeMaterials)
    if (Material* m = h.get()) m->SetColor("_OutlineColor", color);
}

// ---- [Feedback] ---------------------------------------------------------------------------------

void PlayerRenderer::OnInventoryInit(PlayerInventory* inventory) {
  // Sets the outline from the shield the player starts with; heal and damage events keep it up to
  // date afterwards.
  PlayerHealth* health = inventory ? RunState::InventoryHealth(*inventory) : nullptr;
  if (health) ChangeShield(health->shield > 0);
}

// The shield left over decides the outline, not the amount healed, so health and shield heals need
// no separate handling.
void PlayerRenderer::OnHeal(PlayerHealth* ph, float amount, bool isShield) {
  (void)amount;
  (void)isShield;
  if (ph) ChangeShield(ph->shield > 0);
}

// A hit during a flash neither restarts nor lengthens it, because saving the materials again would
// record the flash material as the original. With a flashTime of 0.1, a hit at 5.0 sets the end to
// 5.1 and another at 5.05 leaves it there.
void PlayerRenderer::OnDamage(PlayerHealth* ph, const DamageContainer& dc, bool shieldDamage) {
  (void)dc;
  (void)shieldDamage;
  if (external_) {
    if (isDamageFlash) {
      // Recorded only: the outlines follow when the flash ends.
      if (ph) shieldActive = ph->shield > 0;
      return;
    }
    // Must come before isDamageFlash is set, since ChangeShield puts off outline changes on a
    // content model during a flash. It also settles the outlines before the material lists are
    // saved.
    if (ph) ChangeShield(ph->shield > 0);
    Material* flash = damageFlash ? damageFlash.get() : PlayerAssets::FlashMaterial();
    if (!flash) return;  // no flash material: no flash at all
    externalBeforeFlash.clear();
    for (const Handle<engine::Renderer>& h : externalRenderers) {
      engine::Renderer* r = h.get();
      // An entry is added even for a renderer that is gone, so that entry i still belongs to
      // externalRenderers[i] when the flash ends.
      externalBeforeFlash.emplace_back();
      if (!r) continue;
      for (int i = 0; i < r->materialCount(); ++i)
        externalBeforeFlash.back().emplace_back(r->sharedMaterialAt(i));
      std::vector<Material*> all(static_cast<std::size_t>(r->materialCount()), flash);
      r->SetSharedMaterials(all);
    }
    isDamageFlash = true;
    resetMaterialTime = MyTime::time + flashTime;
    return;
  }
  if (isDamageFlash) return;
  if (ph) ChangeShield(ph->shield > 0);
  engine::SkinnedMeshRenderer* r = renderer.get();
  if (r) {
    // Only the renderer's own materials are kept: the outline's two come back at the end as the
    // outline stands then (a heal may take the shield, and with it the outline, during the flash).
    beforeDamageFlashMaterials.clear();
    const Outline* o = outline.get();
    for (int i = 0; i < r->materialCount(); ++i) {
      Material* m = r->sharedMaterialAt(i);
      if (o && m && (m == o->outlineMaskMaterial.get() || m == o->outlineFillMaterial.get())) continue;
      beforeDamageFlashMaterials.emplace_back(m);
    }
    if (Material* flash = damageFlash ? damageFlash.get() : PlayerAssets::FlashMaterial()) {
      std::vector<Material*> all(static_cast<std::size_t>(std::max(1, r->materialCount())), flash);
      r->SetSharedMaterials(all);
    }
  }
  isDamageFlash = true;
  resetMaterialTime = MyTime::time + flashTime;
}

// Ends a flash early or on time and does nothing when none is running, so UpdatePose can call it
// every frame once resetMaterialTime has passed.
void PlayerRenderer::ResetMaterial() {
  if (!isDamageFlash) return;
  isDamageFlash = false;
  if (external_) {
    for (std::size_t i = 0; i < externalRenderers.size() && i < externalBeforeFlash.size(); ++i)
      if (engine::Renderer* r = externalRenderers[i].get()) {
        std::vector<Material*> raw = Raw(externalBeforeFlash[i]);
        r->SetSharedMaterials(raw);
      }
    externalBeforeFlash.clear();
    // Shield changes during the flash were only noted in shieldActive; they are applied now that
    // the original materials are back.
    RefreshPlayerOutlines();
    return;
  }
  if (engine::SkinnedMeshRenderer* r = renderer.get()) {
    std::vector<Material*> raw = Raw(beforeDamageFlashMaterials);
    // The outline's materials go after the body's own, and only if it is enabled at this moment.
    // With 2 own materials the renderer gets 4 while the outline is on, and 2 if it was switched
    // off during the flash.
    if (const Outline* o = outline.get();
        o && o->isActiveAndEnabled() && o->outlineMaskMaterial && o->outlineFillMaterial) {
      raw.push_back(o->outlineMaskMaterial.get());
      raw.push_back(o->outlineFillMaterial.get());
    }
    r->SetSharedMaterials(raw);
  }
}

// Zero speed stops more than the animation: UpdatePose returns on it, so the model no longer
// follows the feet or turns either.
void PlayerRenderer::OnDeath() {
  if (engine::Animator* a = animator.get()) a->speed = 0;
}

void PlayerRenderer::OnPause(bool paused) {
  if (engine::Animator* a = animator.get()) a->speed = paused ? 0.0f : 1.0f;
}

// The arguments are not needed, because the colour is worked out again from the effects the player
// holds.
void PlayerRenderer::OnStatusEffectAdded(EStatusEffect effect, bool newEffect) {
  (void)effect;
  (void)newEffect;
  RefreshStatusEffectColor();
}

void PlayerRenderer::OnStatusEffectRemoved(EStatusEffect effect) {
  (void)effect;
  RefreshStatusEffectColor();
}

// A content model's animator may have no controller to play a state from, so its sampler is told
// to move instead. The controller check covers built-in models.
void PlayerRenderer::ForceWalkAnimation() {
  if (external_) {
    if (VantreloExternalAnimator* e = externalAnimator.get()) e->SetMoving(true);
    return;
  }
  if (engine::Animator* a = animator.get(); a && a->hasController()) a->Play("Walking");
}

// Lasts only until UpdatePose next sets the flag from the player's movement.
void PlayerRenderer::ForceMoving(bool b) {
  if (external_) {
    if (VantreloExternalAnimator* e = externalAnimator.get()) e->SetMoving(b);
    return;
  }
  if (engine::Animator* a = animator.get()) a->SetBool("moving", b);
}

void PlayerRenderer::SetIdle() {
  if (external_) {
    if (VantreloExternalAnimator* e = externalAnimator.get()) e->SetMoving(false);
    return;
  }
  engine::Animator* a = animator.get();
  if (!a) return;
  a->SetBool("grounded", true);
  a->SetBool("moving", false);
  // Only this character's animator is given an "idle" flag.
  if (characterData && characterData->eCharacter == ECharacter::Zoraziv) a->SetBool("idle", true);
}

// The direction is also stored as the last move direction, otherwise the next UpdatePose would
// turn the model back, and the tilt restarts from upright. A vertical direction such as (0, 5, 0)
// flattens to zero and leaves the rotation alone.
void PlayerRenderer::ForceRotation(Vector3 dir) {
  lastValidMoveDirection = dir;
  smoothedNormal = Vector3::up;
  Vector3 flat{dir.x, 0, dir.z};
  if (AlmostZero(flat)) return;
  desiredLookRotation = Quaternion::LookRotation(flat, Vector3::up);
  transform().SetRotation(desiredLookRotation);
}

// Only a change between some shield and none gets past the first check: going from 30 to 12 does
// nothing, from 12 to 0 switches the outlines off.
void PlayerRenderer::ChangeShield(bool on) {
  if (on == shieldActive) return;
  shieldActive = on;
  if (external_ && isDamageFlash) return;  // refreshed when the flash ends
  RefreshPlayerOutlines();
}

// Brings the outlines in line with shieldActive and can be called repeatedly. Outline components
// are made on first need and then enabled or disabled, not removed.
void PlayerRenderer::RefreshPlayerOutlines() {
  auto make = [this](engine::GameObject& go) {
    Outline* o = go.AddComponent<Outline>();
    o->SetOutlineColor(shieldColor);
    o->SetOutlineWidth(shieldOutlineWidth);
    o->SetOutlineMode(Outline::Mode::OutlineVisible);
    return o;
  };
  if (external_) {
    if (shieldActive) {
      for (const Handle<engine::Renderer>& h : externalRenderers) {
        engine::Renderer* r = h.get();
        if (!r) continue;
        Outline* o = r->gameObject().GetComponent<Outline>();
        if (!o) o = r->gameObject().AddComponent<Outline>();
        // A package's mesh cannot be read: with several submeshes it is outlined by proxies.
        o->ConfigureExternalSubmeshes();
        o->SetOutlineColor(shieldColor);
        o->SetOutlineWidth(shieldOutlineWidth);
        o->SetOutlineMode(Outline::Mode::OutlineVisible);
        o->SetEnabled(true);
        // The same renderers come through here on each refresh, so the handle is stored only if it
        // is not in the list yet.
        const Handle<Outline> handle(o);
        if (std::find(externalOutlines.begin(), externalOutlines.end(), handle) == externalOutlines.end())
          externalOutlines.push_back(handle);
      }
    } else {
      for (const Handle<Outline>& h : externalOutlines)
        if (Outline* o = h.get()) o->SetEnabled(false);
    }
  }
  if (shieldActive) {
    // A content model fills renderer as well, and its body was outlined in the loop above, so it
    // is left out here.
    if (engine::SkinnedMeshRenderer* r = renderer.get(); r && !external_) {
      if (!outline) outline = make(r->gameObject());
      outline->SetEnabled(true);
    }
    // The hat's outline sits on the hat object and so survives a change of character. It is
    // switched on only while the hat is shown.
    Transform* hat = hatTransform.get();
    if (hat && hat->gameObject().activeSelf()) {
      if (!hatOutline) hatOutline = make(hat->gameObject());
      hatOutline->SetEnabled(true);
    } else if (Outline* o = hatOutline.get(); o && external_) {
      o->SetEnabled(false);
    }
    return;
  }
  if (Outline* o = outline.get()) o->SetEnabled(false);
  if (Outline* o = hatOutline.get()) o->SetEnabled(false);
}

// Chooses one colour from the effects held now and writes it to the active materials. No player,
// no health or no listed effect gives colorNothing and switches the effect off.
void PlayerRenderer::RefreshStatusEffectColor() {
  if (!activeMaterials) return;
  MyPlayer* player = MyPlayer::Instance.get();
  PlayerHealth* health = CurrentHealth();
  const PlayerStatusEffects* effects = health ? health->statusEffects : nullptr;
  Color color = colorNothing;
  bool on = false;
  if (effects) {
    on = true;
    // The order is the priority. With Freeze and Poison both held the freeze colour shows; once
    // Freeze is gone, the next refresh gives the poison colour.
    if (effects->HasStatusEffect(EStatusEffect::Freeze))
      color = colorFreeze;
    else if (effects->HasStatusEffect(EStatusEffect::Slow))
      color = colorMud;
    else if (effects->HasStatusEffect(EStatusEffect::Bleed))
      color = Color{1, 0, 0, 1};
    else if (effects->HasStatusEffect(EStatusEffect::Poison) ||
             effects->HasStatusEffect(EStatusEffect::BossPoison))
      color = poisonColor;
    else
      on = false;
  }
  for (const auto& h : *activeMaterials) {
    Material* m = h.get();
    if (!m) continue;
    if (external_ && !m->HasProperty("_IridescenceColor")) {
      // A content material without the player shader's tint moves its own colour instead.
      if (const ExternalTint* tint = FindExternalTint(m)) {
        // Blending starts from the stored original, not the current colour, so repeated refreshes
        // do not add up. With a share of 0.5, red 0.2 moves towards 1.0 and becomes 0.6, remains
        // 0.6 on the next refresh, and returns to 0.2 when the effect ends. Alpha is not changed.
        Color c = tint->original;
        if (on) {
          c.r += (color.r - c.r) * externalTintShare;
          c.g += (color.g - c.g) * externalTintShare;
          c.b += (color.b - c.b) * externalTintShare;
        }
        m->SetColor(tint->property, c);
      }
      continue;
    }
    m->SetColor("_IridescenceColor", color);
    if (!player) continue;
    if (on) {
      m->SetFloat("_Iridescence", 1);
      m->EnableKeyword("_MK_IRIDESCENCE_DEFAULT");
      m->EnableKeyword("_IRIDESCENCE_ON");
      m->SetFloat("_IridescenceSize", 0.18f);
    } else {
      m->DisableKeyword("_MK_IRIDESCENCE_DEFAULT");
    }
  }
}

// ---- [Pose] -------------------------------------------------------------------------------------

void PlayerRenderer::UpdatePose() {
  // No materials means no model has been fitted yet, so there is nothing to pose.
  if (!activeMaterials) return;
  if (PlayerCamera* cam = PlayerCamera::Instance.get(); cam && cam->cameraState == ECameraState::Portal)
    return;
  if (!playerMovement)
    if (MyPlayer* player = GetComponentInParent<MyPlayer>(true)) playerMovement = player->Movement();
  PlayerMovement* pm = playerMovement.get();
  engine::Animator* a = animator.get();
  // A stopped animator, a pause or a missing model holds the whole pose, including position and
  // rotation.
  if (!pm || !a || a->speed <= 0 || MyTime::paused || !rendererObject) return;

  // The flash is timed here, after the checks above, so one that runs out during a pause ends on
  // the first posed frame after it.
  if (MyTime::time >= resetMaterialTime) ResetMaterial();

  if (Transform* feet = pm->feet.get())
    transform().SetPosition(feet->position());
  else
    transform().SetPosition(pm->GetRbFeetPosition());

  Vector3 wish = pm->GetWishDir();
  // Under this challenge modifier the direction is read from the input instead of the movement, so
  // the model still turns to where the player steers.
  if (ChallengesTracker::HasChallengeModifier(ChallengesTracker::MODIFIER_NO_MOVEMENT))
    if (MyPlayer* player = MyPlayer::Instance.get())
      if (PlayerInput* input = player->Input()) wish = input->GetWishDir();

  const bool climbing = pm->IsWallClimbing();
  VantreloExternalAnimator* sampler = external_ ? externalAnimator.get() : nullptr;
  auto setMoving = [&](bool b) {
    if (external_) {
      if (sampler) sampler->SetMoving(b);
    } else {
      a->SetBool("moving", b);
    }
  };
  // The walk animation outlasts the input by movingToIdleTimeout, so a brief gap between key
  // presses does not flicker to idle. With a timeout of 0.1, releasing at 2.0 records that time
  // and clears moving; the animation flag drops on the first frame at 2.1 or later.
  if (pm->x != 0 || pm->y != 0 || climbing) {
    setMoving(true);
    moving = true;
  } else if (moving) {
    stoppedMovingAtTime = MyTime::time;
    moving = false;
  } else if (MyTime::time >= stoppedMovingAtTime + movingToIdleTimeout) {
    setMoving(false);
  }

  // A zero wish keeps the last direction, so a player who stops goes on facing the same way.
  if (!AlmostZero(wish)) lastValidMoveDirection = wish;

  // Upright at full smoothing speed is the default; grinding comes first, then climbing, then the
  // ground below. Grinding also replaces the facing direction with the rail's.
  Vector3 target = Vector3::up;
  smoothingMultiplier = 1;
  if (pm->IsGrinding()) {
    target = pm->GetGrindNormal();
    lastValidMoveDirection = pm->GetGrindDirection();
  } else if (climbing) {
    // Leans halfway between the wall's normal and straight up: (1, 0, 0) gives about (0.71, 0.71,
    // 0). A normal pointing straight down cancels out with up, and a zero sum cannot be
    // normalised.
    Vector3 sum = pm->wallNormal + Vector3::up;
    target = sum.magnitude() > 1e-5f ? sum.normalized() : Vector3::zero;
  } else if (RunState::HasStage()) {
    engine::RaycastHit hit;
    // The ray starts 1 above the feet, so a player standing on the ground gets a distance of about
    // 1, and a length of 51 reaches 50 below the feet. The position set earlier in this method has
    // to be in place by now.
    Vector3 origin = transform().position() + Vector3::up;
    if (engine::Physics::Raycast(origin, Vector3::down, hit, 51.0f, RunState::Masks().whatIsGround)) {
      Transform* t = hit.transform();
      // A stage whose content defines no such tag has nothing tagged with it.
      static constexpr std::string_view kIgnore = "CameraIgnore";
      if (!t || !engine::Tags::Exists(kIgnore) || !t->gameObject().CompareTag(kIgnore)) {
        target = hit.normal;
        // The higher the player is, the slower the model tilts to the ground: distance 1 gives 1,
        // distance 2.5 gives 0.525, and 4 or more gives 0.05.
        smoothingMultiplier = 1.0f - 0.95f * std::clamp((hit.distance - 1.0f) / 3.0f, 0.0f, 1.0f);
      }
    }
  }

  // The lerp below does not clamp, so the factor is held to 1 here; after a long frame the normal
  // lands on the target instead of passing it.
  const float f = std::clamp(engine::Time::deltaTime() * normalSmoothing * smoothingMultiplier, 0.0f, 1.0f);
  smoothedNormal = Vector3::LerpUnclamped(smoothedNormal, target, f);

  // Blending between opposite normals can pass through zero, which defines no plane to project
  // onto; the last rotation then stays.
  if (smoothedNormal.sqrMagnitude() >= FLT_EPSILON) {
    // Facing is laid into the slope's plane, which makes the model lean with the ground. A
    // direction along the normal leaves nothing after projection, and the rotation is kept.
    Vector3 along = Vector3::ProjectOnPlane(lastValidMoveDirection, smoothedNormal);
    if (!AlmostZero(along)) {
      desiredLookRotation = Quaternion::LookRotation(along, smoothedNormal);
      transform().SetRotation(desiredLookRotation);
    }
  }

  if (external_) {
    if (!sampler) return;
    MyPlayer* player = MyPlayer::Instance.get();
    // Full input is assumed when there is no player input to ask.
    float input = 1;
    if (PlayerInput* in = player ? player->Input() : nullptr) input = in->MovementInputMagnitude();
    const engine::Rigidbody* body = pm->GetRb();
    // Climbing counts as touching the ground, as it does for built-in models below. A reset
    // counter of 0 to 3 reads as jumping.
    sampler->SetMovementState(pm->IsTouchingGround() || climbing, player && pm->resetJumpCounter < 4,
                              pm->RendererGrindingPose() || pm->RendererSurfing(),
                              body ? body->velocity().magnitude() : 0.0f, input);
    return;
  }
  a->SetBool("grounded", pm->IsTouchingGround() || climbing);
  a->SetBool("jumping", pm->resetJumpCounter < 4);
  a->SetBool("grinding", pm->RendererGrindingPose());
}

// ---- [Content models] ---------------------------------------------------------------------------

bool PlayerRenderer::BuildExternalModel(engine::GameObject& model) {
  // SetCharacter calls this only after the same type check succeeded, so the data is not null
  // here.
  const VantreloExternalCharacterData* data = AsExternal(characterData.get());
  model.transform().SetLocalScale(Vector3::one * data->modelScale);
  if (const int layer = engine::LayerMask::NameToLayer("Player"); layer >= 0)
    ForEachTransform(model.transform(), [&](Transform& t) { t.gameObject().SetLayer(layer); });
  // UpdatePose returns when there is no animator, so a model without one gets an empty one to
  // carry the speed and pause state.
  if (!animator) animator = model.AddComponent<engine::Animator>();  // plain: no controller
  if (!renderer) {
    engine::Log::Error("External character has no skinned mesh");
    return false;
  }
  // Set only once the model is known to be usable; from here on the shared methods take their
  // content branch.
  external_ = true;
  // Each material the renderers show becomes one copy of this component's, shared where the
  // renderers shared it.
  std::vector<std::pair<Handle<Material>, Handle<Material>>> copies;  // source -> copy
  // If a body and a belt show the same material, one copy is made and put on both, so a tint
  // reaches both through a single entry. Renderers of other types keep their own materials.
  for (engine::Renderer* r : model.GetComponentsInChildren<engine::Renderer>(true)) {
    if (!engine::IsExactly<engine::SkinnedMeshRenderer>(*r) && !engine::IsExactly<engine::MeshRenderer>(*r))
      continue;
    std::vector<Material*> mine(static_cast<std::size_t>(r->materialCount()), nullptr);
    for (int i = 0; i < r->materialCount(); ++i) {
      Material* source = r->sharedMaterialAt(i);
      if (!source) continue;
      Material* copy = nullptr;
      for (const auto& [from, to] : copies)
        if (from.get() == source) copy = to.get();
      if (!copy) {
        copy = Material::Clone(*source);
        copy->SetName(source->name() + " (Instance)");
        copies.emplace_back(source, copy);
        externalOwnedMaterials.emplace_back(copy);
        // Remembers the starting colour for the status tint, preferring _BaseColor over _Color. A
        // copy with neither gets no entry and is not tinted that way.
        const char* property = copy->HasProperty("_BaseColor") ? "_BaseColor"
                               : copy->HasProperty("_Color")   ? "_Color"
                                                               : nullptr;
        if (property)
          externalTints.push_back({Handle<Material>(copy), ExternalTint{property, copy->GetColor(property)}});
      }
      mine[static_cast<std::size_t>(i)] = copy;
    }
    r->SetSharedMaterials(mine);
    externalRenderers.emplace_back(r);
  }
  // Holds each copy once, whatever the number of slots showing it, so its indices do not match the
  // renderers' slots.
  activeMaterials.emplace(externalOwnedMaterials.begin(), externalOwnedMaterials.end());
  VantreloExternalAnimator* sampler = model.AddComponent<VantreloExternalAnimator>();
  sampler->Initialize(animator.get(), *data);
  externalAnimator = sampler;
  MakeExternalHatAnchor();
  return true;
}

// Gives the body's world-space size in this component's own units: 3.6 tall at a scale of 2 gives
// 1.8. Axis 1 is height and any other value is depth. The lower limit on the scale prevents a
// division by zero.
float PlayerRenderer::ExternalBoundsAlong(int axis) const {
  const engine::SkinnedMeshRenderer* r = renderer.get();
  if (!r) return 0;
  const Vector3 size = r->bounds().size();
  const Vector3 scale = transform().lossyScale();
  const float extent = axis == 1 ? size.y : size.z;
  const float along = std::max(1e-5f, std::abs(axis == 1 ? scale.y : scale.z));
  return extent / along;
}

void PlayerRenderer::MakeExternalHatAnchor() {
  const VantreloExternalCharacterData* data = AsExternal(characterData.get());
  engine::GameObject* model = rendererObject.get();
  if (!data || !model) return;
  Transform* bone = nullptr;
  ForEachTransform(model->transform(), [&](Transform& t) {
    // The walk cannot be stopped, so later objects are passed over once a bone is found: the first
    // match wins. An override names its bone exactly, letter case included.
    if (bone) return;
    const std::string& n = t.gameObject().name();
    if (data->hasHatOverride ? n == data->hatBone
                             : EqualsIgnoringCase(n, "Head") || EqualsIgnoringCase(n, "Head_Armature"))
      bone = &t;
  });
  if (!bone) return;
  const Vector3 boneScale = bone->lossyScale();
  // The scale is divided by below, so a bone flattened to almost nothing gets no anchor, and
  // SetExternalHat then hides the hat.
  if (std::abs(boneScale.x) < 1e-5f || std::abs(boneScale.y) < 1e-5f || std::abs(boneScale.z) < 1e-5f) return;
  engine::GameObject* anchor = engine::GameObject::Create("VantreloHatAnchor");
  anchor->SetLayer(bone->gameObject().layer());
  anchor->transform().SetParent(bone, false);
  // Without an override the hat sits a tenth of the body's height up and a tenth of its depth
  // forward from the bone, so 0.18 up for a body 1.8 tall.
  const Vector3 offset = data->hasHatOverride
                             ? data->hatOffset
                             : Vector3(0, ExternalBoundsAlong(1) * 0.1f, ExternalBoundsAlong(2) * 0.1f);
  // The offset is turned by this component and not by the bone, so a bone with unusual axes does
  // not send the hat sideways.
  anchor->transform().SetPosition(bone->position() + transform().TransformVector(offset));
  anchor->transform().SetRotation(transform().rotation());
  const Vector3 mine = transform().lossyScale();
  const float hatScale = data->hasHatOverride ? data->hatScale : 1.0f;
  // Dividing by the bone's scale cancels it, leaving the hat at this component's scale: with a
  // component at 1 and a bone at 100, the anchor gets 0.01 before hatScale is applied.
  anchor->transform().SetLocalScale(
      Vector3(mine.x / boneScale.x, mine.y / boneScale.y, mine.z / boneScale.z) * hatScale);
  externalHatAnchor = &anchor->transform();
}

// Shows the hat only when anchor, mesh, material and orientation are all found. Otherwise it is
// hidden and parented back to this component.
void PlayerRenderer::SetExternalHat() {
  const VantreloExternalCharacterData* data = AsExternal(characterData.get());
  Transform* hatT = hatTransform.get();
  if (!data || !hatT) return;
  // Content models use the Fox placement, whatever the character.
  const HatOrientation* o = currentHat ? currentHat->GetOrientation(ECharacter::Fox) : nullptr;
  engine::Mesh* mesh = currentHat ? PlayerAssets::FindMesh(currentHat->mesh) : nullptr;
  Material* material = currentHat ? PlayerAssets::FindMaterial(currentHat->material) : nullptr;
  Transform* anchor = externalHatAnchor.get();
  if (anchor && mesh && material && o) {
    hatT->SetParent(anchor, false);
    Vector3 pos = o->pos;
    // Glasses move down by 5% of the body's height and forward by 3% of its depth: 0.09 down for a
    // body 1.8 tall. An override places the hat itself, so it gets no such shift.
    if (currentHat->eHat == EHat::Glasses && !data->hasHatOverride) {
      pos.y -= 0.05f * ExternalBoundsAlong(1);
      pos.z += 0.03f * ExternalBoundsAlong(2);
    }
    hatT->SetLocalPosition(pos);
    hatT->SetLocalRotation(Quaternion::Euler(o->rot));
    hatT->SetLocalScale(o->scale);
    if (engine::MeshFilter* f = hatFilter.get()) f->sharedMesh = mesh;
    if (engine::MeshRenderer* r = hatRenderer.get()) r->SetSharedMaterial(material);
    hatT->gameObject().SetActive(true);
  } else {
    hatT->SetParent(&transform(), false);
    hatT->gameObject().SetActive(false);
  }
  // The hat may just have appeared or gone, and its outline has to follow. During a flash this is
  // left to ResetMaterial, which refreshes the outlines at the end.
  if (shieldActive && !isDamageFlash) RefreshPlayerOutlines();
}

const PlayerRenderer::ExternalTint* PlayerRenderer::FindExternalTint(const Material* material) const {
  // The null test keeps a null argument from matching an entry whose material is already gone.
  for (const auto& [m, tint] : externalTints)
    if (m.get() == material && material) return &tint;
  return nullptr;
}

// Depends on external_ still describing the model being removed. Only a content model's
// activeMaterials refer to copies destroyed here; a built-in model's belong to the allMaterials
// pool and stay.
void PlayerRenderer::ReleaseExternalMaterials() {
  if (external_) activeMaterials.reset();
  for (const Handle<Material>& h : externalOwnedMaterials)
    if (Material* m = h.get()) engine::DestroyAsset(m);
  externalOwnedMaterials.clear();
  externalTints.clear();
  externalRenderers.clear();
  externalBeforeFlash.clear();
}
