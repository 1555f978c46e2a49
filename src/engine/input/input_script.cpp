// Scripted play for tests: parsing "<seconds> <key|button|axis> <name> <value>" lines and feeding
// them, on the real-time clock, to a scripted source the frame loop samples like a device.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/text/text.h"

namespace engine {

namespace {

// Turns the text of an input script into timed events and plays them into a ScriptedInput as their
// times come. ParseInputScript checks each line and sorts the events by time. Play gives the
// source to Input, keeps a plain pointer to it in the one static PlayerState, and hooks Feed into
// the input phase. Feed then moves `next` forward over the due events and queues them on the
// source for the sample that follows. Stop undoes all of this, and Play calls it first.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Infinity and NaN are refused here because NaN would slip past the range checks below, where
// every comparison with it is false, and would upset the sort by time.
std::optional<double> Number(std::string_view word) {
  const auto value = ParseDoubleStrict(word);
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value;
}

struct PlayerState {
  std::vector<InputScriptEvent> events;
  std::size_t next = 0;
  Engine::HookId hook = 0;
  Engine::HookId resetListener = 0;
  // Not owned: Input holds the source, so this pointer is used only while Input::source() still
  // equals it.
  ScriptedInput* source = nullptr;
};

PlayerState& State() {
  static PlayerState state;
  return state;
}

void Feed() {
  PlayerState& s = State();
  // Another SetSource call may have replaced our source; comparing the pointers first keeps Feed
  // from calling into one that Input no longer holds.
  if (!s.source || Input::source() != s.source) return;
  const double now = Time::realtimeSinceStartupAsDouble();
  // Feeds everything overdue at once. With events at 0.10 and 0.12 and a frame at 0.15, both are
  // queued in file-time order for the same sample.
  for (; s.next < s.events.size() && s.events[s.next].seconds <= now; ++s.next) {
    const InputScriptEvent& e = s.events[s.next];
    switch (e.kind) {
      case InputScriptEvent::Kind::Key:
        if (e.value != 0)
          s.source->Press(static_cast<KeyCode>(e.code));
        else
          s.source->Release(static_cast<KeyCode>(e.code));
        break;
      case InputScriptEvent::Kind::Button:
        // Device 0 is the id under which Play plugged in the scripted controller.
        s.source->PadButton(0, static_cast<PadButton>(e.code), e.value != 0);
        break;
      case InputScriptEvent::Kind::Axis:
        s.source->PadAxis(0, static_cast<PadAxis>(e.code), e.value);
        break;
    }
  }
}

// Also runs as the reset listener, so `hook` holds the id of the newest registration, which is the
// one Stop has to remove.
void AddHook() {
  // Before the input phase's sampling hook (order 0), so an event is read in the frame it is due.
  State().hook = Engine::AddHook(LoopPhase::Input, Feed, -100);
}

}  // namespace

Result<std::vector<InputScriptEvent>> ParseInputScript(std::string_view text, std::string_view source) {
  using R = Result<std::vector<InputScriptEvent>>;
  std::vector<InputScriptEvent> events;
  int lineNumber = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    // Only the first word is tested, so an indented "#" line is skipped too, while a "#" after an
    // event counts as extra words and fails the line.
    if (words.empty() || words[0].starts_with("#")) {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](std::string_view what) {
      return R::Fail(Format("{0}:{1}: {2} (want \"<seconds> <key|button|axis> <name> <value>\")", source,
                            lineNumber, what));
    };
    // Must come before words[1] to words[3] are read.
    if (words.size() != 4) return fail("a line has four parts");
    InputScriptEvent e;
    const auto seconds = Number(words[0]);
    if (!seconds || *seconds < 0) return fail("the time is not a number of seconds from 0");
    e.seconds = *seconds;
    const auto value = Number(words[3]);
    if (!value) return fail("the value is not a number");
    e.value = static_cast<float>(*value);
    if (words[1] == "key" || words[1] == "button") {
      if (e.value != 0 && e.value != 1) return fail("a key or button value is 1 (down) or 0 (up)");
    } else if (words[1] == "axis") {
      if (e.value < -1 || e.value > 1) return fail("an axis value is between -1 and 1");
    } else {
      return fail("the kind is key, button or axis");
    }
    if (words[1] == "key") {
      const auto key = ParseEnumExact<KeyCode>(words[2]);
      // None is a real member of KeyCode, so the name lookup alone would accept it.
      if (!key || *key == KeyCode::None) return fail("no such key");
      e.kind = InputScriptEvent::Kind::Key;
      e.code = static_cast<int>(*key);
    } else if (words[1] == "button") {
      const auto button = ParseEnumExact<PadButton>(words[2]);
      if (!button) return fail("no such controller button");
      e.kind = InputScriptEvent::Kind::Button;
      e.code = static_cast<int>(*button);
    } else {
      const auto axis = ParseEnumExact<PadAxis>(words[2]);
      if (!axis) return fail("no such controller axis");
      e.kind = InputScriptEvent::Kind::Axis;
      e.code = static_cast<int>(*axis);
    }
    events.push_back(e);
    if (end == text.size()) break;
  }
  // Lines may come in any order; they play by time, equal times in file order.
  std::stable_sort(events.begin(), events.end(), [](const InputScriptEvent& a, const InputScriptEvent& b) {
    return a.seconds < b.seconds;
  });
  return events;
}

void InputScriptPlayer::Play(std::vector<InputScriptEvent> events) {
  Stop();
  PlayerState& s = State();
  auto source = std::make_unique<ScriptedInput>();
  bool controller = false;
  for (const auto& e : events) controller = controller || e.kind != InputScriptEvent::Kind::Key;
  // Queued before any event, so the first poll reports the pad as plugged in ahead of its buttons
  // and axes.
  if (controller) source->AddController(0, "Scripted controller");
  // Taken before the move below, which empties the unique_ptr.
  s.source = source.get();
  s.events = std::move(events);
  s.next = 0;
  Input::SetSource(std::move(source));
  AddHook();
  s.resetListener = Engine::OnReset(AddHook);
}

// May be called when nothing is playing: zero ids and a null source skip each step. A source that
// someone else installed since Play is left in place.
void InputScriptPlayer::Stop() {
  PlayerState& s = State();
  if (s.hook) Engine::RemoveHook(s.hook);
  if (s.resetListener) Engine::RemoveResetListener(s.resetListener);
  if (s.source && Input::source() == s.source) Input::SetSource(nullptr);
  s = PlayerState{};
}

// Feed never moves `next` past the end, so the unsigned subtraction cannot wrap; with no script
// loaded it gives 0.
std::size_t InputScriptPlayer::pending() {
  return State().events.size() - State().next;
}

}  // namespace engine
