/*
 * Turns the challenge file into registry entries in two phases: the records are read and checked
 * into a local list, and only when all pass are the achievements added and the stage lists filled.
 * The readers report a bad field by throwing a RecordFault, which Load turns into a failed Status.
 * Rule and win-condition objects come from two factory maps keyed by class name, so a class must
 * be registered before Load meets a record that uses it. ForStage goes the other way, from a
 * stage's list of names back to the challenges.
 */
#include "progression/challenge_content.h"

#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "core/data/record_reader.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"
#include "progression/challenge_modifier_speedrun.h"
#include "progression/challenge_modifiers.h"
#include "progression/challenges_tracker.h"

using engine::Format;
using engine::json::Value;

// ---- win condition ----
void ChallengeWinConditionReachFinalSwarm::Init(const ChallengeData&) {
  // Dropping an earlier subscription first keeps a second Init from leaving a handler whose token
  // is lost. The handler holds a plain this, so it must be removed before the object goes; the
  // destructor does that through Cleanup.
  Cleanup();
  token_ = SummonerController::A_FinalSwarmStarted.AddLambda([this] { ChallengeCompleted(); });
}

void ChallengeWinConditionReachFinalSwarm::Cleanup() {
  // Token 0 means not subscribed, which lets Cleanup run before Init, twice in a row, or on a copy
  // that never subscribed.
  if (token_) SummonerController::A_FinalSwarmStarted.RemoveToken(token_);
  token_ = 0;
}

std::unique_ptr<ChallengeWinCondition> ChallengeWinConditionReachFinalSwarm::Clone() const {
  // The copy constructor passes on only the base part, so the copy's token_ starts at 0. With a
  // shared token, the copy's Cleanup would remove the original's handler.
  auto copy = std::make_unique<ChallengeWinConditionReachFinalSwarm>(*this);
  copy->completed = false;
  return copy;
}

