/*
 * Checks that a tier completion survives a trip through JSON. Run swaps in an empty menu progress,
 * drives the challenge tracker through one early and one real boss defeat, writes the result to a
 * temporary file, reads it back and logs what the re-read copy says. The values it changes are
 * process-wide state of the live run, so they are saved first and put back by the second half of
 * Protected. File errors become exceptions, which reach that same clean-up.
 */
#include "diagnostics/probes/progress_probe.h"

#include <algorithm>
#include <stdexcept>

#include "core/data/map_data.h"
#include "core/time/my_time.h"
#include "diagnostics/harness/probe_starts.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/probes/probe_registry.h"
#include "engine/io/io.h"
#include "engine/json/json.h"
#include "engine/log/log.h"
#include "player/my_player.h"
#include "progression/challenges_tracker.h"
#include "progression/saves/progression_save_file.h"
#include "progression/saves/save_manager.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"

namespace {

constexpr const char* kRoutine = "ProbeProgress";

// The fixed name sits in the data folder's own temporary folder (0700), never a shared one; an
// entry left there (a file from an interrupted run, or a link someone planted) is removed, not
// followed, and the file is created anew.
void WriteProbeFile(const std::string& path, const std::string& text) {
  // The order matters: the folder must exist before the file is made, and the old entry must be
  // gone because an exclusive create refuses a path that is already taken.
  engine::FileSystem& fs = engine::FileSystem::Current();
  if (engine::Status folder = fs.CreateDirectories(engine::CurrentAppFolders().cacheTmp, 0700); !folder)
    throw std::runtime_error(folder.message());
  if (engine::Status removed = fs.Delete(path); !removed) throw std::runtime_error(removed.message());
  if (engine::Status written = fs.CreateExclusive(path, text); !written)
    throw std::runtime_error(written.message());
}

MenuMeta ReadProbeFile(const std::string& path) {
  auto text = engine::FileSystem::Current().ReadAll(path);
  if (!text) throw std::runtime_error(text.message());
  auto document = engine::json::Parse(*text, path);
  if (!document) throw std::runtime_error(document.message());
  MenuMeta read;
  // A parse failure throws rather than returning a half-filled MenuMeta, so a broken file cannot
  // pass for empty progress in the result line.
  if (engine::Status parsed = read.ReadJson(*document, ProgressProbe::fileName); !parsed)
    throw std::runtime_error(parsed.message());
  return read;
}

}  // namespace

std::string ProgressProbe::FilePath() {
  const std::string& folder = engine::CurrentAppFolders().cacheTmp;
  if (folder.empty()) throw std::runtime_error("Progress probe: no temporary cache folder");
  return folder + "/" + fileName;
}

engine::Routine ProgressProbe::Run(MyPlayer& player) {
  const ECharacter character = player.character;
  SaveManager* saves = SaveManager::Instance;
  // All four are dereferenced below, so they are checked together before anything has been
  // changed.
  if (!saves || !saves->progression || !MapController::runConfig || !MapController::currentMap)
    throw std::runtime_error("Progress probe: no progression or run");
  ProgressionSaveFile& progression = *saves->progression;
  RunConfig& config = *MapController::runConfig;

  // A reference to the tracker's own flag, looked up under the names that Register enters. Reading
  // it shows the tracker's verdict, and assigning to it in the clean-up restores the real one.
  bool& victory = NamedMembers::StaticField<bool>("ChallengesTracker", "victory");
  MenuMeta savedMeta = progression.menuMeta;
  const int savedTier = config.mapTierIndex;
  const float savedRunTimer = MyTime::runTimer;
  const bool savedVictory = victory;
  // FilePath can throw, so it is called before the first change, while there is still nothing to
  // undo.
  const std::string path = FilePath();

  Protected(
      [&] {
        progression.menuMeta = MenuMeta{};
        const EMap map = MapController::currentMap->eMap;
        // The tier under test is the map controller's current index. With index 1, the early
        // defeat below runs with mapTierIndex 2 and the real one with 1.
        const int t = MapController::index;
        progression.menuMeta.SetTier(map, t);
        ChallengesTracker::OnNewRunStarted();

        // Not the tier's final stage: the boss's defeat completes nothing.
        config.mapTierIndex = t + 1;
        ChallengesTracker::OnStagebossDefeated();
        // Copied now, because the second defeat may change the flag. The result line needs its
        // value from the early defeat.
        const bool premature = victory;

        config.mapTierIndex = t;
        MyTime::runTimer = 250;
        ChallengesTracker::OnStagebossDefeated();
        ChallengesTracker::OnGameOver();

        MapProgress& played = progression.menuMeta.GetMapProgress(map);
        // A lower count follows a higher one: a reported score of 9 means the best is kept, 3 that
        // the last call wins.
        played.SetKills(9);
        played.SetKills(3);
        // Here the second value is the better one, so a kept fastest time cannot read above 220.
        played.SetCompletedTime(300);
        played.SetCompletedTime(220);

        WriteProbeFile(path, engine::json::WriteCompact(progression.menuMeta.ToJson()));
        MenuMeta reread = ReadProbeFile(path);
        // From here the map results come from the re-read copy, so a field lost in writing or
        // parsing shows up in the line.
        MapProgress& progress = reread.GetMapProgress(map);

        // A local object, so the 50 given to it never touches the player's saved character
        // progress.
        CharacterProgression characterProgress;
        characterProgress.OnRunFinished(50);

        const std::vector<ECharacter> completers = progress.GetTierCompletionCharacters(t);
        const bool byCharacter =
            std::find(completers.begin(), completers.end(), character) != completers.end();
        // Find gives a pointer that is null where the tier has no entry; the line then shows -1,
        // which cannot be mistaken for a recorded 0.
        const float* score = progress.tierHighscores.Find(t);
        const float* time = progress.tierFastestTimes.Find(t);
        engine::Log::Info(
            "Progress probe: premature={0}, completed={1}, highest={2}, runs={3}, character={4}, "
            "nextNotification={5}, score={6}, time={7}, charXp={8}, charRuns={9}",
            premature, progress.IsTierCompleted(t), reread.GetHighestCompletedTier(map),
            progress.GetNumTierRuns(t), byCharacter, progress.tierNotifications.Contains(t + 1),
            score ? *score : -1.0f, time ? *time : -1.0f, characterProgress.xp, characterProgress.numRuns);
      },
      [&] {
        progression.menuMeta = std::move(savedMeta);
        config.mapTierIndex = savedTier;
        MyTime::runTimer = savedRunTimer;
        victory = savedVictory;
        engine::FileSystem& fs = engine::FileSystem::Current();
        // A link whose target is gone can look absent to an existence check that follows links, so
        // the link itself is tested too. The delete's result is dropped because the clean-up has
        // nothing further to do with a failure.
        if (fs.Exists(path) || fs.IsSymlink(path)) (void)fs.Delete(path);
      });
  // Nothing here suspends. This statement is what makes the function a coroutine, so that it can
  // return a Routine.
  co_return;
}

void ProgressProbe::Register(ProbeRegistry& registry) {
  // Run looks the flag up by these two names, so this entry must be in place before the probe can
  // start.
  NamedMembers::RegisterStatic("ChallengesTracker", "victory", &ChallengesTracker::victory);
  registry.Add(kRoutine, [](const ProbeArgs& args) { return Run(*args.player); });
}
