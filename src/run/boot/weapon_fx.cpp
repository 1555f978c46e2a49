/*
 * Turns data/weapon_fx.json, a JSON object keyed by weapon kind, into flashes, trails, hits and
 * sounds on the attack objects. Load reads the file and hands its text to LoadText, which checks
 * it through a Reader and puts it in the process-wide table only when all of it is good. Dress
 * finds an object's record by the object's name and passes both to DressAttack if the object has a
 * WeaponAttack, otherwise to DressStanding. Loading has to come first, since Dress leaves objects
 * as they are while there is no table.
 */
#include "run/boot/weapon_fx.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "combat/aegis_attack.h"
#include "combat/chunkers_attack.h"
#include "combat/damage_auras.h"
#include "combat/dragons_breath.h"
#include "combat/laser_beam_attack.h"
#include "combat/projectile_arrows.h"
#include "combat/projectile_thrown.h"
#include "combat/weapon_attack.h"
#include "core/enums/weapon.h"
#include "core/util/my_color_utility.h"
#include "engine/audio/audio.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/render/render.h"
#include "engine/text/text.h"
#include "fx/attack_muzzle.h"
#include "fx/audio/random_sfx.h"
#include "fx/world_animation.h"

namespace {

using engine::json::Value;

// Reader::Sound lets through only a list with at least one clip and a volume from 0 to 1, so code
// that works from a loaded record may take the first clip without a test.
struct Sound {
  std::vector<std::string> clips;  // one is picked per play; a source's own clip is the first
  float volume = 1;
};

// The values here are the defaults for fields the file leaves out. Only the clips must be given: a
// muzzle without them is refused.
struct Muzzle {
  engine::Color color{1, 0.85f, 0.45f, 1};
  int count = 8;           // flash particles per play
  float size = 0.35f;      // particle size, metres
  float speed = 3;         // metres per second, outward
  float lifetime = 0.12f;  // seconds
  Sound sound;
  float muzzleCooldown = 0.1f;  // game seconds between two flashes of the kind
  float forward = 0.9f;         // metres ahead of the shot's start the flash bursts
};

// A hit of the kind's shots: sparks thrown back from where the shot struck (the hub turns the
// effect against the shot's flight), and the clip for a struck enemy or for anything else.
struct Hit {
  // Defaults again, except for the two clip names, which the file must give. The default timeout
  // of 0.5 s outlasts the default spark life of 0.25 s; the reader does not compare the two, so
  // keep that order when changing either.
  engine::Color color{1, 1, 1, 1};
  int count = 6;           // sparks per hit
  float size = 0.2f;       // spark size, metres
  float speed = 3;         // metres per second, outward
  float lifetime = 0.25f;  // seconds a spark lives
  float timeout = 0.5f;    // seconds before the effect goes back to its pool
  std::string enemyClip, wallClip;
  float volume = 0.5f;
};

struct Trail {
  engine::Color color{1, 1, 1, 1};  // at the newest point; the end fades to transparent
  float time = 0.2f;                // seconds a point stays
};

// An empty optional or a missing sound slot means the file is silent on that effect, and dressing
// then leaves that part of the object alone. The transparent comparison lets Slot search by
// string_view.
struct Record {
  EWeapon kind = EWeapon::None;
  std::optional<Muzzle> muzzle;
  std::optional<Trail> trail;
  std::optional<Hit> hit;
  std::map<std::string, Sound, std::less<>> sounds;
};

// The sound slots each kind's objects have, by the names the file uses.
const std::map<EWeapon, std::set<std::string, std::less<>>>& SoundSlots() {
  // These names have to match the ones DressAttack and DressStanding ask Slot for. A name found
  // only here would load and never be heard; one found only there would be refused at load.
  static const std::map<EWeapon, std::set<std::string, std::less<>>> slots = {
      {EWeapon::Axe, {"throw", "loop"}},
      {EWeapon::DragonsBreath, {"start", "loop"}},
      {EWeapon::Chakram, {"spawn", "loop"}},
      {EWeapon::Aegis, {"use", "regen"}},
      {EWeapon::Whip, {"loop"}},
  };
  return slots;
}

// The three kinds go with the three projectile classes ProjectileTrail knows, so another kind with
// a trail needs an entry in both.
bool HasTrailSlot(EWeapon kind) {
  return kind == EWeapon::Axe || kind == EWeapon::Bananarang || kind == EWeapon::Bow;
}

// The kinds whose shots show their attack's hit where they strike: the others have no attack
// object (the standing kinds), show no hit (the katana) or show the hub's default hit.
bool HasHitSlot(EWeapon kind) {
  // A kind that is not listed counts as having a hit, so one newly added to the enum accepts a hit
  // record until it is named here.
  switch (kind) {
    case EWeapon::Aura:
    case EWeapon::Frostwalker:
    case EWeapon::Aegis:
    case EWeapon::Chakram:
    case EWeapon::DragonsBreath:
    case EWeapon::Whip:
    case EWeapon::Katana:
    case EWeapon::Axe:
    case EWeapon::Flamewalker:
    case EWeapon::LightningStaff:
    case EWeapon::Rockets:
    case EWeapon::BlackHole:
    case EWeapon::None:
      return false;
    default:
      return true;
  }
}

// The aura kinds stand instead of shooting: of them only the ice aura has a muzzle.
bool HasMuzzleSlot(EWeapon kind) {
  // Unlisted kinds are accepted here too. The list differs from the one for hits: Katana, Axe and
  // Frostwalker are refused a hit but take a muzzle.
  switch (kind) {
    case EWeapon::Aura:
    case EWeapon::Aegis:
    case EWeapon::Chakram:
    case EWeapon::DragonsBreath:
    case EWeapon::Whip:
    case EWeapon::None:
      return false;
    default:
      return true;
  }
}

// Null means nothing is loaded, which is not the same as an empty table: a file holding just {}
// loads and leaves every object undressed. The reference to the pointer lets LoadText replace the
// table and Clear drop it.
std::unique_ptr<std::map<EWeapon, Record>>& Doc() {
  static std::unique_ptr<std::map<EWeapon, Record>> doc;  // process scope: loaded at boot
  return doc;
}

// ---- Reading -------------------------------------------------------------------------------------
struct Reader {
  // Empty means no fault so far. The checks do not throw, so reading can go on after a fault;
  // whoever uses the result has to ask ok() first.
  std::string error;
  // Held by reference, so the function must outlive the reader. LoadText keeps to this by using
  // the reader only within its own call.
  const std::function<bool(std::string_view)>& clipExists;
  bool ok() const { return error.empty(); }
  void Fail(const std::string& path, const std::string& what) {
    // The first fault is kept and later ones dropped, as they may only follow from it. A muzzle on
    // Aura reads "weapon_fx.json: Aura.muzzle: the kind has no muzzle".
    if (error.empty()) error = "weapon_fx.json: " + path + ": " + what;
  }
  // A missing field is no fault and leaves out at its default; a bad one leaves it unchanged too,
  // but records the fault. The bound is inclusive.
  void Float(const Value& o, const std::string& path, const char* key, float& out, float least) {
    const Value* v = o.Find(key);
    if (!v) return;
    // Written as "not at least" because a NaN compares false with everything and is refused this
    // way as well.
    if (!v->IsNumber() || !(v->AsDouble() >= least))
      return Fail(path + "." + key, engine::Format("expected a number of at least {0}", least));
    out = static_cast<float>(v->AsDouble());
  }
  void Color(const Value& o, const std::string& path, engine::Color& out) {
    const Value* v = o.Find("color");
    if (!v) return;
    if (v->type() != Value::Type::String) return Fail(path + ".color", "expected a colour");
    const engine::Color c = MyColorUtility::GetHexToColor(v->AsString());
    // Transparent black is taken as the sign of text that is no colour, so a file that wants that
    // very colour has to spell it exactly #00000000.
    if (c == engine::Color(0, 0, 0, 0) && v->AsString() != "#00000000")
      return Fail(path + ".color", "not a colour");
    out = c;
  }
  // Refusing unknown fields catches misspellings: "colour" for "color" would otherwise pass unseen
  // and leave the default in place.
  void Keys(const Value& o, const std::string& path, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : o.Members()) {
      (void)value;
      bool found = false;
      for (const char* k : known) found = found || key == k;
      if (!found) Fail(path + "." + key, "unknown field");
    }
  }
  // The type is written ::Sound because inside Reader the plain name means this method.
  void Sound(const Value& o, const std::string& path, ::Sound& out) {
    Keys(o, path, {"clips", "volume"});
    const Value* clips = o.Find("clips");
    if (!clips || clips->type() != Value::Type::Array || clips->Size() == 0)
      return Fail(path + ".clips", "expected a list of clip names");
    for (const Value& c : clips->Items()) {
      if (c.type() != Value::Type::String) return Fail(path + ".clips", "expected a list of clip names");
      // Checked while loading, so that a misspelt clip stops the load with its path and name and
      // is not just missing when the weapon is used.
      if (!clipExists(c.AsString())) return Fail(path + ".clips", "unknown clip \"" + c.AsString() + "\"");
      out.clips.push_back(c.AsString());
    }
    // Float checks the lower end of the range; the upper end needs the test after it.
    Float(o, path, "volume", out.volume, 0);
    if (out.volume > 1) Fail(path + ".volume", "expected a volume from 0 to 1");
  }
};

