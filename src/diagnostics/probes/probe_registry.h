#pragma once
// What a probe family registers its factories with. A row that already has a factory keeps it (a
// test's recorder registered before the boot); the rows filled here are remembered, so the
// uninstall removes exactly those.
#include <string_view>

#include "diagnostics/harness/probe_starts.h"

class ProbeRegistry {
 public:
  // Forgets the rows of an earlier install (a test may have cleared the start table since).
  static void Begin();
  void Add(std::string_view routine, ProbeFactory factory);
  // Removes every row a registry filled since the last call.
  static void UnregisterAll();
};
