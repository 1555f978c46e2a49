// The pointer's lock and visibility reach the source once per change, before the next poll.
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"

namespace engine {
namespace {

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  ScriptedInput* NewSource() {
    auto s = std::make_unique<ScriptedInput>();
    ScriptedInput* raw = s.get();
    Input::SetSource(std::move(s));
    return raw;
  }
  void Frame() { Input::Sample(1.0f / 60.0f); }
};

TEST_F(CursorTest, ChangesReachTheSourceOnceAtTheNextSample) {
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Cursor::visible());
  ScriptedInput* source = NewSource();
  Frame();  // a new source learns the current state
  EXPECT_EQ(source->cursorApplications(), 1);
  EXPECT_EQ(source->appliedCursorLock(), CursorLockMode::None);
  Frame();
  EXPECT_EQ(source->cursorApplications(), 1);

  Cursor::SetLockState(CursorLockMode::Locked);
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::Locked);
  EXPECT_EQ(source->appliedCursorLock(), CursorLockMode::None);  // not before the sample
  Frame();
  EXPECT_EQ(source->appliedCursorLock(), CursorLockMode::Locked);
  EXPECT_EQ(source->cursorApplications(), 2);
  Cursor::SetLockState(CursorLockMode::Locked);  // unchanged: nothing to hand over
  Cursor::SetVisible(true);
  Frame();
  EXPECT_EQ(source->cursorApplications(), 2);

  Cursor::SetVisible(false);
  Cursor::SetLockState(CursorLockMode::Confined);
  Frame();
  EXPECT_EQ(source->cursorApplications(), 3);  // both changes in one hand-over
  EXPECT_EQ(source->appliedCursorLock(), CursorLockMode::Confined);
  EXPECT_FALSE(source->appliedCursorVisible());

  // A replacement source gets the state as it stands; a reset frees the pointer.
  ScriptedInput* next = NewSource();
  Frame();
  EXPECT_EQ(next->appliedCursorLock(), CursorLockMode::Confined);
  EXPECT_FALSE(next->appliedCursorVisible());
  Input::Reset();
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
  EXPECT_TRUE(Cursor::visible());
}

TEST_F(CursorTest, TheSdlSourceTakesALockWithoutAWindow) {
  auto source = CreateSdlInputSource();
  ASSERT_TRUE(source) << source.message();
  Input::SetSource(std::move(*source));
  Cursor::SetLockState(CursorLockMode::Locked);
  Frame();
  Cursor::SetLockState(CursorLockMode::Confined);
  Frame();
  Cursor::SetLockState(CursorLockMode::None);
  Frame();
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
}

}  // namespace
}  // namespace engine
