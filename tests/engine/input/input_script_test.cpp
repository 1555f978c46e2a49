// Scripted input files: what a line may say, and that the events reach the device layer at their
// time on the real-time clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/loop/loop.h"

namespace {

// Parses small scripts of timed input events, then plays one through the running engine loop. The
// table test feeds text to ParseInputScript and checks either that it is accepted or how its error
// begins. The playback test hands the parsed list to InputScriptPlayer, advances whole frames and
// reads the result through Input. Engine, Input, Time and the player are shared static state, so
// that test resets before it starts and cleans up at its end.
TEST(InputScriptTest, MalformedLinesAreErrorsNamingTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;  // "" when the text is valid
  };
  const Case cases[] = {
      {"# a comment\n\n0.5 key Space 1\n1 key Space 0\n", ""},
      {"0 axis LeftX -1\n0.25 button A 1\r\n", ""},
      {"0.5 key Space", "moves.txt:1: a line has four parts"},
      {"0.5 key Space 1 extra", "moves.txt:1: a line has four parts"},
      {"# fine\nsoon key Space 1", "moves.txt:2: the time is not a number of seconds from 0"},
      {"-1 key Space 1", "moves.txt:1: the time is not a number of seconds from 0"},
      {"1 key Space down", "moves.txt:1: the value is not a number"},
      {"1 key Space 0.5", "moves.txt:1: a key or button value is 1 (down) or 0 (up)"},
      {"1 axis LeftX 2", "moves.txt:1: an axis value is between -1 and 1"},
      {"1 mouse Left 1", "moves.txt:1: the kind is key, button or axis"},
      {"1 key space 1", "moves.txt:1: no such key"},
      {"1 key None 1", "moves.txt:1: no such key"},
      {"1 button Jump 1", "moves.txt:1: no such controller button"},
      {"1 axis Wheel 0", "moves.txt:1: no such controller axis"},
      {"1 axis LeftX nan", "moves.txt:1: the value is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto events = engine::ParseInputScript(c.text, "moves.txt");
    if (*c.error == '\0') {
      EXPECT_TRUE(events) << events.message();
    } else {
      ASSERT_FALSE(events);
      EXPECT_TRUE(events.message().starts_with(c.error)) << events.message();
    }
  }
  // The lines are out of time order on purpose. Events come back sorted by time, and the two at
  // 0.5 keep their order in the text: key, then axis.
  auto events = engine::ParseInputScript("1 key Space 0\n0.5 key Space 1\n0.5 axis LeftY 0.25\n", "moves.txt");
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 3u);
  EXPECT_EQ((*events)[0].seconds, 0.5);
  EXPECT_EQ((*events)[0].kind, engine::InputScriptEvent::Kind::Key);
  EXPECT_EQ((*events)[1].kind, engine::InputScriptEvent::Kind::Axis);
  EXPECT_FLOAT_EQ((*events)[1].value, 0.25f);
  EXPECT_EQ((*events)[2].seconds, 1.0);
}

TEST(InputScriptTest, EventsReachTheDeviceLayerWhenTheirRealTimeComes) {
  engine::Engine::Reset();
  engine::Input::Reset();
  // Nothing here calls Input::Sample directly; the hook lets RunFrames do the sampling.
  engine::Input::InstallLoopHook();
  auto events = engine::ParseInputScript("0.5 key Space 1\n1 key Space 0\n0.5 axis LeftX 1\n", "moves.txt");
  ASSERT_TRUE(events);
  engine::InputScriptPlayer::Play(*events);
  // The game clock is stopped: the script still plays on real time.
  engine::Time::SetTimeScale(0);
  engine::Engine::RunFrames(25);  // 0.42 s
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Space));
  engine::Engine::RunFrames(12);  // 0.62 s
  EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::Space));
  EXPECT_FLOAT_EQ(engine::Input::GetControllerAxis(0, engine::PadAxis::LeftX), 1.0f);
  // Both events at 0.5 have been delivered; the release at 1 is still waiting.
  EXPECT_EQ(engine::InputScriptPlayer::pending(), 1u);
  engine::Engine::RunFrames(30);  // 1.12 s
  EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::Space));
  EXPECT_EQ(engine::InputScriptPlayer::pending(), 0u);
  engine::InputScriptPlayer::Stop();
  engine::Time::SetTimeScale(1);
  engine::Input::Reset();
  engine::Engine::Reset();
}

}  // namespace
