/*
 * Plays scripted input through the facade. Calls that change buttons or axes only append to a
 * queue; Sample() replays that queue in order into the button and axis maps, which the queries
 * then read. Bindings bypass the queue. The constructor hooks Sample() into the input phase and
 * makes this object the active backend, and the destructor undoes both.
 */
#include "core/input/scripted_input_backend.h"

#include <limits>

#include "engine/text/text.h"

ScriptedInputBackend::ScriptedInputBackend() {
  InstallHook();
  // The callbacks capture `this`, so the object must stay at its address until the destructor
  // removes them.
  resetListener_ = engine::Engine::OnReset([this] { InstallHook(); });
  MyInputManager::SetBackend(this);
}

ScriptedInputBackend::~ScriptedInputBackend() {
  engine::Engine::RemoveResetListener(resetListener_);
  engine::Engine::RemoveHook(hook_);
  // Another backend may have been set in the meantime; only this object's own registration is
  // cleared.
  if (&MyInputManager::backend() == this) MyInputManager::SetBackend(nullptr);
}

void ScriptedInputBackend::InstallHook() {
  // Early in the input phase, so gameplay sees the new states in the same frame like device input.
  hook_ = engine::Engine::AddHook(engine::LoopPhase::Input, [this] { Sample(); }, std::numeric_limits<int>::min());
}

// Every map is keyed by this form, so "Jump Bhop" and "JUMP" both reach the entry "jump".
std::string ScriptedInputBackend::Key(std::string_view action) {
  std::string key = engine::ToLowerAscii(action);
  if (key == "jump bhop") key = "jump";
  return key;
}

ScriptedInputBackend& ScriptedInputBackend::Press(std::string_view action) {
  pending_.push_back({Change::Press, Key(action)});
  return *this;
}
ScriptedInputBackend& ScriptedInputBackend::Release(std::string_view action) {
  pending_.push_back({Change::Release, Key(action)});
  return *this;
}
ScriptedInputBackend& ScriptedInputBackend::Tap(std::string_view action) {
  pending_.push_back({Change::Tap, Key(action)});
  return *this;
}
ScriptedInputBackend& ScriptedInputBackend::SetAxis(std::string_view action, float value) {
  pending_.push_back({Change::Axis, Key(action), value});
  return *this;
}
ScriptedInputBackend& ScriptedInputBackend::ReleaseAll() {
  pending_.push_back({Change::ReleaseAll, {}});
  return *this;
}

void ScriptedInputBackend::SetBinding(std::string_view action, int button) { bindings_[Key(action)] = button; }
void ScriptedInputBackend::ClearBinding(std::string_view action) {
  if (auto it = bindings_.find(Key(action)); it != bindings_.end()) bindings_.erase(it);
}

void ScriptedInputBackend::Sample() {
  ++samples_;
  // Edges last one sample, while `held` carries over until a release.
  for (auto& [key, b] : buttons_) b.down = b.up = false;
  for (const Pending& p : pending_) {
    switch (p.change) {
      case Change::Press: {
        Button& b = buttons_[p.key];
        // Keeping an earlier `down` matters when two presses share a sample: the second finds the
        // button held and would otherwise erase the edge. A press on a button held since an
        // earlier sample gives no new edge.
        b.down = b.down || !b.held;
        b.held = true;
        break;
      }
      case Change::Release: {
        Button& b = buttons_[p.key];
        // Releasing a button that is not held gives no `up`. For a held one, Release then Press
        // sets `up` here, then `down` and `held` again.
        if (b.held) b.up = true;
        b.held = false;
        break;
      }
      case Change::Tap: {
        Button& b = buttons_[p.key];
        if (!b.held) b.down = true;
        b.up = true;
        b.held = false;
        break;
      }
      case Change::Axis: axes_[p.key] = p.value; break;
      // Acts at its place in the queue, so a Press queued after it still holds.
      case Change::ReleaseAll:
        for (auto& [key, b] : buttons_) {
          if (b.held) b.up = true;
          b.held = false;
        }
        axes_.clear();
        break;
    }
  }
  pending_.clear();
}

bool ScriptedInputBackend::GetButtonDown(std::string_view action) {
  auto it = buttons_.find(Key(action));
  return it != buttons_.end() && it->second.down;
}
bool ScriptedInputBackend::GetButton(std::string_view action) {
  auto it = buttons_.find(Key(action));
  return it != buttons_.end() && it->second.held;
}
bool ScriptedInputBackend::GetButtonUp(std::string_view action) {
  auto it = buttons_.find(Key(action));
  return it != buttons_.end() && it->second.up;
}
float ScriptedInputBackend::GetAxis(std::string_view action) {
  auto it = axes_.find(Key(action));
  return it == axes_.end() ? 0.0f : it->second;
}
bool ScriptedInputBackend::TryGetBinding(std::string_view action, int& button) {
  // Set before the lookup so that a miss reports -1; a stored -2 still returns true.
  button = -1;
  auto it = bindings_.find(Key(action));
  if (it == bindings_.end()) return false;
  button = it->second;
  return true;
}
void ScriptedInputBackend::RefreshChestHorizontalNavigation(bool chestOpen, bool allowAD) {
  chestCalls_.push_back({chestOpen, allowAD});
}