// Faults go to r, and the record returned after one may be half filled, so the caller must test
// r.ok() before storing it. An effect the kind has no place for is refused before its contents are
// looked at.
Record ReadRecord(Reader& r, EWeapon kind, const Value& v, const std::string& path) {
  Record record;
  record.kind = kind;
  if (v.type() != Value::Type::Object) {
    r.Fail(path, "expected an object");
    return record;
  }
  r.Keys(v, path, {"muzzle", "trail", "hit", "sounds"});
  if (const Value* m = v.Find("muzzle")) {
    const std::string at = path + ".muzzle";
    if (!HasMuzzleSlot(kind))
      r.Fail(at, "the kind has no muzzle");
    else if (m->type() != Value::Type::Object)
      r.Fail(at, "expected an object");
    else {
      Muzzle muzzle;
      r.Keys(*m, at,
             {"color", "count", "size", "speed", "lifetime", "forward", "clips", "volume", "muzzleCooldown"});
      r.Color(*m, at, muzzle.color);
      // Float writes only floats, so the count takes a detour and loses its fraction: 8.9 becomes
      // 8. The least value of 1 is tested before the cut, so the result cannot fall to 0.
      float count = static_cast<float>(muzzle.count);
      r.Float(*m, at, "count", count, 1);
      muzzle.count = static_cast<int>(count);
      r.Float(*m, at, "size", muzzle.size, 0);
      r.Float(*m, at, "speed", muzzle.speed, 0);
      r.Float(*m, at, "lifetime", muzzle.lifetime, 0);
      muzzle.forward = 0.9f;
      // Read without Float because this distance has no least value: a negative number is allowed
      // and puts the flash behind the shot's start.
      if (const Value* f = m->Find("forward"); f && !f->IsNumber())
        r.Fail(at + ".forward", "expected a number");
      else if (f)
        muzzle.forward = static_cast<float>(f->AsDouble());
      r.Float(*m, at, "muzzleCooldown", muzzle.muzzleCooldown, 0);
      // The shot sound shares the muzzle's object: "clips" and "volume" sit beside the flash.
      Value sound = Value::Object();
      // Copied into an object of their own because Reader::Sound refuses every key but these two;
      // given the whole muzzle it would stop at "color" or "size". Absent clips stay absent here,
      // and Sound then reports them.
      if (const Value* clips = m->Find("clips")) sound.Set("clips", *clips);
      if (const Value* volume = m->Find("volume")) sound.Set("volume", *volume);
      r.Sound(sound, at, muzzle.sound);
      record.muzzle = muzzle;
    }
  }
  if (const Value* t = v.Find("trail")) {
    const std::string at = path + ".trail";
    if (!HasTrailSlot(kind))
      r.Fail(at, "the kind has no trail");
    else if (t->type() != Value::Type::Object)
      r.Fail(at, "expected an object");
    else {
      Trail trail;
      r.Keys(*t, at, {"color", "time"});
      r.Color(*t, at, trail.color);
      r.Float(*t, at, "time", trail.time, 0.01f);
      record.trail = trail;
    }
  }
  if (const Value* h = v.Find("hit")) {
    const std::string at = path + ".hit";
    if (!HasHitSlot(kind))
      r.Fail(at, "the kind shows no hit of its own");
    else if (h->type() != Value::Type::Object)
      r.Fail(at, "expected an object");
    else {
      Hit hit;
      r.Keys(*h, at,
             {"color", "count", "size", "speed", "lifetime", "timeout", "enemyClip", "wallClip", "volume"});
      r.Color(*h, at, hit.color);
      float count = static_cast<float>(hit.count);
      r.Float(*h, at, "count", count, 1);
      hit.count = static_cast<int>(count);
      r.Float(*h, at, "size", hit.size, 0);
      r.Float(*h, at, "speed", hit.speed, 0);
      r.Float(*h, at, "lifetime", hit.lifetime, 0);
      // A hit that never went back would hold its pool's place for good.
      r.Float(*h, at, "timeout", hit.timeout, 0.01f);
      r.Float(*h, at, "volume", hit.volume, 0);
      if (hit.volume > 1) r.Fail(at + ".volume", "expected a volume from 0 to 1");
      // Both names are required. A kind that sounds the same on enemies and walls has to give the
      // clip twice.
      for (auto [key, out] : {std::pair{"enemyClip", &hit.enemyClip}, std::pair{"wallClip", &hit.wallClip}}) {
        const Value* c = h->Find(key);
        if (!c || c->type() != Value::Type::String) {
          r.Fail(at + "." + key, "expected a clip name");
          break;
        }
        if (!r.clipExists(c->AsString())) {
          r.Fail(at + "." + key, "unknown clip \"" + c->AsString() + "\"");
          break;
        }
        *out = c->AsString();
      }
      record.hit = hit;
    }
  }
  if (const Value* s = v.Find("sounds")) {
    const std::string at = path + ".sounds";
    auto slots = SoundSlots().find(kind);
    if (slots == SoundSlots().end())
      r.Fail(at, "the kind has no standing sounds");
    else if (s->type() != Value::Type::Object)
      r.Fail(at, "expected an object");
    else
      for (const auto& [slot, value] : s->Members()) {
        // The kind's own slots decide: "throw" is accepted for Axe and refused for Whip.
        if (!slots->second.count(slot)) {
          r.Fail(at + "." + slot, "unknown sound of the kind");
          break;
        }
        if (value.type() != Value::Type::Object) {
          r.Fail(at + "." + slot, "expected an object");
          break;
        }
        // Indexing creates the slot's entry before it is read. After a fault an empty entry may
        // remain, but LoadText then drops the record.
        r.Sound(value, at + "." + slot, record.sounds[slot]);
      }
  }
  return record;
}