// ---- reading ----
namespace {

using Reader = RecordReader;
using Fault = RecordFault;

// Reads one stat change by walking its members, so a misspelt field is an error instead of being
// ignored. "stat" and "value" are required; without "type" the modifier keeps the default of
// StatModifier.
StatModifier ReadStat(const Reader& r, const std::string& path, const Value& v) {
  r.Object(path, v);
  StatModifier m;
  bool stat = false, value = false;
  for (const auto& [key, member] : v.Members()) {
    const std::string p = path + "." + key;
    if (key == "stat")
      m.stat = r.Enum<EStat>(p, member), stat = true;
    else if (key == "type")
      m.modifyType = r.Enum<EStatModifyType>(p, member);
    else if (key == "value")
      m.modification = r.Number(p, member), value = true;
    else
      r.Fail(p, "unknown field");
  }
  // Tested after the loop because the members may come in any order.
  if (!stat) r.Fail(path + ".stat", "missing");
  if (!value) r.Fail(path + ".value", "missing");
  return m;
}

// The names the game tests; a name-only rule must carry one of them to do anything.
bool IsTestedName(const std::string& name) {
  // When the game starts testing a new name, it must be added here too, or Load refuses a
  // name-only rule that carries it.
  static const char* const tested[] = {ChallengesTracker::MODIFIER_NO_ITEMS,
                                       ChallengesTracker::MODIFIER_NO_WEAPONS,
                                       ChallengesTracker::MODIFIER_NO_XP,
                                       ChallengesTracker::MODIFIER_NO_MOVEMENT,
                                       ChallengesTracker::MODIFIER_INVERTED_CONTROLS,
                                       ChallengesTracker::MODIFIER_MINIMALIST,
                                       ChallengesTracker::MODIFIER_BLIND,
                                       ChallengesTracker::MODIFIER_CRYPT,
                                       ChallengesTracker::MODIFIER_SPEEDRUN,
                                       "turbo"};
  for (const char* t : tested)
    if (name == t) return true;
  return false;
}

// Classes whose instance must carry one fixed name for the rest of the game to find it.
const char* RequiredName(const std::string& kind) {
  // Null means the class puts no fixed name on its rule. The names returned are also in the tested
  // list above.
  if (kind == "Speedrun") return ChallengesTracker::MODIFIER_SPEEDRUN;
  if (kind == "Blind") return ChallengesTracker::MODIFIER_BLIND;
  if (kind == "CryptEscape") return ChallengesTracker::MODIFIER_CRYPT;
  return nullptr;
}

// The kinds whose name must pass IsTestedName. "Stats" and "NoDamageToEnemies" are not among them,
// since they work through their stat list and their event handler, whatever they are called.
bool IsNameOnly(const std::string& kind) {
  return kind == "NoItems" || kind == "NoWeapons" || kind == "NoXp" || kind == "NoMovement" ||
         kind == "Minimalist" || kind == "InvertedControls";
}

// Builds one rule from its record. The class is looked up ahead of the member loop, because it
// decides which object is made and which fields are accepted. kindOut hands the class name back so
// that Load can notice a crypt rule.
std::shared_ptr<const ChallengeModifier> ReadModifier(const Reader& r, const std::string& path,
                                                      const Value& v, std::string& kindOut) {
  r.Object(path, v);
  const Value* name = v.Find("name");
  if (!name) r.Fail(path + ".name", "missing");
  const std::string internalName = r.Text(path + ".name", *name);
  const Value* cls = v.Find("class");
  if (!cls) r.Fail(path + ".class", "missing");
  const std::string kind = r.Text(path + ".class", *cls);
  auto& classes = ChallengeContent::ModifierClasses();
  auto it = classes.find(kind);
  if (it == classes.end()) r.Fail(path + ".class", Format("unknown rule class '{0}'", kind));
  // For example, a Speedrun rule named "fast" stops here, because the time cap is tied to the name
  // "speedrun" and not to the class.
  if (const char* required = RequiredName(kind); required && internalName != required)
    r.Fail(path + ".name", Format("a {0} rule is named \"{1}\"", kind, required));
  if (IsNameOnly(kind) && !IsTestedName(internalName))
    r.Fail(path + ".name",
           Format("'{0}' is no name the game tests: a {1} rule would do nothing", internalName, kind));
  // The built-in factories make a new object on each call, so two records of one class share no
  // settings. It can be changed only inside this function; the caller gets a pointer to const.
  std::shared_ptr<ChallengeModifier> m = it->second();
  // Null for other classes, so "timeLimitMinutes" on one of them ends as an unknown field. A
  // speedrun rule without that field keeps the default of 30 minutes.
  auto speedrun = std::dynamic_pointer_cast<ChallengeModifierSpeedrun>(m);
  m->internalName = internalName;
  kindOut = kind;
  for (const auto& [key, member] : v.Members()) {
    const std::string p = path + "." + key;
    if (key == "name" || key == "class") continue;
    // Every class may carry stat changes, not only "Stats". Paths grow with the nesting: an error
    // in the first one's value reads "a_forestGlass.modifiers[0].stats[0].value".
    if (key == "stats") {
      if (member.type() != Value::Type::Array) r.Fail(p, "expected a list");
      for (std::size_t i = 0; i < member.Size(); ++i)
        m->statModifiers.push_back(ReadStat(r, Format("{0}[{1}]", p, i), member.At(i)));
    } else if (key == "timeLimitMinutes" && speedrun) {
      speedrun->timeLimitMinutes = r.Number(p, member);
      // With a limit of 0 the rule's Tick would find the time used up from the start.
      if (speedrun->timeLimitMinutes <= 0) r.Fail(p, "a time limit is above 0");
    } else {
      r.Fail(p, "unknown field");
    }
  }
  return m;
}

// Same pattern as ReadModifier: the type picks the factory, then the remaining members are read,
// with "text" the only one accepted.
std::shared_ptr<const ChallengeWinCondition> ReadWin(const Reader& r, const std::string& path, const Value& v,
                                                     std::string& kindOut) {
  r.Object(path, v);
  const Value* type = v.Find("type");
  if (!type) r.Fail(path + ".type", "missing");
  const std::string kind = r.Text(path + ".type", *type);
  auto& classes = ChallengeContent::WinConditionClasses();
  auto it = classes.find(kind);
  if (it == classes.end()) r.Fail(path + ".type", Format("unknown win condition '{0}'", kind));
  std::shared_ptr<ChallengeWinCondition> w = it->second();
  kindOut = kind;
  for (const auto& [key, member] : v.Members()) {
    const std::string p = path + "." + key;
    if (key == "type") continue;
    if (key == "text") {
      const LocalizedText t = r.Localized(p, member);
      // Joined into the "Table/KEY" form that GetDescription splits again at the first slash.
      w->localizedString = t.table + "/" + t.key;
    } else {
      r.Fail(p, "unknown field");
    }
  }
  return w;
}

// A checked record waiting for registration. The prerequisite stays a name until all records are
// known, and the path is kept so that the later passes can still say where a fault lies.
struct Pending {
  std::shared_ptr<ChallengeData> challenge;
  std::string prerequisite, path;
};

}  // namespace

