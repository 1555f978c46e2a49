#pragma once
// State scopes: how long a mutable static lives, said where it is declared.
//
//   Process  start-up to exit: hooks the boot installs, loaded data, caches of immutable things
//   Run      one run, from its start to its end (death, victory, quitting to the menu, a quick reset)
//   Stage    one stage scene, from its load to its teardown
//
// A static joins its scope by a registration right below its declaration, in the class body:
//
//   static inline int chestsPurchased = 0;  // paid chests bought in this run
//   QR_SCOPE(Run, chestsPurchased);
//
// and is read and written as the plain member it stays. ResetScope(Scope::Run) puts every Run and
// Stage value back to the value it held when it registered (its declared initial value) and clears
// their events; ResetScope(Scope::Process) does it for all three scopes, which only a fresh start
// (the tests) wants: the program re-installs its Process hooks by booting, never by a reset.
//
// Order: the innermost scope first (Stage, then Run, then Process), and within a scope the reverse
// of registration, so a value goes before the values registered ahead of it. Before any value is
// touched, every registered handle to a component of the reset scopes has its routines stopped, so
// no routine of a reset scope runs on into the cleared state.
//
// Refused: a second registration of the same value (an error naming both), and a reset asked for
// while a reset runs (logged once per outer reset).
#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/core.h"
#include "engine/core/handle.h"

namespace engine {

enum class Scope : uint8_t { Process = 0, Run = 1, Stage = 2 };

const char* ScopeName(Scope scope);

// One registered value: where it lives and how it goes back to its start.
struct ScopeEntry {
  Scope scope = Scope::Process;
  const void* address = nullptr;  // the value itself; the key that refuses a second registration
  std::string name;               // "member (file:line)", for errors
  std::function<void()> reset;    // restores the declared initial value
  std::function<void()> stop;     // runs before any reset of the scope; may be empty
};

// Adds the entry; false (and an error naming the value) when its address is registered already.
bool RegisterScoped(ScopeEntry entry);

// Resets `scope` and every scope inside it (Process > Run > Stage). Refused during a reset.
void ResetScope(Scope scope);
// True while ResetScope runs.
bool ResettingScope();
// How many values are registered in exactly `scope`.
int ScopedCount(Scope scope);
// The registration of the value at `address`, or null.
const ScopeEntry* FindScoped(const void* address);

namespace detail {

template <class T>
struct IsComponentHandle : std::false_type {};
template <class U>
struct IsComponentHandle<Handle<U>> : std::bool_constant<std::is_base_of_v<Component, U>> {};

template <class T>
ScopeEntry MakeScopeEntry(Scope scope, T& value, std::string name) {
  ScopeEntry e;
  e.scope = scope;
  e.address = &value;
  e.name = std::move(name);
  if constexpr (std::is_array_v<T>) {
    static_assert(std::rank_v<T> == 1, "a scoped array has one dimension");
    auto initial = std::make_shared<std::remove_cv_t<T>>();
    std::copy(std::begin(value), std::end(value), std::begin(*initial));
    e.reset = [&value, initial] { std::copy(std::begin(*initial), std::end(*initial), std::begin(value)); };
  } else if constexpr (std::is_copy_constructible_v<T> && std::is_copy_assignable_v<T>) {
    e.reset = [&value, initial = value] { value = initial; };
  } else if constexpr (requires { value.Clear(); }) {
    // Events and other non-copyable holders start empty.
    e.reset = [&value] { value.Clear(); };
  } else {
    static_assert(std::is_default_constructible_v<T> && std::is_move_assignable_v<T>,
                  "a scoped value must be copyable, clearable, or default-constructible");
    e.reset = [&value] { value = T{}; };
  }
  if constexpr (IsComponentHandle<T>::value) {
    e.stop = [&value] {
      if (auto* component = value.get()) component->StopAllRoutines();
    };
  }
  return e;
}

}  // namespace detail

// The registration object QR_SCOPE declares.
class ScopeMember {
 public:
  template <class T>
  ScopeMember(Scope scope, T& value, const char* name, const char* file, int line)
      : registered_(RegisterScoped(detail::MakeScopeEntry(
            scope, value, std::string(name) + " (" + file + ":" + std::to_string(line) + ")"))) {}

  bool registered() const { return registered_; }

 private:
  bool registered_ = false;
};

}  // namespace engine

// In a class body, right below the static it registers: QR_SCOPE(Run, chestsPurchased);
#define QR_SCOPE(scope, member)                                 \
  static inline const ::engine::ScopeMember qrScope_##member {  \
    ::engine::Scope::scope, member, #member, __FILE__, __LINE__ \
  }