// ---- Dressing ------------------------------------------------------------------------------------
engine::AudioSource* AddSource(engine::GameObject& go, const Sound& sound, bool loop) {
  auto* source = go.AddComponent<engine::AudioSource>();
  source->volume = sound.volume;
  source->loop = loop;
  // The first clip is the one the source starts with; a RandomSfx on the same object holds the
  // full list.
  if (!sound.clips.empty()) source->clip = engine::AudioClip::Find(sound.clips.front());
  // With no mixer the source is returned without a group.
  if (engine::AudioMixer* mixer = engine::AudioSystem::mixer())
    source->outputAudioMixerGroup = mixer->FindGroup("GameSfx");
  return source;
}

// An object that plays one of its clips at a random pitch whenever it is played.
RandomSfx* AddRandomSfx(engine::GameObject& go, const Sound& sound) {
  // The source is made first because the RandomSfx plays through it.
  engine::AudioSource* source = AddSource(go, sound, false);
  auto* sfx = go.AddComponent<RandomSfx>();
  sfx->s = source;
  // Clips that cannot be found are left out, so the list can be shorter than the record's.
  for (const std::string& name : sound.clips)
    if (engine::AudioClip* clip = engine::AudioClip::Find(name)) sfx->sounds.emplace_back(clip);
  return sfx;
}

