/*
 * Runs the moving and blinking parts of the menu scene, each in a component of its own. MenuEnts
 * clones its figures once in Start and then shifts them sideways every frame. MenuAlerts redraws
 * its marks from the save when enabled and when saves load. For a coin burst, MenuParticles clones
 * the effect and registers its particle system with UiParticleAttractor, and DestroyAfter's
 * callback takes it out again when the clone goes.
 */
#include "ui/menus/menu_scenery.h"

#include <algorithm>

#include "engine/anim/anim.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "progression/saves/save_manager.h"

// ---- walking figures ----
void MenuEnts::Start() {
  // Emptied before the early return, so a Start without prefab or ends leaves no figures for
  // Update.
  ents.clear();
  engine::GameObject* prefab = entPrefab.get();
  engine::Transform* left = leftPos.get();
  engine::Transform* right = rightPos.get();
  if (!prefab || !left || !right) return;
  // The figures draw what the shared generator would draw next without moving it: a seeded run
  // plays the same whether or not it passed the menu's scenery first.
  engine::RandomStream random;
  random.SetState(engine::Random::state());
  const int count = random.Range(1, 7);
  const engine::Vector3 forward = prefab->transform().forward();
  for (int i = 0; i < count; ++i) {
    const float u = random.value();
    engine::GameObject* ent = engine::Instantiate(*prefab, prefab->transform().parent());
    if (!ent) continue;
    engine::Transform& t = ent->transform();
    t.SetPosition(engine::Vector3::Lerp(left->position(), right->position(), u));
    t.SetRotation(engine::Quaternion::identity);
    const float r = random.Range(0.85f, 1.5f);
    t.SetLocalScale(prefab->transform().localScale() * r);
    const float depth = random.Range(0.0f, 50.0f);
    // The depth goes along world z while Update changes x alone, so a figure keeps its distance
    // from the view for good.
    t.SetPosition(t.position() + engine::Vector3::forward * depth);
    if (auto* animator = ent->GetComponentInChildren<engine::Animator>(true)) {
      animator->Play("Walking_Menu", 0, random.value());
      animator->speed = random.Range(0.85f, 1.15f);
    }
    const int dir = random.value() < 0.5f ? -1 : 1;
    // With dir 1 the figure looks against the prefab's forward, with dir -1 along it, so both
    // kinds face the way they walk when the prefab's forward points to the left.
    t.SetRotation(engine::Quaternion::LookRotation(forward * static_cast<float>(-dir), engine::Vector3::up));
    // Larger figures walk faster: with baseSpeed 1.4 a scale of 0.85 gives 1.19 units a second and
    // 1.5 gives 2.1.
    ents.push_back({ent, dir, r * baseSpeed});
  }
  // The prefab isn't in ents and would stand still among the walkers, so it is hidden.
  prefab->SetActive(false);
}

void MenuEnts::Update() {
  engine::Transform* left = leftPos.get();
  engine::Transform* right = rightPos.get();
  if (!left || !right) return;
  const float dt = engine::Time::deltaTime();
  for (const EntData& e : ents) {
    engine::GameObject* obj = e.obj.get();
    if (!obj) continue;
    engine::Vector3 p = obj->transform().position();
    p.x += dt * e.speed * static_cast<float>(e.dir);
    // The left end needs the smaller x, or the wrap would fire every frame. The distance walked
    // past the end is dropped.
    if (e.dir > 0 && p.x > right->position().x) p.x = left->position().x;
    else if (e.dir < 0 && p.x < left->position().x) p.x = right->position().x;
    obj->transform().SetPosition(p);
  }
}

// ---- alert marks ----
void MenuAlerts::Awake() { SaveManager::A_SavesLoaded.Add(this, &MenuAlerts::Refresh); }
void MenuAlerts::OnDestroy() { SaveManager::A_SavesLoaded.Remove(this, &MenuAlerts::Refresh); }

