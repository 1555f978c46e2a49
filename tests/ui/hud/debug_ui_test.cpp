// The debug overlay's three lines: the frame rate over its interval, the speed as the mean of two
// samples, the memory against the device's size, each following its setting at once.
#include "ui/hud/debug_ui.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/loop/loop.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/run_fixture.h"
#include "ui/menus/current_settings.h"

namespace {

// Runs the debug overlay for a set number of frames and compares the text of its three labels.
// Speed and memory come from static hooks that read this fixture's fields, so a test changes a
// field and lets the overlay sample again. Make writes the settings and builds the overlay; the
// caller must then run a frame for it to start. Later changes arrive through the A_SettingUpdated
// event, which shows or hides a line immediately, without a frame.
class DebugUiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    DebugUI::playerSpeed = [this] { return speed; };
    savedReserved = DebugUI::reservedMemory;
    savedSystem = DebugUI::systemMemory;
    DebugUI::reservedMemory = [this] { return reserved; };
    DebugUI::systemMemory = [this] { return system; };
  }
  void TearDown() override {
    // The speed hook is simply cleared, while the two memory hooks get back the functions they had
    // before the test, because they had working defaults.
    DebugUI::playerSpeed = nullptr;
    DebugUI::reservedMemory = savedReserved;
    DebugUI::systemMemory = savedSystem;
    EngineTest::TearDown();
  }
  // The settings are written before the component is added, so it starts with them. The labels are
  // assigned afterwards, but before the first frame runs, and no frame runs in here.
  DebugUI* Make(int fps, int spd, int ram) {
    saves.saves.config->cfGameSettings.debug_fps = fps;
    saves.saves.config->cfGameSettings.debug_speed = spd;
    saves.saves.config->cfGameSettings.debug_ram = ram;
    engine::Canvas* canvas = engine::ui::CreateCanvas("HUD");
    auto* ui = canvas->gameObject().AddComponent<DebugUI>();
    ui->t_fps = engine::ui::CreateChild<engine::Label>(canvas->transform(), "Fps");
    ui->t_speed = engine::ui::CreateChild<engine::Label>(canvas->transform(), "Speed");
    ui->t_ram = engine::ui::CreateChild<engine::Label>(canvas->transform(), "Ram");
    return ui;
  }
  static bool Shown(const engine::Handle<engine::Label>& l) { return l->gameObject().activeSelf(); }

  testsupport::TestSaves saves;
  std::optional<float> speed = 12;
  // Kept in bytes, as the hook delivers it; the overlay converts it to megabytes of 1048576 bytes.
  engine::Result<int64_t> reserved = int64_t{512} * 1048576;
  engine::Result<int> system = 8000;
  std::function<engine::Result<int64_t>()> savedReserved;
  std::function<engine::Result<int>()> savedSystem;
};

TEST_F(DebugUiTest, FifteenFramesInAQuarterSecondReadSixty) {
  DebugUI* ui = Make(1, 0, 0);
  engine::Engine::RunFrames(1, 1.0 / 60);  // Start
  // The starting frame above was already counted. Clearing both counters makes the interval begin
  // exactly here.
  ui->fpsTimer = 0;
  ui->frameCount = 0;
  // The small addition puts the sum just over 0.25 s, so rounding cannot push the end of the
  // interval to a sixteenth frame. Fifteen frames in a quarter second are 60 per second.
  engine::Engine::RunFrames(15, 0.25 / 15 + 1e-6);
  EXPECT_EQ(ui->t_fps->text(), "FPS: 60");
  // A count of zero shows that the interval closed on the last frame, not earlier.
  EXPECT_EQ(ui->frameCount, 0);
  EXPECT_FALSE(Shown(ui->t_speed));
  EXPECT_FALSE(Shown(ui->t_ram));
}