// Each sound gets a child object of its own, so it can have its own source and be switched on or
// off without touching the parent.
engine::GameObject* SoundChild(engine::GameObject& parent, const char* name) {
  return engine::GameObject::Create(name, &parent.transform());
}

// The flash and the shot sound on `go`: a burst of particles thrown forward from a little ahead of
// the shot's start (which is inside the player's body), and the clips.
void BuildMuzzle(engine::GameObject& go, const Muzzle& m) {
  engine::GameObject* flash = engine::GameObject::Create("Flash", &go.transform());
  flash->transform().SetLocalPosition({0, 0, m.forward});
  auto* ps = flash->AddComponent<engine::ParticleSystem>();
  ps->main.loop = false;
  ps->main.duration = 0.2f;
  ps->main.playOnAwake = false;  // played by the muzzle
  ps->main.startColor = m.color;
  // Speed, size and life each vary from a fraction of the given value up to the value itself. With
  // the defaults a particle leaves at 1.5 to 3 m/s and lives 0.084 to 0.12 s, so it gets at most
  // 0.36 m from where it started.
  ps->main.startSpeed = engine::ParticleRange(m.speed * 0.5f, m.speed);
  ps->main.startSize = engine::ParticleRange(m.size * 0.6f, m.size);
  ps->main.startLifetime = engine::ParticleRange(m.lifetime * 0.7f, m.lifetime);
  // In world space, particles already out stay on their course when the muzzle moves or turns.
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->shape.shapeType = engine::ParticleSystemShapeType::Cone;
  ps->shape.angle = 30;
  ps->shape.radius = 0.05f;
  // No steady stream: the single burst at time 0 throws all the particles at once.
  ps->emission.rateOverTime = 0;
  ps->emission.SetBursts({{0.0f, m.count}});
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  // Must come before the muzzle is filled in, because its randomSfx is looked up on this same
  // object.
  AddRandomSfx(go, m.sound);
  auto* muzzle = go.AddComponent<AttackMuzzle>();
  muzzle->ps = ps;
  muzzle->randomSfx = go.GetComponent<RandomSfx>();
}