void MenuAlerts::Refresh() {
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile* p = saves ? saves->progression.get() : nullptr;
  // Without a loaded save the marks stay as they are; A_SavesLoaded calls again once there is one.
  if (!p) return;
  auto show = [](const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->SetActive(on);
  };
  // A mark shows for news and also until the window has been visited for the first time.
  show(alertUnlocks, !p->newUnlockables.empty() || !p->menuMeta.hasVisitedUnlocks);
  show(alertQuests, p->HasUnclaimedQuests() || !p->menuMeta.hasVisitedQuests);
  show(alertShop, !p->newShopItems.empty() || !p->menuMeta.hasVisitedShop);
}

// ---- coin bursts ----
void UiParticleAttractor::AddParticleSystem(engine::Component* system) {
  if (system) particleSystems.emplace_back(system);
}

void UiParticleAttractor::RemoveParticleSystem(engine::Component* system) {
  for (auto it = particleSystems.begin(); it != particleSystems.end(); ++it)
    if (it->get() == system) {
      // The erase invalidates the iterator, hence the return at once; a system added twice keeps
      // its other entry.
      particleSystems.erase(it);
      return;
    }
}

void UiParticleAttractor::Update() {
  engine::Transform* goal = target.get();
  if (!goal) return;
  const float dt = engine::Time::unscaledDeltaTime();
  // At 60 frames a second the step is 0.15 of the gap. From a frame of a ninth of a second on, the
  // clamp makes it 1 and the particle lands on the target.
  const float step = std::clamp(pull * dt, 0.0f, 1.0f);
  for (const auto& h : particleSystems) {
    auto* ps = dynamic_cast<engine::ParticleSystem*>(h.get());
    if (!ps) continue;
    // The goal is brought into the system's own space, because the particle positions are compared
    // with it there.
    const engine::Vector3 local = ps->transform().InverseTransformPoint(goal->position());
    for (engine::Particle& p : ps->MutableParticles()) {
      if (p.age() < freeFlight) continue;
      // Its own speed is cleared so that it doesn't carry the particle off the pulled path.
      p.velocity = engine::Vector3::zero;
      p.position += (local - p.position) * step;
      if ((local - p.position).magnitude() < arriveDistance) p.remainingLifetime = 0;
    }
  }
}

void DestroyAfter::Update() {
  age_ += engine::Time::deltaTime();
  if (age_ >= lifetime) engine::Destroy(&gameObject());
}

void DestroyAfter::OnDestroy() {
  // The list is moved out first, so a callback that touches onDestroyed can't disturb the loop.
  auto actions = std::move(onDestroyed);
  for (auto& a : actions)
    if (a) a();
}

void MenuParticles::CoinEffect(engine::Vector3 position) {
  engine::GameObject* effect = coinEffect.get();
  engine::Transform* parent = cointEffectParent.get();
  UiParticleAttractor* attractor = coinAttractor.get();
  if (!effect || !parent || !attractor) return;
  engine::GameObject* clone = engine::Instantiate(*effect, parent);
  if (!clone) return;
  clone->SetActive(true);  // the template may be a hidden object of the scene
  clone->transform().SetPosition(position);
  if (clone->transform().childCount() == 0) return;
  engine::GameObject& child = clone->transform().GetChild(0)->gameObject();
  engine::Component* system = findParticleSystem ? findParticleSystem(child) : nullptr;
  if (!system) return;
  attractor->AddParticleSystem(system);
  if (auto* destroyer = clone->GetComponent<DestroyAfter>()) {
    // Handles are captured instead of pointers, since the attractor may be gone before the burst
    // is.
    engine::Handle<UiParticleAttractor> keep = attractor;
    engine::Handle<engine::Component> systemHandle = system;
    destroyer->onDestroyed.push_back([keep, systemHandle] {
      if (UiParticleAttractor* a = keep.get()) a->RemoveParticleSystem(systemHandle.get());
    });
  }
}
