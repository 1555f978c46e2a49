// The stored controller bindings: defaults, swaps on conflict, the store format and display names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "android_input_fixture.h"
#include "platform/android/input/android_control_text.h"

namespace {

using Bindings = AndroidControllerBindings;

// Exercises the stored controller bindings through their static functions and through the
// preference store behind them. The base set-up opens an empty preference file and unloads the
// bindings, so a test starts with nothing stored. Tests write either with Set or straight into the
// store, then compare the loaded binding, the stored key and the file on disk, because a change
// has to reach all three. A listener on the map-changed event counts announcements, and its
// counter is zeroed wherever earlier calls would have raised it.
class ControllerBindingsTest : public testsupport::AndroidInputTest {
 protected:
  void SetUp() override {
    AndroidInputTest::SetUp();
    // The lambda captures the fixture, so the token is kept for TearDown; a listener left behind
    // would write to a destroyed counter.
    token = KeyListener::A_MapChanged.AddLambda([this] { ++mapChanged; });
  }
  void TearDown() override {
    KeyListener::A_MapChanged.RemoveToken(token);
    // The hook is static and the display-name test leaves its last language in it, which would
    // otherwise carry over into later tests.
    AndroidControlText::selectedLanguageCode = nullptr;
    AndroidInputTest::TearDown();
  }
  static std::string Key(std::string_view action) { return std::string(Bindings::Prefix) + std::string(action); }
  // An empty optional keeps a missing key apart from a stored -2, which means the action is
  // unbound.
  static std::optional<int> Stored(std::string_view action) {
    if (!engine::PlayerPrefs::HasKey(Key(action))) return std::nullopt;
    return engine::PlayerPrefs::GetInt(Key(action));
  }
  // -1 can stand for "no binding" here because Set refuses it and loading ignores it, while -2 is
  // a real, stored value.
  static int Bound(std::string_view action) {
    int b = -1;
    return Bindings::TryGet(action, b) ? b : -1;
  }
  // The buttons the action answers now, by the same rule the backend applies.
  static std::vector<int> Answers(std::string_view action) {
    std::vector<int> out;
    // 0 to 19 is the whole range a binding can hold. Canonical is dereferenced unchecked, so
    // callers must pass a name it knows.
    for (int b = 0; b <= 19; ++b)
      if (Bindings::UsesButton(*Bindings::Canonical(action), b)) out.push_back(b);
    return out;
  }
  // The file the store writes, read back as a fresh process would.
  std::optional<int> OnDisk(std::string_view action) {
    // A second store reads only what was written to the file, so a change still held in the shared
    // store's memory shows up as missing.
    engine::PrefsStore fresh;
    fresh.Open(folder / "prefs.json");
    if (!fresh.HasKey(Key(action))) return std::nullopt;
    return fresh.GetInt(Key(action));
  }