// The sparks, the sound and the pooled hit on `go`. The sound's one clip is swapped for the enemy
// or the wall clip at each play.
void BuildHit(engine::GameObject& go, const Hit& h) {
  // The particles sit on the hit object itself, not on a child as the flash does, since they need
  // no offset from the point struck.
  auto* ps = go.AddComponent<engine::ParticleSystem>();
  ps->main.loop = false;
  ps->main.duration = 0.2f;
  ps->main.playOnAwake = false;  // played by the hit
  ps->main.startColor = h.color;
  ps->main.startSpeed = engine::ParticleRange(h.speed * 0.5f, h.speed);
  ps->main.startSize = engine::ParticleRange(h.size * 0.6f, h.size);
  ps->main.startLifetime = engine::ParticleRange(h.lifetime * 0.7f, h.lifetime);
  ps->main.simulationSpace = engine::ParticleSystemSimulationSpace::World;
  ps->shape.shapeType = engine::ParticleSystemShapeType::Cone;
  // Wider than the muzzle's 30 degrees, so sparks scatter more than a flash.
  ps->shape.angle = 45;
  ps->shape.radius = 0.05f;
  ps->emission.rateOverTime = 0;
  ps->emission.SetBursts({{0.0f, h.count}});
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.to = engine::Color(1, 1, 1, 0);
  AddRandomSfx(go, Sound{{h.enemyClip}, h.volume});
  auto* hit = go.AddComponent<AttackHit>();
  hit->timeout = h.timeout;
  hit->ps = ps;
  // Both clips are looked up once here, so the hit holds them ready and needs no search by name
  // when it plays.
  hit->enemyHitSfx = engine::AudioClip::Find(h.enemyClip);
  hit->wallHitSfx = engine::AudioClip::Find(h.wallClip);
}

// A null trail is accepted because ProjectileTrail answers null for a projectile of another class.
void DressTrail(engine::TrailRenderer* trail, const Trail& t) {
  if (!trail) return;
  trail->startColor = t.color;
  // The same colour with zero alpha: fading to transparent black would darken the tail on its way
  // out.
  trail->endColor = engine::Color(t.color.r, t.color.g, t.color.b, 0);
  trail->time = t.time;
  // Points closer than 5 cm to the last one are not added, which keeps the vertex count of a slow
  // projectile down.
  trail->minVertexDistance = 0.05f;
  auto* reset = trail->gameObject().AddComponent<ResetTrail>();
  reset->trailRenderer = trail;
}

