/*
 * Loads content packages from the mods folder and registers them with the game's data. Install
 * subscribes Load to the data announcement; Load goes through the switched-on folders, and
 * LoadPackage reads each manifest and picks the loader for a map, an item, a weapon or a
 * character. The loaders check the definition first, then the declared files, then build the
 * record and register it as the last step that can be refused. A failed check throws, which ends
 * that package alone, and whatever it had built is released. Bundles and map builds of accepted
 * packages are held in static lists until Reset.
 */
#include "mods/content/android_content_mods.h"

#include <cerrno>
#include <cmath>
#include <memory>
#include <set>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/assets/assets.h"
#include "engine/crypto/crypto.h"
#include "engine/io/io.h"
#include "engine/launch/launch.h"
#include "engine/log/log.h"
#include "engine/prefs/prefs.h"
#include "engine/text/text.h"
#include "mods/content/vantrelo_content_ids.h"
#include "mods/content/vantrelo_map_builds.h"
#include "mods/lua/android_lua_mods.h"

namespace {

using M = AndroidContentMods;

// Callers rely on this not returning: the lines after a check dereference what the check has just
// tested.
[[noreturn]] void Fail(const std::string& message) {
  throw M::Failure(message);
}

// An entry that is missing, a link, below a link or not a regular file.
bool Absent(int code) {
  // LoadPackage passes over such a manifest in silence, while CheckFile refuses the package, since
  // a declared file has to be there.
  return code == ENOENT || code == ENOTDIR || code == ELOOP || code == EINVAL;
}

// Manifest fields left out and fields left empty count the same.
bool Given(const std::optional<std::string>& s) {
  return s && !s->empty();
}

// A content id of the package, or the content-id rule's message.
void CheckId(int32_t (*make)(std::string_view, std::string_view), const std::string& packageId,
             const std::optional<std::string>& contentId) {
  // Only the rule check matters here, so the id itself is dropped. A missing id is checked as an
  // empty one.
  try {
    (void)make(packageId, contentId.value_or(""));
  } catch (const std::invalid_argument& e) {
    Fail(e.what());
  }
}

bool IsEffect(const std::optional<std::string>& e) {
  return e && (*e == "lightning" || *e == "fireball" || *e == "arrow");
}

// The order must match the flags array in LoadItem, which is indexed by the position in this list:
// "on_hit" at index 2 sets luaOnHit.
constexpr const char* kItemHooks[] = {
    "stack_changed",  "pre_attack",           "on_hit", "level_up", "enemy_killed",
    "player_damaged", "before_player_damage", "tick"};
// The order must match the flags array in LoadMap, as with the item hooks.
constexpr const char* kMapHooks[] = {"stage_spawn_multiplier",       "stage_enemy_health_multiplier",
                                     "stage_enemy_speed_multiplier", "stage_enemy_damage_multiplier",
                                     "enemy_health_multiplier",      "enemy_speed_multiplier",
                                     "enemy_damage_multiplier"};

// A stat by exact member name or by a defined number.
std::optional<EStat> StatByNameOrNumber(const std::string& text) {
  // Names come first. The number form is used by the passive's bonuses only; item bonuses accept
  // names alone.
  if (auto byName = engine::ParseEnumExact<EStat>(text)) return byName;
  if (text.empty()) return std::nullopt;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  // Only digits after an optional minus sign get as far as the parser, so "+5" or " 5" is refused
  // here.
  for (std::size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  auto number = engine::ParseInt32Strict(text);
  if (!number) return std::nullopt;
  const auto stat = static_cast<EStat>(*number);
  // A number that parses but belongs to no member is refused as well, so the cast above never
  // leaks an undefined stat.
  return engine::IsDefined(stat) ? std::optional<EStat>(stat) : std::nullopt;
}

// The declared file's bytes are checked (and kept when asked); returns the full path.
std::string CheckFile(const std::string& modsFolder, const std::string& id,
                      const std::map<std::string, M::FileSpec>& files, const std::optional<std::string>& path,
                      uint64_t limit, std::string* keep) {
  if (!path) Fail("missing declared file");
  const auto declared = files.find(*path);
  // The limit applies to the declared size, before the file is opened. The real length has to
  // equal that size further down, so it is bound by the same limit.
  if (declared == files.end() || static_cast<uint64_t>(declared->second.size) > limit)
    Fail("missing declared file");
  const M::FileSpec& spec = declared->second;
  const uint64_t size = static_cast<uint64_t>(spec.size);
  auto stream = engine::FileSystem::Current().OpenUnder(modsFolder, id + "/" + *path);
  if (!stream) {
    if (Absent(stream.error().code)) Fail("content size mismatch");
    Fail(stream.error().message);
  }
  auto length = (*stream)->Length();
  if (!length) Fail(length.error().message);
  // Comparing lengths first refuses a file of the wrong size without reading or hashing it.
  if (*length != size) Fail("content size mismatch");
  engine::Sha256 digest;
  std::vector<char> chunk(65536);
  uint64_t read = 0;
  while (read < size) {
    // Reads at most one chunk and never past the declared size: a file of 70000 bytes takes at
    // least two reads, for example 65536 and then 4464.
    auto n = (*stream)->Read(chunk.data(),
                             static_cast<std::size_t>(std::min<uint64_t>(chunk.size(), size - read)));
    if (!n) Fail(n.error().message);
    if (*n == 0) Fail("content size mismatch");  // it shrank after it was measured
    digest.Update(std::string_view(chunk.data(), *n));
    // Bytes are handed over before the hash is known, so the caller may use them only once this
    // function has returned.
    if (keep) keep->append(chunk.data(), *n);
    read += *n;
  }
  const std::string hex = digest.FinishHex();
  // DeclaredFiles has already refused entries without a hash, so this dereference needs no check
  // of its own.
  const std::string& want = *spec.sha256;
  bool same = hex.size() == want.size();
  for (std::size_t i = 0; same && i < hex.size(); ++i) {
    // Capital letters in the declared hash are lowered before the comparison, so "AB" in the
    // manifest matches "ab" in the digest.
    const char c = want[i] >= 'A' && want[i] <= 'Z' ? static_cast<char>(want[i] - 'A' + 'a') : want[i];
    same = c == hex[i];
  }
  if (!same) Fail("content hash mismatch");
  return modsFolder + "/" + id + "/" + *path;
}

// The script's text: strictly decoded and free of NUL.
std::string DecodeScript(const std::string& bytes) {
  auto text = engine::DecodeUtf8Strict(bytes);
  if (!text) Fail(text.error().message);
  if (text->find('\0') != std::string::npos) Fail("invalid Lua source");
  return *text;
}

// "main.lua", checked and decoded.
std::string Script(const std::string& modsFolder, const std::string& id,
                   const std::map<std::string, M::FileSpec>& files) {
  std::string bytes;
  // The script is held to the same size limit as the manifest.
  CheckFile(modsFolder, id, files, std::string("main.lua"), M::MaxManifest, &bytes);
  return DecodeScript(bytes);
}

// What a package made before its registration returned. Released unless the package kept it:
// the sprites leave the table and the textures are destroyed.
struct Made {
  std::vector<engine::Handle<engine::Texture2D>> textures;
  // Holds only names this package added itself. DecodeIcon leaves out a name that was already
  // taken, so a failed second load does not remove the first copy's picture.
  std::vector<std::string> sprites;
  engine::AssetBundle* bundle = nullptr;  // unloaded with everything taken from it
  // Set only after the registry has accepted the record. Any exit before that, by exception too,
  // releases everything listed above.
  bool kept = false;

  Made() = default;
  // A copy would release the same bundle, sprites and textures a second time.
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  ~Made() {
    if (kept) return;
    if (bundle) bundle->Unload(true);
    // Sprites go before the textures they are drawn from, so the table never names a destroyed
    // texture.
    for (const std::string& name : sprites) engine::AssetSprites::Remove(name);
    for (auto& texture : textures)
      if (engine::Texture2D* t = texture.get()) engine::DestroyAsset(t);
  }
};

// A declared image, checked and decoded (at most 2048 pixels either way); `message` on any fault.
engine::Texture2D* DecodeImage(Made& made, const std::string& modsFolder, const std::string& id,
                               const std::map<std::string, M::FileSpec>& files,
                               const std::optional<std::string>& path, const engine::ImageOptions& options,
                               const char* message) {
  std::string bytes;
  // A missing or altered file fails with the messages of CheckFile; the caller's message is for
  // bytes that match their hash but do not decode as an image.
  CheckFile(modsFolder, id, files, path, M::MaxImage, &bytes);
  auto texture = engine::Images::Decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), options);
  if (!texture) Fail(message);
  // Handed to made straight after decoding, so that a later failure still releases the texture.
  made.textures.emplace_back(*texture);
  (*texture)->SetName(id + "/" + *path);
  return *texture;
}