// The maps must already be in data, since each tier is checked against its map's stages.
// Achievements loaded earlier are also needed here for the name clash test to see them.
engine::Status ChallengeContent::Load(const std::filesystem::path& contentDir, DataManager& data) {
  const std::filesystem::path file = contentDir / "data" / "challenges.json";
  std::error_code ec;
  // The overload with an error code does not throw; a failed lookup returns false and so counts as
  // no file. A file that exists but can't be read is an error.
  if (!std::filesystem::exists(file, ec)) return engine::Status::Ok();
  auto text = engine::FileSystem::Current().ReadText(file.string());
  if (!text) return engine::Status::Fail(Format("{0}: {1}", file.string(), text.message()));
  auto doc = engine::json::Parse(*text, "content/data/challenges.json");
  if (!doc) return engine::Status::Fail(doc.message());
  const Reader r("content/data/challenges.json");
  std::vector<Pending> read;
  try {
    if (doc->type() != Value::Type::Array) r.Fail("(file)", "expected a list of challenges");
    std::unordered_map<std::string, std::shared_ptr<ChallengeData>> byName;
    for (std::size_t i = 0; i < doc->Size(); ++i) {
      const Value& v = doc->At(i);
      std::string path = Format("[{0}]", i);
      r.Object(path, v);
      auto c = std::make_shared<ChallengeData>();
      // The id is read ahead of the other members because the defaults and the later error paths
      // are built from it. A record without one fails the prefix test below.
      if (const Value* id = v.Find("id")) c->internalName = r.Text(path + ".id", *id);
      if (c->internalName.rfind("a_", 0) != 0) r.Fail(path + ".id", "challenge names begin with \"a_\"");
      // Errors up to here name the position, as in "[2].id"; from here on they name the challenge,
      // as in "a_forestGlass.tier".
      path = c->internalName;
      c->name = c->internalName;
      // These defaults must be set before the member loop, so that a field given in the record
      // replaces them. For "a_forestGlass" the title key becomes "a_forestGlass_NAME" and the icon
      // "icons/challenges/a_forestGlass".
      c->localizedName = LocalizedText{"Challenges", c->internalName + "_NAME"};
      c->localizedDescription = LocalizedText{"Challenges", c->internalName + "_DESC"};
      c->icon = "icons/challenges/" + c->internalName;
      Pending p{c, {}, path};
      bool hasMap = false;
      bool crypt = false;  // a crypt rule or win: its targetValue is the crypt's time limit
      for (const auto& [key, member] : v.Members()) {
        const std::string f = path + "." + key;
        if (key == "id") continue;
        if (key == "map") c->map = r.Enum<EMap>(f, member), hasMap = true;
        else if (key == "tier")
          c->tier = r.Count(f, member);
        else if (key == "sortingOrder") c->sortingOrder = r.Whole(f, member);
        else if (key == "silverMultiplier")
          c->silverMultiplier = r.NonNegative(f, member);
        else if (key == "name") c->localizedName = r.Localized(f, member);
        else if (key == "description") c->localizedDescription = r.Localized(f, member);
        else if (key == "suggestionAuthor") c->suggestionAuthor = r.Text(f, member);
        else if (key == "icon") c->icon = r.Text(f, member);
        else if (key == "requiresNumChallengesCompleted")
          c->requiresNumChallengesCompleted = r.Count(f, member);
        else if (key == "prerequisite") p.prerequisite = r.Text(f, member);
        else if (key == "isEnabled") c->isEnabled = r.Flag(f, member);
        else if (key == "difficulty") c->difficulty = r.Enum<EAchievementDifficulty>(f, member);
        else if (key == "targetValue") c->targetValue = r.Count(f, member);
        else if (key == "modifiers") {
          if (member.type() != Value::Type::Array) r.Fail(f, "expected a list");
          for (std::size_t k = 0; k < member.Size(); ++k) {
            std::string kind;
            c->challengeModifiers.push_back(ReadModifier(r, Format("{0}[{1}]", f, k), member.At(k), kind));
            // Once set, the flag stays set, so one crypt rule among several is enough and a later
            // rule can't clear it.
            crypt = crypt || kind == "CryptEscape";
          }
        } else if (key == "winCondition") {
          std::string kind;
          c->winCondition = ReadWin(r, f, member, kind);
          crypt = crypt || kind == "EscapeFirstCrypt";
        } else
          r.Fail(f, "unknown field");
      }
      // The flag tells an omitted map from one that was read, which the value in c->map alone
      // could not.
      if (!hasMap) r.Fail(path + ".map", "missing");
      if (!c->winCondition) r.Fail(path + ".winCondition", "missing: every challenge has one");
      if (c->tier < 0) r.Fail(path + ".tier", "a tier is 0 or more");
      // This waits for the end of the loop because "targetValue" may stand before or after the
      // rule that makes it necessary.
      if (crypt && c->targetValue <= 0)
        r.Fail(path + ".targetValue", "a crypt challenge's time limit is above 0");
      // emplace keeps the first entry and reports false for a repeated name. Names must be unique
      // because prerequisites and stage lists refer to challenges by name alone.
      if (!byName.emplace(c->internalName, c).second) r.Fail(path, "a second challenge of that name");
      if (data.GetAchievement(c->internalName)) r.Fail(path, "an achievement of that name exists");
      read.push_back(std::move(p));
    }
    // Runs when byName is complete, so a prerequisite may stand later in the file than the
    // challenge that needs it. A disabled challenge can be named as well.
    for (Pending& p : read) {
      if (p.prerequisite.empty()) continue;
      auto it = byName.find(p.prerequisite);
      if (it == byName.end())
        r.Fail(p.path + ".prerequisite", Format("unknown challenge '{0}'", p.prerequisite));
      if (it->second == p.challenge) r.Fail(p.path + ".prerequisite", "a challenge cannot require itself");
      p.challenge->prerequisiteChallenge = it->second;
    }
    // The tier is an index into the map's stages: with three stages, tiers 0 to 2 pass and 3
    // fails. Registration below relies on this check when it uses the map and index without
    // testing them.
    for (const Pending& p : read) {
      std::shared_ptr<MapData> map = data.GetMap(p.challenge->map);
      if (!map || !map->stages || static_cast<std::size_t>(p.challenge->tier) >= map->stages->size())
        r.Fail(p.path + ".tier", Format("map {0} has no stage for tier {1}",
                                        engine::EnumName(p.challenge->map), p.challenge->tier));
    }
  } catch (const Fault& f) {
    // The records live only in the local lists, so leaving here discards them and the registry is
    // as it was.
    return engine::Status::Fail(f.what());
  }
  // Sound: register.
  for (const Pending& p : read) {
    // A disabled challenge goes into the unsorted list and its stage's list but not into
    // achievementsData, which is why ForStage searches the unsorted list.
    data.unsortedAchievements.push_back(p.challenge);
    if (p.challenge->isEnabled) data.achievementsData.emplace(p.challenge->internalName, p.challenge);
    std::shared_ptr<StageData>& stage =
        (*data.GetMap(p.challenge->map)->stages)[static_cast<std::size_t>(p.challenge->tier)];
    // An empty stage slot passes the size check above, so it is tested here; the challenge is then
    // registered without being listed by a stage.
    if (stage) stage->challenges.push_back(p.challenge->internalName);
  }
  return engine::Status::Ok();
}