engine::TrailRenderer* ProjectileTrail(engine::GameObject& projectile) {
  if (auto* axe = projectile.GetComponent<ProjectileAxe>()) return axe->trailRenderer.get();
  if (auto* banana = projectile.GetComponent<ProjectileBanana>()) return banana->trailRenderer.get();
  if (auto* arrow = projectile.GetComponent<ProjectileArrow>()) return arrow->trailRenderer.get();
  return nullptr;
}

// Null when the file gives no such sound. The pointer leads into the loaded table, so it is good
// only until the table is replaced or cleared; the dressing code uses it at once and does not keep
// it.
const Sound* Slot(const Record& r, std::string_view slot) {
  auto it = r.sounds.find(slot);
  return it == r.sounds.end() ? nullptr : &it->second;
}

// Muzzle and hit become templates that the attack refers to, named after the kind, such as
// "muzzles/Bow". Trail and sounds go straight onto the attack's projectile prefab, so they are
// there before projectiles are made from it.
void DressAttack(engine::GameObject& made, WeaponAttack& attack, const Record& r) {
  if (r.muzzle) {
    engine::GameObject* muzzle =
        engine::GameObject::CreateTemplate("muzzles/" + std::string(engine::EnumName(r.kind)));
    BuildMuzzle(*muzzle, *r.muzzle);
    attack.prefabMuzzle = muzzle;
    attack.muzzleCooldown = r.muzzle->muzzleCooldown;
  }
  if (r.hit) {
    engine::GameObject* hit =
        engine::GameObject::CreateTemplate("hits/" + std::string(engine::EnumName(r.kind)));
    BuildHit(*hit, *r.hit);
    attack.prefabHit = hit;
  }
  engine::GameObject* projectile = attack.prefabProjectile.get();
  // An attack without a projectile still has its muzzle and hit from the steps above.
  if (!projectile) return;
  if (r.trail) DressTrail(ProjectileTrail(*projectile), *r.trail);
  if (auto* axe = projectile->GetComponent<ProjectileAxe>()) {
    if (const Sound* s = Slot(r, "throw")) {
      engine::GameObject* go = SoundChild(*projectile, "ThrowSfx");
      AddRandomSfx(*go, *s);
      axe->sfx = go;
    }
    if (const Sound* s = Slot(r, "loop")) {
      // Switched on by the burst's first axe; it stops with that axe's return to its pool.
      engine::GameObject* go = SoundChild(*projectile, "LoopSfx");
      // Works together with the SetActive(false) that follows: the loop starts when the object is
      // switched on, so no separate play call is needed.
      AddSource(*go, *s, true)->playOnAwake = true;
      go->SetActive(false);
      axe->sfxLoop = go;
    }
  }
  (void)made;
}

// The components found on the object decide what is built. The tests are independent, and an
// object with none of these components stays as it was.
void DressStanding(engine::GameObject& made, const Record& r) {
  if (auto* ice = made.GetComponent<IceAura>(); ice && r.muzzle) {
    engine::GameObject* muzzle = SoundChild(made, "Muzzle");
    BuildMuzzle(*muzzle, *r.muzzle);
    ice->attackMuzzle = muzzle;
  }
  if (auto* breath = made.GetComponent<ProjectileDragonsBreath>()) {
    const Sound* start = Slot(r, "start");
    const Sound* loop = Slot(r, "loop");
    if (start || loop) {
      // One source serves both clips. Its volume is the start sound's, or the loop's when the file
      // gives no start sound.
      engine::AudioSource* source = AddSource(made, start ? *start : *loop, false);
      breath->sfx = source;
      // Only the first clip of each list is used here; further names in the file have no effect on
      // this component.
      if (start) breath->sfxStart = engine::AudioClip::Find(start->clips.front());
      if (loop) breath->sfxLoop = engine::AudioClip::Find(loop->clips.front());
    }
  }
  if (auto* chunkers = made.GetComponent<ChunkersAttack>())
    if (RotatingProjectiles* ring = chunkers->rotatingProjectiles.get()) {
      // Spawn and loop get separate sources, so each has its own volume and the loop can run on
      // while the spawn sound plays.
      if (const Sound* s = Slot(r, "spawn"))
        ring->audioSpawn = AddSource(*SoundChild(made, "RingSpawnSfx"), *s, false);
      if (const Sound* s = Slot(r, "loop"))
        ring->audioLoop = AddSource(*SoundChild(made, "RingLoopSfx"), *s, true);
    }
  if (auto* laser = made.GetComponent<LaserBeamAttack>())
    if (const Sound* s = Slot(r, "loop"))
      laser->audioLoop = AddSource(*SoundChild(made, "BeamLoopSfx"), *s, true);
  if (auto* aegis = made.GetComponent<AegisAttack>()) {
    // The two shield sounds are handed over as whole objects, each with its own RandomSfx, and
    // either may be missing.
    if (const Sound* s = Slot(r, "use")) {
      engine::GameObject* go = SoundChild(made, "ShieldUseSfx");
      AddRandomSfx(*go, *s);
      aegis->shieldUseSfx = go;
    }
    if (const Sound* s = Slot(r, "regen")) {
      engine::GameObject* go = SoundChild(made, "ShieldRegenSfx");
      AddRandomSfx(*go, *s);
      aegis->shieldRegenSfx = go;
    }
  }
}

}  // namespace

