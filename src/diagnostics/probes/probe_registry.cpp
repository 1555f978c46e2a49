/*
 * Fills start-table rows that have no factory yet and notes them in one process-wide set, which
 * UnregisterAll later walks to remove them.
 */
#include "diagnostics/probes/probe_registry.h"

#include <set>
#include <string>
#include <utility>

namespace {

// Process scope: the rows the families filled at boot.
std::set<std::string, std::less<>>& Filled() {
  static std::set<std::string, std::less<>> rows;
  return rows;
}

}  // namespace

void ProbeRegistry::Begin() {
  Filled().clear();
}

void ProbeRegistry::Add(std::string_view routine, ProbeFactory factory) {
  if (ProbeStarts::Find(routine)) return;
  ProbeStarts::Register(routine, std::move(factory));
  // The set stores its own string, so it does not depend on the caller's view staying alive.
  Filled().emplace(routine);
}

void ProbeRegistry::UnregisterAll() {
  for (const std::string& routine : Filled()) ProbeStarts::Unregister(routine);
  Filled().clear();
}