// Searches the whole unsorted list for each name and takes the first challenge that matches. An
// achievement of that name that is no challenge is passed over and the search goes on.
std::vector<std::shared_ptr<const ChallengeData>> ChallengeContent::ForStage(const StageData& stage) {
  std::vector<std::shared_ptr<const ChallengeData>> out;
  DataManager* data = DataManager::Instance;
  if (!data) return out;
  for (const std::string& name : stage.challenges)
    for (const auto& a : data->unsortedAchievements)
      if (a && a->internalName == name)
        if (auto c = std::dynamic_pointer_cast<const ChallengeData>(a)) {
          out.push_back(std::move(c));
          break;
        }
  return out;
}

// The map is built on the first call, so a class can be registered at whatever point of startup
// the caller runs. Callers get the map itself, and changes to it show in later reads.
std::map<std::string, ChallengeContent::ModifierClass>& ChallengeContent::ModifierClasses() {
  static std::map<std::string, ModifierClass> classes = {
      {"NoItems", [] { return std::make_shared<ChallengeModifierNoItems>(); }},
      {"NoWeapons", [] { return std::make_shared<ChallengeModifierNoWeapons>(); }},
      {"NoXp", [] { return std::make_shared<ChallengeModifierNoXp>(); }},
      {"NoMovement", [] { return std::make_shared<ChallengeModifierNoMovement>(); }},
      {"Minimalist", [] { return std::make_shared<ChallengeModifierMinimalist>(); }},
      {"Stats", [] { return std::make_shared<ChallengeModifierStats>(); }},
      {"InvertedControls", [] { return std::make_shared<ChallengeModifierInvertedControls>(); }},
      {"NoDamageToEnemies", [] { return std::make_shared<ChallengeModifierNoDamageToEnemies>(); }},
      {"Speedrun", [] { return std::make_shared<ChallengeModifierSpeedrun>(); }},
  };
  return classes;
}

std::map<std::string, ChallengeContent::WinConditionClass>& ChallengeContent::WinConditionClasses() {
  static std::map<std::string, WinConditionClass> classes = {
      {"ReachFinalSwarm", [] { return std::make_shared<ChallengeWinConditionReachFinalSwarm>(); }},
      {"KillTierBoss", [] { return std::make_shared<ChallengeWinConditionKillTierBoss>(); }},
  };
  return classes;
}

// Assignment replaces a class already registered under that name. Objects made earlier by the old
// factory are not affected.
void ChallengeContent::RegisterModifierClass(const std::string& name, ModifierClass make) {
  ModifierClasses()[name] = std::move(make);
}

// Replaces an existing entry too, and likewise has to come before Load reads a record of that
// type.
void ChallengeContent::RegisterWinConditionClass(const std::string& name, WinConditionClass make) {
  WinConditionClasses()[name] = std::move(make);
}