// All or nothing: the records gather in a table of their own, and the current one is replaced only
// at the end. After a failed reload the former table is still in force.
engine::Status WeaponFx::LoadText(std::string_view text,
                                  const std::function<bool(std::string_view)>& clipExists) {
  auto parsed = engine::json::Parse(text, "weapon_fx.json");
  if (!parsed) return engine::Status::Fail(parsed.message());
  if (parsed->type() != Value::Type::Object)
    return engine::Status::Fail("weapon_fx.json: expected an object");
  Reader r{"", clipExists};
  auto doc = std::make_unique<std::map<EWeapon, Record>>();
  for (const auto& [name, v] : parsed->Members()) {
    const auto kind = engine::ParseEnumExact<EWeapon>(name);
    // "None" is a name the enum knows, so parsing alone would let it through.
    if (!kind || *kind == EWeapon::None) {
      r.Fail(name, "unknown weapon kind");
      break;
    }
    Record record = ReadRecord(r, *kind, v, name);
    // Stops at the first faulty kind, before its half-read record can be stored.
    if (!r.ok()) break;
    (*doc)[*kind] = std::move(record);
  }
  if (!r.ok()) return engine::Status::Fail(r.error);
  Doc() = std::move(doc);
  return engine::Status::Ok();
}

// A clip named "bow_shot" is expected at audio/bow_shot.ogg under the content folder.
engine::Status WeaponFx::Load(const std::string& contentFolder) {
  const std::string path = contentFolder + "/data/weapon_fx.json";
  auto text = engine::FileSystem::Current().ReadAll(path);
  if (!text) return engine::Status::Fail("Could not read " + path + ": " + text.message());
  const std::filesystem::path audio = std::filesystem::path(contentFolder) / "audio";
  return LoadText(*text, [&audio](std::string_view clip) {
    // With the error code a path that cannot be examined counts as a missing clip and does not
    // throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(audio / (std::string(clip) + ".ogg"), ec);
  });
}

bool WeaponFx::loaded() {
  return Doc() != nullptr;
}

// Objects already dressed keep their effects; those made afterwards stay plain until the next
// load.
void WeaponFx::Clear() {
  Doc().reset();
}

void WeaponFx::Dress(std::string_view name, engine::GameObject& made) {
  if (!Doc() || !name.starts_with("attacks/")) return;
  // 8 is the length of "attacks/", so "attacks/Axe" leaves "Axe". A name that is not exactly a
  // weapon kind is passed over without an error.
  const auto kind = engine::ParseEnumExact<EWeapon>(name.substr(8));
  if (!kind) return;
  auto it = Doc()->find(*kind);
  // A kind the file does not mention is no fault; its objects stay undressed.
  if (it == Doc()->end()) return;
  if (WeaponAttack* attack = made.GetComponent<WeaponAttack>())
    DressAttack(made, *attack, it->second);
  else
    DressStanding(made, it->second);
}
