#include "engine/core/scope.h"

#include <vector>

#include "engine/log/log.h"

namespace engine {

namespace {

struct ScopeRegistry {
  std::vector<ScopeEntry> entries;  // in registration order
  bool resetting = false;
  Scope resettingScope = Scope::Process;
  bool refusalLogged = false;  // one line per outer reset
};

// Registrations run during static initialisation, in any order across files: the registry is made
// on first use and never destroyed, since values may still register or reset during exit.
ScopeRegistry& Registry() {
  static ScopeRegistry* registry = new ScopeRegistry();
  return *registry;
}

// Whether resetting `requested` resets values of `scope`: each scope holds the ones inside it.
bool Covers(Scope requested, Scope scope) {
  return static_cast<int>(scope) >= static_cast<int>(requested);
}

}  // namespace

const char* ScopeName(Scope scope) {
  switch (scope) {
    case Scope::Process:
      return "Process";
    case Scope::Run:
      return "Run";
    case Scope::Stage:
      return "Stage";
  }
  return "?";
}

bool RegisterScoped(ScopeEntry entry) {
  ScopeRegistry& r = Registry();
  if (const ScopeEntry* first = FindScoped(entry.address)) {
    Log::Error("{0} is registered in the {1} scope already as {2}; the second registration is refused",
               entry.name, ScopeName(first->scope), first->name);
    return false;
  }
  r.entries.push_back(std::move(entry));
  return true;
}

void ResetScope(Scope scope) {
  ScopeRegistry& r = Registry();
  if (r.resetting) {
    if (!r.refusalLogged) {
      r.refusalLogged = true;
      Log::Error("ResetScope({0}) was asked for while the {1} scope is being reset; refused",
                 ScopeName(scope), ScopeName(r.resettingScope));
    }
    return;
  }
  r.resetting = true;
  r.resettingScope = scope;
  r.refusalLogged = false;
  // Indices and copies, not references: a value's reset runs destructors, which may register.
  for (std::size_t i = r.entries.size(); i-- > 0;) {
    if (!r.entries[i].stop || !Covers(scope, r.entries[i].scope)) continue;
    std::function<void()> stop = r.entries[i].stop;
    stop();
  }
  for (int s = static_cast<int>(Scope::Stage); s >= static_cast<int>(scope); --s) {
    for (std::size_t i = r.entries.size(); i-- > 0;) {
      if (static_cast<int>(r.entries[i].scope) != s) continue;
      std::function<void()> reset = r.entries[i].reset;
      if (reset) reset();
    }
  }
  r.resetting = false;
}

bool ResettingScope() {
  return Registry().resetting;
}

int ScopedCount(Scope scope) {
  int n = 0;
  for (const ScopeEntry& e : Registry().entries)
    if (e.scope == scope) ++n;
  return n;
}

const ScopeEntry* FindScoped(const void* address) {
  for (const ScopeEntry& e : Registry().entries)
    if (e.address == address) return &e;
  return nullptr;
}

}  // namespace engine
