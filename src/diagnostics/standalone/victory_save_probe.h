#pragma once
// What a finished run left in the progression save, as two log lines: the forest's tier
// progress, the characters that completed its first tier, the characters' run counts, the
// final-boss kills, the silver and the unlocked achievements. Log(stage) writes them for a named
// moment; the component (installed at start-up by "quillrun_victory_read_probe") writes them once
// with "reloaded" when the saves have loaded, so a relaunch shows what the files kept.
#include <string_view>

#include "engine/core/core.h"
#include "engine/routines/routines.h"

class AndroidVictorySaveProbe : public engine::Component {
 public:
  static constexpr float deadline = 90;  // real seconds the component waits for the saves

  // The two lines, or the one error line when the saves are missing or not loaded.
  static void Log(std::string_view stage);

  void Start() override { StartRoutine(Run()); }

 private:
  engine::Routine Run();
};