// An icon: a sprite named "<package>/<path>" over the decoded image, without mipmaps.
std::string DecodeIcon(Made& made, const std::string& modsFolder, const std::string& id,
                       const std::map<std::string, M::FileSpec>& files,
                       const std::optional<std::string>& path, engine::FilterMode filter,
                       const char* message) {
  engine::ImageOptions options;
  options.filter = filter;
  engine::Texture2D* texture = DecodeImage(made, modsFolder, id, files, path, options, message);
  const std::string name = id + "/" + *path;
  // A package loaded twice keeps its first copy's picture; the second is refused by the registry.
  if (engine::AssetSprites::Add(name, texture)) made.sprites.push_back(name);
  return name;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#RRGGBB", opaque.
std::optional<engine::Color> HtmlColor(const std::string& text) {
  // "#FF8000" gives 255, 128 and 0, so the channels are 1, about 0.502 and 0. Short forms, names
  // and an alpha part are refused.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  float channels[3];
  for (int k = 0; k < 3; ++k) {
    const int hi = HexDigit(text[static_cast<std::size_t>(1 + 2 * k)]);
    const int lo = HexDigit(text[static_cast<std::size_t>(2 + 2 * k)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color(channels[0], channels[1], channels[2], 1);
}

DataManager& Registry() {
  // Checked at the time of use, so a package loaded without the registry fails with a message
  // instead of a null dereference.
  if (!DataManager::Instance) Fail("Game data not loaded");
  return *DataManager::Instance;
}

bool WeaponNumbers(const M::WeaponSpec& w) {
  // Both ends of each range are allowed, and the lowest cooldown of 0.05 keeps the value above
  // zero.
  return M::Finite(w.damage, 0, 10000) && M::Finite(w.cooldown, 0.05, 100) && M::Finite(w.range, 0.1, 100) &&
         M::Finite(w.chainRange, 0, 100) && M::Finite(w.chainProc, 0, 1) && w.bounces >= 0 && w.bounces <= 16;
}

// Builds a character with its weapon, optional passive and default skin from one manifest.
// Definition checks come first because they need no files. The files are then verified, and only
// after that are the bundle and pictures loaded. The registry takes character, weapon and skin in
// a single call at the end.
void LoadCharacter(const std::string& modsFolder, const std::string& id, const M::Manifest& manifest) {
  // LoadPackage calls this only when the manifest has both a character and a weapon, so neither
  // dereference is checked here.
  const M::CharacterSpec& c = *manifest.character;
  const M::WeaponSpec& w = *manifest.weapon;
  // 1. The weapon's appearance.
  if ((Given(w.icon) && !M::Text(w.icon, 120)) ||
      (Given(w.soundClip) && !(M::Text(w.soundClip, 120) && w.effect && *w.effect == "lightning")))
    Fail("invalid weapon appearance");
  // 2. Content ids.
  CheckId(&VantreloContentIds::Character, id, c.id);
  // The weapon's id is also used for the passive's number further down, so it has to pass the rule
  // before anything is built.
  CheckId(&VantreloContentIds::Weapon, id, w.id);
  // 3 to 5. Texts, the effect and the numbers.
  if (!M::Text(c.name, 80) || !M::Text(c.description, 500) || !M::Text(w.name, 80) ||
      !M::Text(w.description, 500) || !M::Text(c.model, 120) || !M::Text(c.walk, 120) ||
      !IsEffect(w.effect) || !M::Finite(c.scale, 0.01, 10) || !WeaponNumbers(w))
    Fail("invalid content definition");
  // 6. Optional clips and the surfboard.
  for (const auto* name : {&c.idle, &c.run, &c.jump, &c.surf, &c.surfboard})
    if (Given(*name) && !M::Text(*name, 120)) Fail("invalid movement definition");
  // 7. The hat anchor.
  if (c.hat) {
    const M::HatSpec& h = *c.hat;
    if (!M::Text(h.bone, 120) || !M::Finite(h.offsetX, -20, 20) || !M::Finite(h.offsetY, -20, 20) ||
        !M::Finite(h.offsetZ, -20, 20) || !M::Finite(h.scale, 0.01, 10))
      Fail("invalid hat anchor");
  }
  // 8. The passive.
  std::vector<EStat> passiveStats;
  std::vector<float> passivePerLevel;
  if (manifest.passive) {
    const M::PassiveSpec& p = *manifest.passive;
    if (!M::Text(p.name, 80) || !M::Text(p.description, 500) || !p.perLevel || p.perLevel->empty() ||
        p.perLevel->size() > 16)
      Fail("invalid passive definition");
    // Holds parsed stats and not their texts, so a stat given once by name and once by number
    // still counts as a duplicate.
    std::set<EStat> seen;
    for (const auto& entry : *p.perLevel) {
      if (!entry || !entry->stat) Fail("invalid per-level bonus");
      const auto stat = StatByNameOrNumber(*entry->stat);
      if (!stat || !seen.insert(*stat).second || !M::Finite(entry->amount, -1, 1))
        Fail("invalid per-level bonus");
      passiveStats.push_back(*stat);
      // Pushed in step with passiveStats: the same index in both lists belongs to one bonus.
      passivePerLevel.push_back(entry->amount);
    }
  }
  // 9, 10. Files.
  const auto files = M::DeclaredFiles(manifest);
  std::string script;
  // The script's bytes are verified here but decoded only after the other files have passed, so a
  // broken bundle or portrait is reported before a badly encoded script.
  CheckFile(modsFolder, id, files, std::string("main.lua"), M::MaxManifest, &script);
  const std::string bundlePath = M::CheckedFile(modsFolder, id, files, c.bundle, M::MaxFile);
  (void)M::CheckedFile(modsFolder, id, files, c.portrait, M::MaxImage);
  script = DecodeScript(script);

  // The build. Until the registry has taken the records, the bundle with everything loaded from
  // it, the pictures and their sprites are released on any failure.
  Made made;
  // 1 to 6. The model, its clips and its anchors. The bundle's assets are named "<package>/...".
  // A package loaded again (which the registry refuses) reads its bundle under a key of its own.
  std::string key = id;
  // With "pack" and "pack~2" already loaded, the loop stops at "pack~3". Names taken from this
  // bundle must therefore start with key and not with id.
  for (int n = 2; engine::AssetBundle::Find(key); ++n) key = id + "~" + std::to_string(n);
  made.bundle = engine::AssetBundle::LoadFromFile(bundlePath, key);
  if (!made.bundle) Fail("cannot load model bundle");
  engine::AssetBundle& bundle = *made.bundle;
  engine::GameObject* model = bundle.LoadTemplate(*c.model);
  if (!model || !model->GetComponentInChildren<engine::SkinnedMeshRenderer>(true)) Fail("model missing");
  auto hasChild = [&](const std::string& name) {
    return model->transform().FindChild(name, true) != nullptr;
  };
  if (c.hat && !hasChild(*c.hat->bone)) Fail("hat bone missing");
  std::string walk, idle, run, jump, surf;
  for (const engine::BundleAsset& asset : bundle.assets()) {
    if (asset.kind != engine::AssetKind::Clip) continue;
    // The record stores this name with the bundle's key in front, while the manifest is matched
    // against the clip's own name.
    const std::string name = key + "/" + asset.name;
    // A later clip of a wanted name replaces an earlier one.
    if (asset.clip->name == *c.walk) walk = name;
    if (Given(c.idle) && asset.clip->name == *c.idle) idle = name;
    if (Given(c.run) && asset.clip->name == *c.run) run = name;
    if (Given(c.jump) && asset.clip->name == *c.jump) jump = name;
    if (Given(c.surf) && asset.clip->name == *c.surf) surf = name;
  }
  // The walk clip is required. The others may be absent only if the manifest did not ask for them,
  // in which case their names stay empty.
  if (walk.empty() || (Given(c.idle) && idle.empty()) || (Given(c.run) && run.empty()) ||
      (Given(c.jump) && jump.empty()) || (Given(c.surf) && surf.empty()))
    Fail("movement clip missing");
  if (Given(c.surfboard) && !hasChild(*c.surfboard)) Fail("surfboard missing");
  // 7. The portrait.
  const std::string portrait =
      DecodeIcon(made, modsFolder, id, files, c.portrait, engine::FilterMode::Bilinear, "invalid portrait");
  // 8 to 12. The templates and the weapon; only a character's weapon icon is point-filtered.
  DataManager& registry = Registry();
  const std::shared_ptr<CharacterData> fox = registry.GetCharacterData(ECharacter::Fox);
  const std::shared_ptr<WeaponData> templateWeapon =
      registry.GetWeapon(M::TemplateWeapon(w.effect.value_or("")));
  // Without an icon of its own, the weapon shows the one of the template that fits its effect.
  const std::string weaponIcon = Given(w.icon) ? DecodeIcon(made, modsFolder, id, files, w.icon,
                                                            engine::FilterMode::Point, "invalid weapon icon")
                                               : templateWeapon->icon;
  auto weapon = M::CreateWeapon(id, w, script, weaponIcon);
  if (Given(w.soundClip)) {
    engine::AudioClip* sound = bundle.LoadSound(*w.soundClip);
    if (!sound) Fail("weapon sound missing");
    // The record keeps the sound's name, so the bundle that holds the sound has to stay loaded for
    // as long as the weapon is in use.
    weapon->lightningSound = sound->name();
  }
  // 13. The character.
  auto character = std::make_shared<VantreloExternalCharacterData>();
  character->isEnabled = true;
  // The external id joins package and content id with a colon, for example "pack:hero", so two
  // packages can use the same content id.
  character->externalId = id + ":" + *c.id;
  character->displayName = *c.name;
  character->description = *c.description;
  character->sortingPriority = -100;
  character->weapon = weapon;
  character->walkAnimation = walk;
  character->idleAnimation = idle;
  character->runAnimation = run;
  character->jumpAnimation = jump;
  character->surfAnimation = surf;
  character->icon = portrait;
  // The name starts with the bundle's key, so it leads to this package's model even when the key
  // carries a number.
  character->model = key + "/" + *c.model;
  character->surfboard = c.surfboard.value_or("");
  character->modelScale = c.scale;
  if (c.hat) {
    character->hasHatOverride = true;
    character->hatBone = *c.hat->bone;
    character->hatOffset = engine::Vector3(c.hat->offsetX, c.hat->offsetY, c.hat->offsetZ);
    character->hatScale = c.hat->scale;
  }
  // 14. The passive shares its number with the character's weapon.
  if (manifest.passive) {
    auto passive = std::make_shared<VantreloLevelPassiveData>();
    passive->displayName = *manifest.passive->name;
    passive->description = *manifest.passive->description;
    passive->icon = portrait;
    passive->ePassive = static_cast<EPassive>(VantreloContentIds::Weapon(id, *w.id));
    passive->stats = passiveStats;
    passive->perLevel = passivePerLevel;
    character->passive = passive;
  }
  // 15. From the template: the collider and copies of its lists.
  character->colliderHeight = fox->colliderHeight;
  character->colliderWidth = fox->colliderWidth;
  character->statModifiers = fox->statModifiers;
  // The template's list may be unset; the new character then gets an empty list instead of no
  // list.
  character->StatCategoryRatios = fox->StatCategoryRatios.value_or(std::vector<StatCategoryRatio>{});
  // 16. The default skin: a copy of the template's first, free, with the portrait.
  const std::shared_ptr<SkinData> foxSkin = registry.GetSkin(ECharacter::Fox, 0);
  if (!foxSkin) Fail("Incomplete character content");
  // Copied before it is changed, because the edits below would otherwise alter the template
  // character's own skin.
  auto skin = std::make_shared<SkinData>(*foxSkin);
  skin->unlockRequirement = nullptr;
  skin->skinType = ESkinType::Default;
  skin->icon = portrait;
  // 17 to 19.
  if (engine::Status registered =
          registry.RegisterExternalCharacter(id, *c.id, *w.id, character, weapon, skin);
      !registered)
    Fail(registered.message());
  // From here on the registry's records use the pictures and the bundle, so made must no longer
  // release them. The bundle moves to Bundles, where Reset unloads it.
  made.kept = true;
  M::Bundles.push_back(made.bundle);
  engine::Log::Info("Content mod loaded: {0} character={1} weapon={2}", id, *c.id, *w.id);
}

// Builds a weapon that belongs to no character. Unlike a character's weapon it must bring its own
// icon, since a missing path fails in CheckFile.
void LoadWeapon(const std::string& modsFolder, const std::string& id, const M::Manifest& manifest) {
  const M::WeaponSpec& w = *manifest.weapon;
  // A sound clip is loaded from a character's model bundle, and a weapon package loads no bundle.
  if (Given(w.soundClip)) Fail("standalone weapon sound bundle unsupported");
  CheckId(&VantreloContentIds::Weapon, id, w.id);
  if (!M::Text(w.name, 80) || !M::Text(w.description, 500) || !IsEffect(w.effect) || !WeaponNumbers(w))
    Fail("invalid weapon definition");
  const auto files = M::DeclaredFiles(manifest);
  const std::string script = Script(modsFolder, id, files);
  // The build: the icon keeps the default filtering.
  Made made;
  const std::string icon =
      DecodeIcon(made, modsFolder, id, files, w.icon, engine::FilterMode::Bilinear, "invalid weapon icon");
  auto weapon = M::CreateWeapon(id, w, script, icon);
  if (engine::Status registered = Registry().RegisterExternalWeapon(id, *w.id, weapon); !registered)
    Fail(registered.message());
  made.kept = true;
  engine::Log::Info("Content mod loaded: {0} weapon={1}", id, *w.id);
}

// Builds an item from stat bonuses, script hooks or both. The item object is created early so that
// its hook flags can record which hooks have been seen, but nothing outside this function holds it
// until the registry takes it.
void LoadItem(const std::string& modsFolder, const std::string& id, const M::Manifest& manifest) {
  const M::ItemSpec& spec = *manifest.item;
  // 1. The content id.
  CheckId(&VantreloContentIds::Item, id, spec.id);
  // 2. Texts, rarity (by exact name), amounts and the bonus count.
  const auto rarity = spec.rarity ? engine::ParseEnumExact<EItemRarity>(*spec.rarity) : std::nullopt;
  if (!M::Text(spec.name, 80) || !M::Text(spec.description, 500) || !rarity || spec.maxAmount < 0 ||
      spec.maxAmount > 100000 || spec.maxAmountPerRun < 0 || spec.maxAmountPerRun > 100000 ||
      (spec.bonuses && spec.bonuses->size() > 16))
    Fail("invalid item definition");
  // 3. Hooks.
  auto item = std::make_shared<VantreloItemData>();
  // Same order as kItemHooks; a new hook needs an entry at the same position in both lists.
  bool* flags[] = {&item->luaStackChanged,
                   &item->luaPreAttack,
                   &item->luaOnHit,
                   &item->luaLevelUp,
                   &item->luaEnemyKilled,
                   &item->luaPlayerDamaged,
                   &item->luaBeforePlayerDamage,
                   &item->luaTick};
  if (spec.hooks) {
    if (spec.hooks->size() > 8) Fail("too many item hooks");
    for (const auto& hook : *spec.hooks) {
      bool known = false;
      // A null entry never enters the loop, so it stays unknown and is refused below.
      for (std::size_t k = 0; hook && k < std::size(kItemHooks); ++k) {
        if (*hook != kItemHooks[k]) continue;
        // The flag is already set, so this is a repeat. Leaving with known still false makes it
        // fail like an unknown name.
        if (*flags[k]) break;
        *flags[k] = known = true;
      }
      if (!known) Fail("invalid or duplicate item hook");
    }
  }
  // 4. An item must do something.
  const bool bonuses = spec.bonuses && !spec.bonuses->empty();
  // Handling stack changes, level-ups or damage already taken is not enough alone: an item with no
  // bonuses and just "level_up" is refused.
  if (!bonuses && !(item->luaPreAttack || item->luaOnHit || item->luaBeforePlayerDamage || item->luaTick ||
                    item->luaEnemyKilled))
    Fail("item needs bonuses or an active hook");
  // 5. Bonuses by exact names.
  std::vector<VantreloItemBonus> checkedBonuses;
  std::set<EStat> seen;
  for (const auto& b : spec.bonuses.value_or(std::vector<std::optional<M::ItemBonusSpec>>{})) {
    // A null entry or a missing name gives no value here, which the check below refuses together
    // with unknown names.
    const auto stat = b && b->stat ? engine::ParseEnumExact<EStat>(*b->stat) : std::nullopt;
    const auto mode = b && b->mode ? engine::ParseEnumExact<EStatModifyType>(*b->mode) : std::nullopt;
    // A stat may appear once per item, whatever its mode: Armor as Flat and again as Addition is
    // refused.
    if (!stat || !seen.insert(*stat).second || !mode ||
        (*mode != EStatModifyType::Addition && *mode != EStatModifyType::Flat) ||
        !M::Finite(b->amount, -10, 10))
      Fail("invalid item bonus");
    checkedBonuses.push_back({*stat, *mode, b->amount});
  }
  // 6 to 8. Files.
  const auto files = M::DeclaredFiles(manifest);
  const std::string script = Script(modsFolder, id, files);
  Made made;
  const std::string icon =
      DecodeIcon(made, modsFolder, id, files, spec.icon, engine::FilterMode::Bilinear, "invalid item icon");
  // The record, registered whole or not at all.
  item->isEnabled = true;
  item->externalId = id + ":" + *spec.id;
  item->displayName = *spec.name;
  item->description = *spec.description;
  item->icon = icon;
  item->rarity = *rarity;
  item->inItemPool = spec.inPool;
  item->maxAmount = spec.maxAmount;
  item->maxAmountPerRun = spec.maxAmountPerRun;
  // checkedBonuses is moved from here and must not be read afterwards.
  item->bonuses = std::move(checkedBonuses);
  item->luaSource = script;
  item->itemTickPriority = 0;
  if (engine::Status registered = Registry().RegisterExternalItem(id, *spec.id, item); !registered)
    Fail(registered.message());
  made.kept = true;
  engine::Log::Info("Content mod loaded: {0} item={1}", id, *spec.id);
}

// Builds a map from one of two game maps, with optional textures, multiplier hooks and
// decorations. It holds two kinds of resources: made owns textures and bundle, while the map build
// has to be disposed by hand when anything fails.
void LoadMap(const std::string& modsFolder, const std::string& id, const M::Manifest& manifest) {
  const M::MapSpec& spec = *manifest.map;
  CheckId(&VantreloContentIds::Map, id, spec.id);
  if (!spec.base || (*spec.base != "Forest" && *spec.base != "Desert")) Fail("unsupported map template");
  if (spec.hooks) {
    // Tracks repeats in a local array, because the map whose flags will be set does not exist yet
    // at this point.
    bool seen[std::size(kMapHooks)] = {};
    for (const auto& hook : *spec.hooks) {
      bool known = false;
      for (std::size_t k = 0; hook && k < std::size(kMapHooks); ++k) {
        if (*hook != kMapHooks[k]) continue;
        if (seen[k]) break;
        seen[k] = known = true;
      }
      if (!known) Fail("unsupported map hooks");
    }
  }
  // Objects and bundle go together: without objects a bundle is refused, and with them there must
  // be one to eight entries and a bundle path.
  if (!spec.objects ? Given(spec.bundle)
                    : (spec.objects->empty() || spec.objects->size() > 8 || !M::Text(spec.bundle, 120)))
    Fail("invalid map objects");
  const auto files = M::DeclaredFiles(manifest);
  const std::string script = Script(modsFolder, id, files);
  const std::string objectBundle =
      spec.objects ? M::CheckedFile(modsFolder, id, files, spec.bundle, M::MaxFile) : std::string();

  // The build. Until the registry has taken the map, the textures and the build are released on
  // any failure.
  Made made;
  const std::string icon =
      DecodeIcon(made, modsFolder, id, files, spec.icon, engine::FilterMode::Bilinear, "invalid map icon");
  engine::ImageOptions terrain;
  // Ground and wall pictures share these options: they repeat across the terrain and have mipmaps,
  // unlike icons.
  terrain.mipmaps = true;
  terrain.wrap = engine::TextureWrapMode::Repeat;
  terrain.filter = engine::FilterMode::Point;
  // Both terrain pictures are optional; null goes to the build when the manifest names none.
  engine::Texture2D* ground =
      Given(spec.groundTexture)
          ? DecodeImage(made, modsFolder, id, files, spec.groundTexture, terrain, "invalid ground texture")
          : nullptr;
  engine::Texture2D* wall =
      Given(spec.wallTexture)
          ? DecodeImage(made, modsFolder, id, files, spec.wallTexture, terrain, "invalid wall texture")
          : nullptr;
  DataManager& registry = Registry();
  std::unique_ptr<VantreloMapBuild> build;
  // The base was checked above to be Forest or Desert, so false means Forest here.
  const bool mesh = *spec.base == "Desert";
  // Everything from creating the build to registering it lies inside this try, so that every
  // failure reaches the Dispose call below.
  try {
    if (mesh) {
      VantreloMeshMapRecipe recipe;
      recipe.name = spec.name.value_or("");
      recipe.description = spec.description.value_or("");
      recipe.noiseScale = spec.noiseScale;
      recipe.heightMultiplier = spec.heightMultiplier;
      recipe.mapScale = spec.mapScale;
      recipe.stageDuration = spec.stageDuration;
      build = VantreloMeshMapBuild::Create(registry.GetMap(EMap::Desert).get(), &recipe, icon, ground, wall);
    } else {
      VantreloProceduralMapRecipe recipe;
      recipe.name = spec.name.value_or("");
      recipe.description = spec.description.value_or("");
      recipe.tileGridSize = spec.tileGridSize;
      recipe.volatility = spec.volatility;
      recipe.slopeStrength = spec.slopeStrength;
      recipe.flatMapBias = spec.flatMapBias;
      recipe.stageDuration = spec.stageDuration;
      build = VantreloProceduralMapBuild::Create(registry.GetMap(EMap::Forest).get(), &recipe, icon, ground,
                                                 wall);
    }
    VantreloExternalMapData& map = *build->Map;
    map.luaSource = script;
    // Same order as kMapHooks. Unknown and repeated names were refused above, so this pass only
    // sets flags.
    bool* flags[] = {&map.luaStageSpawnMultiplier,      &map.luaStageEnemyHealthMultiplier,
                     &map.luaStageEnemySpeedMultiplier, &map.luaStageEnemyDamageMultiplier,
                     &map.luaEnemyHealthMultiplier,     &map.luaEnemySpeedMultiplier,
                     &map.luaEnemyDamageMultiplier};
    for (const auto& hook : spec.hooks.value_or(std::vector<std::optional<std::string>>{}))
      for (std::size_t k = 0; k < std::size(kMapHooks); ++k)
        if (hook && *hook == kMapHooks[k]) *flags[k] = true;
    if (spec.objects) {
      // The decorations' templates come from a bundle of the package's own.
      std::string key = id;
      for (int n = 2; engine::AssetBundle::Find(key); ++n) key = id + "~" + std::to_string(n);
      made.bundle = engine::AssetBundle::LoadFromFile(objectBundle, key);
      if (!made.bundle) Fail("cannot load map object bundle");
      std::vector<std::optional<VantreloMapObjects::Placement>> placements;
      for (const auto& entry : *spec.objects) {
        if (!entry || !M::Text(entry->prefab, 120)) Fail("invalid map object");
        VantreloMapObjects::Placement placement;
        placement.prefab = made.bundle->LoadTemplate(*entry->prefab);  // none is refused below
        placement.amount = entry->amount;
        placement.stages = entry->stages;
        placement.scaleMin = entry->scaleMin;
        placement.scaleMax = entry->scaleMax;
        placement.checkRadius = entry->checkRadius;
        placement.maxSlopeAngle = entry->maxSlopeAngle;
        placement.upOffset = entry->upOffset;
        placements.push_back(placement);
      }
      // Decorations are added before registration, so the registry never holds a map that still
      // lacks them.
      VantreloMapObjects::AddToStages(*build, &map, &placements);
    }
    if (engine::Status registered = registry.RegisterExternalMap(id, *spec.id, build->Map); !registered)
      Fail(registered.message());
  } catch (...) {
    // The build goes first: made was declared outside the try, so its textures and bundle are
    // released only after this handler rethrows.
    if (build) build->Dispose();
    throw;
  }
  // The registry now shares the map, so textures and bundle stay alive. The build moves to the
  // list for its kind, where Reset disposes it.
  made.kept = true;
  if (made.bundle) M::Bundles.push_back(made.bundle);
  (mesh ? M::MeshMaps : M::Maps).push_back(std::move(build));
  engine::Log::Info("Content mod loaded: {0} map={1}", id, *spec.id);
}

}  // namespace

void AndroidContentMods::Reset() {
  // Unsubscribing first means that a later data announcement loads nothing until Install runs
  // again.
  DataManager::A_DataLoaded.Remove(&AndroidContentMods::Load);
  // Unloading takes along everything loaded from these bundles, so no character, weapon or map
  // built from them may be in use any more.
  for (engine::AssetBundle* bundle : Bundles) bundle->Unload(true);
  Bundles.clear();
  for (auto* builds : {&Maps, &MeshMaps}) {
    for (auto& build : *builds) build->Dispose();
    builds->clear();
  }
}

void AndroidContentMods::Install() {
  DataManager::makeContentId = [](std::string_view kind, std::string_view packageId,
                                  std::string_view contentId) {
    return VantreloContentIds::Make(kind, packageId, contentId);
  };
  // Removing first keeps a repeated Install from subscribing Load twice.
  DataManager::A_DataLoaded.Remove(&AndroidContentMods::Load);
  DataManager::A_DataLoaded.Add(&AndroidContentMods::Load);
}

std::string AndroidContentMods::ModsFolder() {
  return AndroidLuaMods::ModsFolder();
}

void AndroidContentMods::Load() {
  // Load drops its own subscription, so it runs once per Install even if the data is announced
  // again.
  DataManager::A_DataLoaded.Remove(&AndroidContentMods::Load);
  engine::FileSystem& fs = engine::FileSystem::Current();
  const std::string root = ModsFolder();
  // A root that is a link could send the reads anywhere.
  if (fs.IsSymlink(root)) {
    engine::Log::Warning("Content mods: {0} is a symbolic link; nothing is loaded", root);
    return;
  }
  // Having no mods folder is the normal state without mods, so nothing is logged.
  if (!fs.IsDirectory(root)) return;
  auto names = fs.ListDirectories(root);
  if (!names) {
    engine::Log::Warning("Content mods: cannot read mod directory: {0}", names.message());
    return;
  }
  auto prefs = AndroidLuaMods::ModPreferences();
  // Without the switches there is no telling which packages are on, so none is loaded.
  if (!prefs) {
    engine::Log::Warning("Content mods: cannot read the mod switches: {0}", prefs.error().message);
    return;
  }
  std::vector<std::string> failed;
  for (const std::string& id : *names) {
    // A package without a stored switch counts as off.
    if (!(*prefs)->getBoolean(id, false)) continue;
    try {
      LoadPackage(root, id);
    } catch (const std::exception& e) {
      engine::Log::Warning("Content mod skipped: {0}: {1}", id, e.what());
      failed.push_back(id);
    }
  }
  if (!failed.empty()) ShowLoadFailure(failed);
}

// Lists the folders that may hold content packages, each with its switch. It leaves out names
// starting with a dot and manifests that can be read and have api 1 or 2. Folders with a missing,
// oversized or broken manifest stay in the list, so the user can still see and switch them.
engine::Result<std::vector<std::pair<std::string, bool>>> AndroidContentMods::ListPackages() {
  std::vector<std::pair<std::string, bool>> out;
  engine::FileSystem& fs = engine::FileSystem::Current();
  const std::string root = ModsFolder();
  // A missing folder gives an empty list and not an error; errors are kept for a folder or
  // switches that cannot be read.
  if (!fs.IsDirectory(root)) return out;
  auto names = fs.ListDirectories(root);
  if (!names) return names.error();
  auto prefs = AndroidLuaMods::ModPreferences();
  if (!prefs) return prefs.error();
  for (const std::string& id : *names) {
    if (id.empty() || id[0] == '.') continue;
    auto stream = fs.OpenUnder(root, id + "/manifest.json");
    if (stream) {
      auto bytes = engine::ReadToEnd(**stream, MaxManifest, "manifest.json");
      if (bytes) {
        auto read = ReadManifest(engine::DecodeTextFile(*bytes));
        if (read && *read && ((*read)->api == 1 || (*read)->api == 2)) continue;
      }
    }
    out.emplace_back(id, (*prefs)->getBoolean(id, false));
  }
  return out;
}

void AndroidContentMods::LoadPackage(const std::string& modsFolder, const std::string& id) {
  // 1. The manifest: a missing, linked, special or oversized one passes silently.
  auto stream = engine::FileSystem::Current().OpenUnder(modsFolder, id + "/manifest.json");
  if (!stream) {
    if (Absent(stream.error().code)) return;
    Fail(stream.error().message);
  }
  auto length = (*stream)->Length();
  if (!length) Fail(length.error().message);
  // The length is tested before reading, so an oversized manifest is never loaded into memory.
  if (*length > MaxManifest) return;
  auto bytes = engine::ReadToEnd(**stream, MaxManifest, "manifest.json");
  if (!bytes) {
    // The file can grow after it was measured; the read then hits the same limit and is passed
    // over in the same way.
    if (bytes.error().code == EFBIG) return;
    Fail(bytes.error().message);
  }
  // 2. Strict UTF-8, then the typed reads.
  auto text = engine::DecodeUtf8Strict(*bytes);
  if (!text) Fail(text.error().message);
  // There are three outcomes: an error refuses the package, an empty result or another api or kind
  // is passed over in silence, and an api 3 content manifest goes on.
  auto read = ReadManifest(*text);
  if (!read) Fail(read.error().message);
  // 3. Not a content manifest (stat mods are passed over here).
  if (!*read || (*read)->api != 3 || (*read)->kind != "content") return;
  // The id must equal the folder's name, because paths and the on/off switch go by the folder. Two
  // files is the least a package can have: the script and a picture.
  const Manifest& m = **read;
  // 4. The id and the file count.
  if (m.id != id || !m.files || m.files->size() < 2 || m.files->size() > 64) Fail("invalid manifest");
  // 5. The kind of package.
  if (m.map) {
    // A package defines one kind of content. A map is looked at first, so it excludes everything
    // else, and an item excludes the character parts.
    if (m.item || m.character || m.weapon || m.passive) Fail("mixed content definitions are not supported");
    LoadMap(modsFolder, id, m);
  } else if (m.item) {
    if (m.character || m.weapon || m.passive) Fail("mixed content definitions are not supported");
    LoadItem(modsFolder, id, m);
  } else if (!m.character) {
    // With neither map, item nor character, a weapon alone is valid, but a passive needs a
    // character to carry it.
    if (!m.weapon || m.passive) Fail("invalid character manifest");
    LoadWeapon(modsFolder, id, m);
  } else {
    // A character needs at least three files: script, model bundle and portrait.
    if (m.files->size() < 3 || !m.weapon) Fail("invalid character manifest");
    LoadCharacter(modsFolder, id, m);
  }
}

void AndroidContentMods::ShowLoadFailure(const std::vector<std::string>& failedIds) {
  std::string names;
  // The separator goes in front of every name but the first, giving "a, b, c".
  for (const std::string& id : failedIds) names += (names.empty() ? "" : ", ") + id;
  engine::PlatformBridge& bridge = engine::PlatformBridge::Instance();
  auto language = bridge.GetLanguage();
  // Any language other than Spanish, or one that cannot be read, gets the English text.
  const bool spanish = language && *language == "es";
  std::string title = spanish ? "No se pudieron cargar algunos mods" : "Some mods could not be loaded";
  std::string message =
      "Mods: " + names +
      (spanish
           ? "\n\nVolvé al launcher para desactivarlos o restaurar una versión anterior en Gestionar mods."
           : "\n\nReturn to the launcher to disable them or restore a previous version in Manage mods.");
  // Title and message are captured by value, because the dialog code may run after this function
  // has returned. Posting the task and showing the dialog can fail separately, so each is logged
  // on its own.
  engine::Status posted = bridge.RunOnUiThread([title, message] {
    engine::Status shown = engine::PlatformBridge::Instance().ShowAlertDialog(title, message, "OK");
    if (!shown) engine::Log::Warning("Could not show mod loading error: {0}", shown.message());
  });
  if (!posted) engine::Log::Warning("Could not schedule mod loading error: {0}", posted.message());
}

bool AndroidContentMods::Text(const std::optional<std::string>& text, int max) {
  // The limit counts UTF-16 units and not bytes: "é" counts 1, and an emoji outside the basic
  // plane counts 2. Missing, blank and NUL-holding texts are refused.
  return text && !engine::IsBlank(*text) && engine::Utf16Length(*text) <= max &&
         text->find('\0') == std::string::npos;
}

bool AndroidContentMods::Finite(double f, double min, double max) {
  // Both limits are included, while NaN and infinities are refused.
  return std::isfinite(f) && min <= f && f <= max;
}

bool AndroidContentMods::SafePath(const std::optional<std::string>& path) {
  // These checks cover the whole path: at most 240 bytes and no backslash. The loop then checks it
  // segment by segment.
  if (!path || path->empty() || path->size() > 240 || path->find('\\') != std::string::npos) return false;
  int segments = 0;
  for (std::size_t start = 0;;) {
    const std::size_t slash = path->find('/', start);
    const std::string_view seg =
        std::string_view(*path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // An empty segment covers a leading, doubled or trailing slash, so "/a", "a//b" and "a/" are
    // refused, as is "../a". "icons/a.png" passes with two segments.
    if (++segments > 8 || seg.empty() || seg.size() > 64 || seg == "." || seg == "..") return false;
    for (char c : seg)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '_' || c == '-'))
        return false;
    // No further slash means that the segment just checked was the last one.
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

std::map<std::string, AndroidContentMods::FileSpec> AndroidContentMods::DeclaredFiles(
    const Manifest& manifest) {
  std::map<std::string, FileSpec> files;
  // LoadPackage has made sure that the file list is present. One bad entry refuses the whole
  // package, even if nothing uses that file.
  for (const auto& f : *manifest.files) {
    // The emplace comes last in the condition, so only entries that passed the other tests are
    // stored, and a path declared twice fails. The hash is tested for its length alone; a wrong
    // character shows up later as a mismatch in CheckFile.
    if (!f || !SafePath(f->path) || f->size < 1 || f->size > MaxFile || !f->sha256 ||
        f->sha256->size() != 64 || !files.emplace(*f->path, *f).second)
      Fail("invalid file declaration");
  }
  return files;
}

std::string AndroidContentMods::CheckedFile(const std::string& modsFolder, const std::string& id,
                                            const std::map<std::string, FileSpec>& files,
                                            const std::optional<std::string>& path, uint64_t limit) {
  // For files that are opened later by their path: the content is verified but not kept.
  return CheckFile(modsFolder, id, files, path, limit, nullptr);
}

// Builds the weapon for both character and weapon packages. The package's numbers and neutral
// defaults are set first; a projectile effect then takes its attack and timing from the template.
// Callers have already checked the spec's texts, effect and ranges.
std::shared_ptr<VantreloLuaWeaponData> AndroidContentMods::CreateWeapon(const std::string& packageId,
                                                                        const WeaponSpec& spec,
                                                                        const std::string& script,
                                                                        const std::string& icon) {
  const std::string effect = spec.effect.value_or("lightning");
  const bool projectile = effect == "fireball" || effect == "arrow";
  const std::shared_ptr<WeaponData> model = Registry().GetWeapon(TemplateWeapon(effect));
  auto weapon = std::make_shared<VantreloLuaWeaponData>();
  weapon->isEnabled = true;
  weapon->externalId = packageId + ":" + spec.id.value_or("");
  weapon->displayName = spec.name.value_or("");
  weapon->description = spec.description.value_or("");
  weapon->icon = icon;
  weapon->effect = effect;
  // The upgrades derive from the template's, and the flag tells CreateUpgrades whether the effect
  // is a projectile.
  weapon->upgradeData = VantreloLuaWeaponData::CreateUpgrades(model->upgradeData.get(), projectile);
  weapon->damage = spec.damage;
  weapon->projectileSpeed = 1;
  weapon->projectileBounces = spec.bounces;
  weapon->attackDuration = 1;
  weapon->element = EElement::Lightning;
  weapon->projectiles = 1;
  weapon->procCoefficient = 1;
  weapon->endCooldown = spec.cooldown;
  weapon->spawnProjectileRange = spec.range;
  weapon->luaSource = script;
  weapon->chainRange = spec.chainRange;
  weapon->chainProcCoefficient = spec.chainProc;
  // Without a colour a lightning weapon is finished here, and a projectile weapon goes on to copy
  // its template.
  if (!Given(spec.lightningColor)) {
    if (!projectile) return weapon;
    // An empty attack would leave the weapon with no projectile to fire, so the package is
    // refused.
    if (model->attack.empty()) Fail("projectile template unavailable");
    // The template's projectile and timing; damage, cooldown, range, bounces and the single
    // projectile stay the package's.
    weapon->attack = model->attack;
    weapon->element = model->element;
    weapon->knockback = model->knockback;
    weapon->attackDuration = model->attackDuration;
    weapon->maxDuration = model->maxDuration;
    weapon->maxSizeMultiplier = model->maxSizeMultiplier;
    weapon->projectileSpeed = model->projectileSpeed;
    weapon->burstTime = model->burstTime;
    weapon->minBurstInterval = model->minBurstInterval;
    weapon->canBounce = model->canBounce;
    weapon->amplificationMode = model->amplificationMode;
    weapon->procCoefficient = model->procCoefficient;
    weapon->useVision = model->useVision;
    weapon->canMultiHit = model->canMultiHit;
    weapon->onlySpawnWhenCloseEnemies = model->onlySpawnWhenCloseEnemies;
    weapon->spawnOffset = model->spawnOffset;
    return weapon;
  }
  // A colour belongs to lightning only. For fireball or arrow the result is left empty on purpose,
  // so the check below refuses the package as it does a malformed colour.
  const std::optional<engine::Color> color = projectile ? std::nullopt : HtmlColor(*spec.lightningColor);
  if (!color) Fail("invalid lightning color");
  weapon->hasLightningColor = true;
  weapon->lightningColor = *color;
  return weapon;
}

// Maps an effect to the game weapon whose data it borrows. Anything but "fireball" or "arrow"
// falls back to the lightning staff, so names have to be checked with IsEffect beforehand.
EWeapon AndroidContentMods::TemplateWeapon(const std::string& effect) {
  if (effect == "fireball") return EWeapon::FireStaff;
  if (effect == "arrow") return EWeapon::Bow;
  return EWeapon::LightningStaff;
}