  int mapChanged = 0;
  engine::Event<>::Token token = 0;
};

// The primary button is not always the lowest one: Aim answers 3 and 6, but its primary is 6, and
// the display text puts LT first as well.
TEST_F(ControllerBindingsTest, NothingStoredMeansTheDefaults) {
  struct Row {
    std::string_view action;
    std::vector<int> buttons;
    int primary;
    const char* display;
  } rows[] = {
      {"Jump", {0, 5}, 0, "A / RB"},       {"Interact", {2}, 2, "X"},       {"Slide", {1, 4}, 1, "B / LB"},
      {"Aim", {3, 6}, 6, "LT / Y"},        {"QuickReset", {}, -2, "Unbound"}, {"MapOverlay", {7}, 7, "RT"},
      {"Wallrun", {}, -2, "Unbound"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Answers(r.action), r.buttons) << r.action;
    EXPECT_EQ(Bindings::DefaultPrimary(r.action), r.primary) << r.action;
    EXPECT_EQ(Bindings::DisplayForAction(r.action), r.display) << r.action;
    // The defaults apply without being bindings: TryGet finds nothing while Answers already lists
    // the buttons.
    EXPECT_EQ(Bound(r.action), -1) << r.action;
  }
  // A menu action has no controller binding to show, so its text is empty, not "Unbound" as for
  // Wallrun.
  EXPECT_EQ(Bindings::DisplayForAction("UISubmit"), "");
  EXPECT_EQ(Bindings::DefaultPrimary("UISubmit"), -2);
  EXPECT_EQ(Bindings::Canonical("jump bhop"), "Jump");
  EXPECT_EQ(Bindings::Canonical("MAPOVERLAY"), "MapOverlay");
  EXPECT_EQ(Bindings::Canonical("UICancel"), std::nullopt);
}

// The previous user of a button receives the primary button the new user gives up. Aim taking 1
// hands its primary 6 to Slide, and Aim's other default 3 goes to nobody. Where the new user has
// nothing to give, as with QuickReset, the previous user is stored as -2.
TEST_F(ControllerBindingsTest, SettingAButtonSwapsWithTheActionThatUsedIt) {
  struct Row {
    const char* what;
    std::string_view action;
    int button;
    // Every stored key afterwards (none: absent).
    std::vector<std::pair<std::string_view, std::optional<int>>> stored;
  } rows[] = {
      {"Slide takes Jump's A: Jump gets Slide's primary B", "Slide", 0, {{"Slide", 0}, {"Jump", 1}, {"Aim", {}}}},
      {"QuickReset had no button to give: Interact ends unbound", "QuickReset", 2, {{"QuickReset", 2}, {"Interact", -2}}},
      {"Jump keeps RB alone", "Jump", 5, {{"Jump", 5}, {"Slide", {}}}},
      {"Aim takes B: Slide gets Aim's primary LT", "Aim", 1, {{"Aim", 1}, {"Slide", 6}, {"Jump", {}}}},
      {"a button nobody uses", "MapOverlay", 12, {{"MapOverlay", 12}, {"Aim", {}}}},
      {"the bhop name binds Jump; Aim gets A", "Jump Bhop", 3, {{"Jump", 3}, {"Aim", 0}}},
  };
  for (const Row& r : rows) {
    // Rows are written against the defaults, so the last swap must go. Reset announces too, hence
    // the counter is zeroed after it.
    Bindings::Reset();
    mapChanged = 0;
    ASSERT_TRUE(Bindings::Set(r.action, r.button)) << r.what;
    // A swap changes two keys but is announced once.
    EXPECT_EQ(mapChanged, 1) << r.what;
    for (auto [action, value] : r.stored) {
      EXPECT_EQ(Stored(action), value) << r.what << ": " << action;
      // Set has to save by itself: nothing between it and this read flushes the store.
      EXPECT_EQ(OnDisk(action), value) << r.what << ": " << action << " (saved)";
    }
  }
  // After the first row's swap Jump answers only B: its second default RB is gone.
  Bindings::Reset();
  ASSERT_TRUE(Bindings::Set("Slide", 0));
  EXPECT_EQ(Answers("Jump"), std::vector<int>{1});
  EXPECT_EQ(Answers("Slide"), std::vector<int>{0});
  // Binding the same button again changes nothing else.
  ASSERT_TRUE(Bindings::Set("Slide", 0));
  // Slide already owns button 0, so repeating the call finds no other user and must not hand Jump
  // something new.
  EXPECT_EQ(Bound("Jump"), 1);
}

TEST_F(ControllerBindingsTest, RefusedAndSkippedValues) {
  struct Row {
    std::string_view action;
    int button;
  } refused[] = {{"Jump", 20}, {"Jump", -2}, {"Jump", -1}, {"UISubmit", 0}, {"", 0}, {"Pause", 3}};
  // Set takes 0 to 19 only. Even -2 is refused, so an action becomes unbound through a swap or a
  // stored value, not by asking for it.
  for (const Row& r : refused) {
    EXPECT_FALSE(Bindings::Set(r.action, r.button)) << r.action << " " << r.button;
    EXPECT_FALSE(Stored(r.action)) << r.action;
  }
  EXPECT_EQ(mapChanged, 0);

  // Stored values outside -2..19 (and -1) are ignored on load.
  const std::pair<std::string_view, int> stored[] = {{"Jump", 20}, {"Slide", -1}, {"Aim", -3}, {"Interact", -2},
                                                     {"MapOverlay", 19}, {"Wallrun", 0}};
  // Writing to the store directly gets values past the checks in Set.
  for (auto [action, value] : stored) engine::PlayerPrefs::SetInt(Key(action), value);
  // Drops the loaded map, so the next lookup reads the store again.
  Bindings::Unload();
  EXPECT_EQ(Bound("Jump"), -1);
  EXPECT_EQ(Bound("Slide"), -1);
  EXPECT_EQ(Bound("Aim"), -1);
  EXPECT_EQ(Bound("Interact"), -2);
  EXPECT_EQ(Bound("MapOverlay"), 19);
  EXPECT_EQ(Bound("wallrun"), 0);
  // The ignored 20 leaves Jump with both defaults. Loading resolves no conflicts either: Wallrun
  // is stored on 0, and Jump still answers 0.
  EXPECT_EQ(Answers("Jump"), (std::vector<int>{0, 5}));
  // Loaded once: later store edits behind its back are not seen.
  engine::PlayerPrefs::SetInt(Key("Jump"), 4);
  EXPECT_EQ(Bound("Jump"), -1);
}

// The three calls store more than three keys: Slide's swap also writes Jump as 1, and QuickReset's
// writes Interact as -2. Reset must remove those side effects too.
TEST_F(ControllerBindingsTest, ResetDeletesEveryKeyAndAnnouncesOnce) {
  ASSERT_TRUE(Bindings::Set("Slide", 0));
  ASSERT_TRUE(Bindings::Set("Wallrun", 9));
  ASSERT_TRUE(Bindings::Set("QuickReset", 2));
  // A foreign key shows that Reset deletes its own keys and does not clear the whole store.
  engine::PlayerPrefs::SetInt("unrelated", 5);
  mapChanged = 0;
  Bindings::Reset();
  EXPECT_EQ(mapChanged, 1);
  for (std::string_view action : Bindings::Actions) {
    EXPECT_FALSE(Stored(action)) << action;
    EXPECT_FALSE(OnDisk(action)) << action;
    EXPECT_EQ(Bound(action), -1) << action;
  }
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("unrelated"));
  EXPECT_EQ(Answers("Jump"), (std::vector<int>{0, 5}));
  EXPECT_EQ(Answers("Interact"), std::vector<int>{2});
}

