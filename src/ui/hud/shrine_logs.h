#pragma once
// The shrine log: every stat change that shrines and other encounters gave, kept across the
// stages of a run and shown as lines once the log's widget is set up.
#include <string>
#include <vector>

#include "core/data/stat_modifier.h"
#include "engine/core/core.h"

class ShrineLogs : public engine::Component {
 public:
  struct Entry {
    StatModifier modifier;
    bool isNew = true;
  };
  static inline std::vector<Entry> logs;  // across stages

  std::vector<std::string> lines;  // what the widget shows
  bool isSetUp = false;

  static void AddLog(const StatModifier& statModifier, bool isNew);
  // Forgets the run's log (a new run's first stage).
  static void Reset() { logs.clear(); }
  // Builds the lines of every logged change and shows new ones from then on.
  void SetUp();
  static std::string LineOf(const StatModifier& modifier);

  static inline engine::Handle<ShrineLogs> current;  // the stage's widget, once set up
};
