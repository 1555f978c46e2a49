#include "progression/challenge_content.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

#include "core/data/record_reader.h"
#include "core/data/data_manager.h"
#include "core/data/map_data.h"
#include "enemies/spawning/summoner_controller.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/text/enum.h"
#include "engine/text/text.h"
#include "progression/challenge_modifier_speedrun.h"

using engine::Format;
using engine::json::Value;

// ---- win condition ----
void ChallengeWinConditionReachFinalSwarm::Init(const ChallengeData&) {
  Cleanup();
  token_ = SummonerController::A_FinalSwarmStarted.AddLambda([this] { ChallengeCompleted(); });
}

void ChallengeWinConditionReachFinalSwarm::Cleanup() {
  if (token_) SummonerController::A_FinalSwarmStarted.RemoveToken(token_);
  token_ = 0;
}

std::unique_ptr<ChallengeWinCondition> ChallengeWinConditionReachFinalSwarm::Clone() const {
  auto copy = std::make_unique<ChallengeWinConditionReachFinalSwarm>(*this);
  copy->completed = false;
  return copy;
}

// ---- reading ----
namespace {

using Reader = RecordReader;
using Fault = RecordFault;

StatModifier ReadStat(const Reader& r, const std::string& path, const Value& v) {
  r.Object(path, v);
  StatModifier m;
  bool stat = false, value = false;
  for (const auto& [key, member] : v.Members()) {
    const std::string p = path + "." + key;
    if (key == "stat") m.stat = r.Enum<EStat>(p, member), stat = true;
    else if (key == "type") m.modifyType = r.Enum<EStatModifyType>(p, member);
    else if (key == "value") m.modification = r.Number(p, member), value = true;
    else r.Fail(p, "unknown field");
  }
  if (!stat) r.Fail(path + ".stat", "missing");
  if (!value) r.Fail(path + ".value", "missing");
  return m;
}

std::shared_ptr<const ChallengeModifier> ReadModifier(const Reader& r, const std::string& path, const Value& v) {
  r.Object(path, v);
  const Value* name = v.Find("name");
  if (!name) r.Fail(path + ".name", "missing");
  const std::string internalName = r.Text(path + ".name", *name);
  std::shared_ptr<ChallengeModifier> m;
  std::shared_ptr<ChallengeModifierSpeedrun> speedrun;
  if (internalName == "speedrun") m = speedrun = std::make_shared<ChallengeModifierSpeedrun>();
  else m = std::make_shared<ChallengeModifierNamed>();
  m->internalName = internalName;
  for (const auto& [key, member] : v.Members()) {
    const std::string p = path + "." + key;
    if (key == "name") continue;
    if (key == "stats") {
      if (member.type() != Value::Type::Array) r.Fail(p, "expected a list");
      for (std::size_t i = 0; i < member.Size(); ++i)
        m->statModifiers.push_back(ReadStat(r, Format("{0}[{1}]", p, i), member.At(i)));
    } else if (key == "timeLimitMinutes" && speedrun) {
      speedrun->timeLimitMinutes = r.Number(p, member);
      if (speedrun->timeLimitMinutes <= 0) r.Fail(p, "a time limit is above 0");
    } else {
      r.Fail(p, "unknown field");
    }
  }
  return m;
}

std::shared_ptr<const ChallengeWinCondition> ReadWin(const Reader& r, const std::string& path, const Value& v) {
  r.Object(path, v);
  const Value* type = v.Find("type");
  if (!type) r.Fail(path + ".type", "missing");
  const std::string kind = r.Text(path + ".type", *type);
  if (kind != "ReachFinalSwarm") r.Fail(path + ".type", Format("unknown win condition '{0}'", kind));
  auto w = std::make_shared<ChallengeWinConditionReachFinalSwarm>();
  for (const auto& [key, member] : v.Members()) {
    const std::string p = path + "." + key;
    if (key == "type") continue;
    if (key == "text") {
      const LocalizedText t = r.Localized(p, member);
      w->localizedString = t.table + "/" + t.key;
    } else {
      r.Fail(p, "unknown field");
    }
  }
  return w;
}

struct Pending {
  std::shared_ptr<ChallengeData> challenge;
  std::string prerequisite, path;
};

}  // namespace

engine::Status ChallengeContent::Load(const std::filesystem::path& contentDir, DataManager& data) {
  const std::filesystem::path file = contentDir / "data" / "challenges.json";
  std::error_code ec;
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
      if (const Value* id = v.Find("id")) c->internalName = r.Text(path + ".id", *id);
      if (c->internalName.rfind("a_", 0) != 0) r.Fail(path + ".id", "challenge names begin with \"a_\"");
      path = c->internalName;
      c->name = c->internalName;
      c->localizedName = LocalizedText{"Challenges", c->internalName + "_NAME"};
      c->localizedDescription = LocalizedText{"Challenges", c->internalName + "_DESC"};
      c->icon = "icons/challenges/" + c->internalName;
      Pending p{c, {}, path};
      bool hasMap = false;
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
        else if (key == "modifiers") {
          if (member.type() != Value::Type::Array) r.Fail(f, "expected a list");
          for (std::size_t k = 0; k < member.Size(); ++k)
            c->challengeModifiers.push_back(ReadModifier(r, Format("{0}[{1}]", f, k), member.At(k)));
        } else if (key == "winCondition") c->winCondition = ReadWin(r, f, member);
        else r.Fail(f, "unknown field");
      }
      if (!hasMap) r.Fail(path + ".map", "missing");
      if (!c->winCondition) r.Fail(path + ".winCondition", "missing: every challenge has one");
      if (c->tier < 0) r.Fail(path + ".tier", "a tier is 0 or more");
      if (!byName.emplace(c->internalName, c).second) r.Fail(path, "a second challenge of that name");
      if (data.GetAchievement(c->internalName)) r.Fail(path, "an achievement of that name exists");
      read.push_back(std::move(p));
    }
    for (Pending& p : read) {
      if (p.prerequisite.empty()) continue;
      auto it = byName.find(p.prerequisite);
      if (it == byName.end()) r.Fail(p.path + ".prerequisite", Format("unknown challenge '{0}'", p.prerequisite));
      if (it->second == p.challenge) r.Fail(p.path + ".prerequisite", "a challenge cannot require itself");
      p.challenge->prerequisiteChallenge = it->second;
    }
    for (const Pending& p : read) {
      std::shared_ptr<MapData> map = data.GetMap(p.challenge->map);
      if (!map || !map->stages || static_cast<std::size_t>(p.challenge->tier) >= map->stages->size())
        r.Fail(p.path + ".tier", Format("map {0} has no stage for tier {1}", engine::EnumName(p.challenge->map), p.challenge->tier));
    }
  } catch (const Fault& f) {
    return engine::Status::Fail(f.what());
  }
  // Sound: register.
  for (const Pending& p : read) {
    data.unsortedAchievements.push_back(p.challenge);
    if (p.challenge->isEnabled) data.achievementsData.emplace(p.challenge->internalName, p.challenge);
    std::shared_ptr<StageData>& stage = (*data.GetMap(p.challenge->map)->stages)[static_cast<std::size_t>(p.challenge->tier)];
    if (stage) stage->challenges.push_back(p.challenge->internalName);
  }
  return engine::Status::Ok();
}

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