TEST_F(DebugUiTest, TheFirstSpeedLineIsHalfTheSpeedAndALineSwitchedOnAgainKeepsItsSamples) {
  DebugUI* ui = Make(0, 1, 0);
  engine::Engine::RunFrames(1);
  // The mean is taken over both slots even when only one is filled: (12 + 0) / 2 = 6.
  EXPECT_EQ(ui->t_speed->text(), "SPD: 6.0") << "one of the two samples is still 0";
  // Seven frames of 1/60 s are about 0.117 s, just enough for one more sample but not for two.
  engine::Engine::RunFrames(7);  // the next sample, 0.1 s on
  EXPECT_EQ(ui->t_speed->text(), "SPD: 12.0");
  // The last argument is the new value: 0 switches the line off, 1 switches it on.
  CurrentSettings::A_SettingUpdated.Raise("debug_speed", std::any(1), std::any(0));
  EXPECT_FALSE(Shown(ui->t_speed)) << "at once";
  speed = 2;
  engine::Engine::RunFrames(30);
  EXPECT_EQ(ui->t_speed->text(), "SPD: 12.0") << "the timer runs but does nothing while hidden";
  CurrentSettings::A_SettingUpdated.Raise("debug_speed", std::any(0), std::any(1));
  engine::Engine::RunFrames(7);
  // Had the line kept sampling while hidden, both slots would hold 2 by now. Instead one slot
  // still holds 12 and the new sample replaces the other: (12 + 2) / 2 = 7.
  EXPECT_EQ(ui->t_speed->text(), "SPD: 7.0") << "from the samples stored when it was last shown";
  speed = std::nullopt;
  engine::Engine::RunFrames(7);
  EXPECT_EQ(ui->t_speed->text(), "SPD: 0") << "without a player";
}

TEST_F(DebugUiTest, MemoryReadsAgainstTheDeviceOrSixteenThousandAndAFailedQueryIsAQuestionMark) {
  // The percentage is rounded: 2048 of 8000 is 25.6 and shows as 26. A device size of zero or
  // below is replaced by 16000, so 1600 gives 10. If either query fails, the whole line becomes a
  // question mark.
  struct Row {
    const char* what;
    engine::Result<int64_t> reserved;
    engine::Result<int> system;
    const char* text;
  } rows[] = {
      {"a device size", int64_t{2048} * 1048576, 8000, "RAM: 2,048 MB (26%)"},
      {"no device size", int64_t{1600} * 1048576, 0, "RAM: 1,600 MB (10%)"},
      {"a negative size", int64_t{1600} * 1048576, -5, "RAM: 1,600 MB (10%)"},
      {"reserved fails", engine::Result<int64_t>::Fail("no"), 8000, "RAM: ?"},
      {"size fails", int64_t{100}, engine::Result<int>::Fail("no"), "RAM: ?"},
  };
  DebugUI* ui = Make(0, 0, 1);
  engine::Engine::RunFrames(1);
  for (const Row& row : rows) {
    reserved = row.reserved;
    system = row.system;
    // Called directly, so each row is read at once without waiting for the overlay's own timer.
    ui->SampleRam();
    EXPECT_EQ(ui->t_ram->text(), row.text) << row.what;
  }
  CurrentSettings::A_SettingUpdated.Raise("debug_ram", std::any(1), std::any(0));
  EXPECT_FALSE(Shown(ui->t_ram));
  // This line was off when the overlay was built, so the event must be able to show a label as
  // well as hide one.
  CurrentSettings::A_SettingUpdated.Raise("debug_fps", std::any(0), std::any(1));
  EXPECT_TRUE(Shown(ui->t_fps));
  CurrentSettings::A_SettingUpdated.Raise("show_hud", std::any(0), std::any(1));
  EXPECT_FALSE(Shown(ui->t_speed)) << "other keys are ignored";
}

TEST_F(DebugUiTest, TheEnginesMemoryFiguresAreReadable) {
  // Asks the engine itself rather than the overlay's hooks, which this fixture has replaced. The
  // limits are only plausibility checks, as the real figures depend on the machine.
  const engine::Result<int64_t> reservedNow = engine::SystemInfo::totalReservedMemory();
  ASSERT_TRUE(reservedNow.ok()) << reservedNow.message();
  EXPECT_GT(*reservedNow, 1024 * 1024);
  const engine::Result<int> size = engine::SystemInfo::systemMemorySize();
  ASSERT_TRUE(size.ok()) << size.message();
  EXPECT_GT(*size, 0);
}

}  // namespace
