#pragma once
// The shrine log: a row for every permanent stat change a reward effect asked to log (shrine
// offers, balance shrines and the like), good ones green and bad ones orange. The log is kept for
// the whole run and every stage's HUD replays it as rows when it starts.
#include <memory>
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "engine/core/core.h"
#include "engine/ui/ui.h"

class TextSizer;

class ShrineLogEntry : public engine::Component {
 public:
  engine::Handle<engine::Label> text;
  engine::Handle<TextSizer> textSizer;  // optional: re-measures the row after a change

  void Set(const std::string& s);
};

class ShrineLogs : public engine::Component {
 public:
  engine::Handle<engine::GameObject> prefab;  // the template row carrying a ShrineLogEntry; kept hidden

  // Run scope: every logged change of the run, in order, the very records the stats hold. Reset()
  // (the HUD root on a run's first stage) replaces both with empty lists; backLog holds nothing else.
  static inline std::vector<StatModifierPtr> shownLog;
  static inline std::vector<StatModifierPtr> backLog;

  bool isInitialized = false;                        // rows can be made (set when the log starts)
  std::vector<engine::Handle<ShrineLogEntry>> rows;  // this stage's rows, in the order made

  // With isNew the change joins the run's log. A row is made once the log has started; before
  // that the change waits in the log and its row comes with the replay at the start.
  void AddLog(const StatModifierPtr& statModifier, bool isNew);
  static void Reset() {
    shownLog = {};
    backLog = {};
  }
  // "<color=#..>change</color> Stat name": orange for a multiplication below 1 or any other change
  // below 0, green otherwise.
  static std::string RowText(const StatModifier& modifier);
  static bool IsBadChange(const StatModifier& modifier);

  void Start() override;
};
