/*
 * The loaded progression is written out as text, with its lists sorted so that logs from two
 * moments can be compared directly. Log checks for itself that the save is there and can be called
 * on its own; Run only waits for the saves and then calls it once. Sorting works on copies, so the
 * order inside the save stays as it was.
 */
#include "diagnostics/standalone/victory_save_probe.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"

namespace {

// Puts commas between parts: "0" and "2" give "0,2", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += ",";
    out += part;
  }
  return out;
}

// Asks for more than Log does: the statistics must exist too, since the first line prints one of
// them.
bool SavesReady() {
  const SaveManager* saves = SaveManager::Instance;
  return SaveManager::loaded && saves && saves->progression && saves->stats;
}

}  // namespace

void AndroidVictorySaveProbe::Log(std::string_view stage) {
  SaveManager* saves = SaveManager::Instance;
  ProgressionSaveFile* progression = saves ? saves->progression.get() : nullptr;
  if (!progression || !SaveManager::loaded) {
    engine::Log::Error("Victory save probe: {0} save unavailable", stage);
    return;
  }
  MapProgress& forest = progression->menuMeta.GetMapProgress(EMap::Forest);
  std::vector<int32_t> tierNumbers = forest.completedTiers;
  // Sorted as numbers before becoming text; as text, 10 would come before 2.
  std::sort(tierNumbers.begin(), tierNumbers.end());
  std::vector<std::string> tiers;
  for (int32_t tier : tierNumbers) tiers.push_back(std::to_string(tier));

  std::vector<std::string> characters;
  for (ECharacter character : forest.GetTierCompletionCharacters(0))
    characters.push_back(engine::ToText(character));
  std::sort(characters.begin(), characters.end());

  std::vector<std::pair<std::string, const CharacterProgression*>> byName;
  progression->characterProgression.ForEach(
      [&](const ECharacter& character, const CharacterProgression& entry) {
        // Keeps pointers into the progression, not copies. They hold only while the map is
        // unchanged, and are used up before this method returns.
        byName.emplace_back(engine::ToText(character), &entry);
      });
  std::sort(byName.begin(), byName.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> characterRuns;
  // Three runs and 250 xp appear as the name followed by ":3:250".
  for (const auto& [name, entry] : byName)
    characterRuns.push_back(engine::Format("{0}:{1}:{2}", name, entry->numRuns, entry->xp));

  // Null when the tier has no entry yet; the line then shows 0.
  const int32_t* tierRuns = forest.numRunsByTier.Find(0);
  engine::Log::Info(
      "Victory save probe: {0} tier0={1}, tiers=[{2}], characters=[{3}], tierRuns={4}, characterRuns=[{5}], "
      "finalBossKills={6}",
      stage, forest.IsTierCompleted(0), Join(tiers), Join(characters), tierRuns ? *tierRuns : 0,
      Join(characterRuns), MyStats::GetStat("finalBossKills"));

  std::vector<std::string> achievements = progression->achievements.Items();
  std::sort(achievements.begin(), achievements.end());
  engine::Log::Info("Victory save probe rewards: {0} silver={1}, achievements=[{2}]", stage,
                    progression->silver, Join(achievements));
}

engine::Routine AndroidVictorySaveProbe::Run() {
  const float until = engine::Time::realtimeSinceStartup() + deadline;
  while (engine::Time::realtimeSinceStartup() < until && !SavesReady()) co_await engine::NextFrame();
  // Also reached when the deadline passes; if progression is still missing, Log writes its error
  // line instead.
  Log("reloaded");
}