TEST_F(ControllerBindingsTest, DisplayNamesFollowTheLanguage) {
  // Nobody uses 12, so this causes no swap; the next call moves Aim to Slide's old primary 1.
  ASSERT_TRUE(Bindings::Set("Jump", 12));
  ASSERT_TRUE(Bindings::Set("Slide", 6));
  ASSERT_TRUE(Bindings::Set("QuickReset", 2));  // Interact ends unbound
  struct Row {
    std::optional<std::string> language;
    const char* jump;
    const char* interact;
  } rows[] = {{std::nullopt, "Button 12", "Unbound"},
              {"en", "Button 12", "Unbound"},
              {"es-ES", "Botón 12", "Sin asignar"},
              {"ES", "Botón 12", "Sin asignar"}};
  for (const Row& r : rows) {
    // Only the hook changes between rows, so the texts must be made when asked for, not when the
    // button was bound. Region and letter case do not matter: "es-ES" and "ES" both give Spanish,
    // and no language gives English.
    AndroidControlText::selectedLanguageCode = [lang = r.language] { return lang; };
    EXPECT_EQ(Bindings::DisplayForAction("Jump"), r.jump);
    EXPECT_EQ(Bindings::DisplayForAction("Interact"), r.interact);
    EXPECT_EQ(Bindings::DisplayForAction("Slide"), "LT");
    EXPECT_EQ(Bindings::DisplayForAction("QuickReset"), "X");
  }
  // The hook still holds the last row's "ES", hence the Spanish words. Buttons 0 to 7 have fixed
  // names; from 8 up the number is shown.
  const std::pair<int, const char*> names[] = {{0, "A"}, {1, "B"},  {2, "X"},  {3, "Y"},         {4, "LB"},
                                               {5, "RB"}, {6, "LT"}, {7, "RT"}, {8, "Botón 8"}, {19, "Botón 19"},
                                               {-2, "Sin asignar"}};
  for (auto [button, name] : names) EXPECT_EQ(Bindings::ButtonName(button), name) << button;
}

}  // namespace
