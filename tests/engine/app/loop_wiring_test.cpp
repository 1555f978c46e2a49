/*
 * Runs the engine loop with the platform hooks installed and checks what they do at the end of a
 * frame, on pause and on quit: changed preferences reach the disk and queued UI tasks run. The
 * tests look at the prefs file itself rather than at the values in memory. Engine, bridge and
 * preferences are process-wide, so the fixture resets them around each test. The frame-cap
 * arithmetic is tested separately as a plain function.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>

#include "engine/app/app.h"
#include "engine/io/io.h"
#include "engine/loop/loop.h"
#include "engine/prefs/prefs.h"
#include "support/temp_folder.h"

namespace {

// A file that cannot be read gives "<missing>", so a test can tell "never written" from "written
// but empty".
std::string Read(const std::string& path) {
  engine::PosixFileSystem fs;
  auto r = fs.ReadAll(path);
  return r ? *r : "<missing>";
}

class LoopWiring : public testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::InstallPlatformLoopHooks();
    // The second call is deliberate: installing again must not disturb the hooks already in place.
    engine::InstallPlatformLoopHooks();
    engine::PlatformBridge::Instance().Reset();
    engine::PlayerPrefs::Open(path);
  }
  void TearDown() override {
    engine::PlayerPrefs::Reset();
    engine::PlatformBridge::Instance().Reset();
    engine::Engine::Reset();
  }
  testsupport::TempFolder dir;
  // Has to stay below dir, because members are initialised in order of declaration and this one is
  // built from dir.
  const std::string path = dir / "prefs.json";
};

TEST_F(LoopWiring, PrefsAreWrittenAtTheEndOfAFrameWithChanges) {
  engine::Engine::RunFrames(2);
  EXPECT_EQ(Read(path), "<missing>") << "no change, no write";
  engine::PlayerPrefs::SetInt("runs", 1);
  EXPECT_EQ(Read(path), "<missing>") << "not before the frame ends";
  engine::Engine::RunFrames(1);
  EXPECT_NE(Read(path).find("\"runs\": 1"), std::string::npos);
}

TEST_F(LoopWiring, PauseAndQuitSaveAndUiTasksRunAtFrameEnd) {
  engine::PlayerPrefs::SetInt("runs", 2);
  // No frame runs between the change and the read, so the pause itself must save. The same holds
  // for Quit below.
  engine::Application::SetPaused(true);
  EXPECT_NE(Read(path).find("\"runs\": 2"), std::string::npos) << "saved on going to the background";
  engine::Application::SetPaused(false);

  engine::PlayerPrefs::SetInt("runs", 3);
  engine::Application::Quit();
  EXPECT_NE(Read(path).find("\"runs\": 3"), std::string::npos) << "saved on quit";

  int ran = 0;
  ASSERT_TRUE(engine::PlatformBridge::Instance().RunOnUiThread([&] { ++ran; }));
  engine::Engine::RunFrame(1.0 / 60);
  EXPECT_EQ(ran, 1);
}

TEST_F(LoopWiring, HooksComeBackAfterAReset) {
  // This reset comes after the hooks were installed in SetUp and they are not installed again
  // here, so they have to survive it.
  engine::Engine::Reset();
  engine::PlayerPrefs::SetInt("runs", 4);
  engine::Engine::RunFrames(1);
  EXPECT_NE(Read(path).find("\"runs\": 4"), std::string::npos);
  int ran = 0;
  ASSERT_TRUE(engine::PlatformBridge::Instance().RunOnUiThread([&] { ++ran; }));
  engine::Engine::RunFrames(1);
  EXPECT_EQ(ran, 1) << "installed once, run once per frame";
}

}  // namespace

namespace {

// The wait is one frame's share minus the time already spent, never below zero: at 60 frames a
// second, 0.004 s of work leaves about 0.0127 s. A target of 0 or less means no cap, and a NaN or
// negative frame time also gives 0.
TEST(FrameCap, WaitsOutTheRestOfTheFramesShare) {
  struct Case {
    double frameSeconds;
    int targetFrameRate;
    double wait;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : std::initializer_list<Case>{
           {0.004, 60, 1.0 / 60 - 0.004},  // a quick frame waits out its share
           {0.0, 30, 1.0 / 30},
           {0.020, 60, 0},  // a slow frame does not wait
           {1.0 / 60, 60, 0},
           {0.004, 0, 0},  // uncapped
           {0.004, -1, 0},
           {nan, 60, 0},
           {-0.5, 60, 0},
       })
    EXPECT_NEAR(engine::FrameCapWait(c.frameSeconds, c.targetFrameRate), c.wait, 1e-12)
        << c.frameSeconds << " s at " << c.targetFrameRate;
}

}  // namespace
