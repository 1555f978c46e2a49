// The debug remnants in the real program: the boot scene carries one console whose panel is
// closed, so player input and the HUD find no open console; a second console destroys its own
// object and the first stays the instance; commands and chat are empty shells.
#include <gtest/gtest.h>

#include <typeinfo>

#include "diagnostics/booted_stage.h"
#include "diagnostics/remnants/chatbox.h"
#include "diagnostics/remnants/debug_console.h"
#include "player/player_input.h"
#include "ui/hud/ui_manager.h"

namespace {

using Remnants = harnesstest::BootedStageTest;

TEST_F(Remnants, TheBootedConsoleIsClosedAndASecondOneDestroysItself) {
  Boot();
  RunSeconds(1);
  DebugConsole* console = DebugConsole::Instance.get();
  ASSERT_NE(console, nullptr) << "the boot scene carries a console";
  ASSERT_TRUE(console->consoleTransform);
  EXPECT_FALSE(console->consoleTransform->activeInHierarchy());
  EXPECT_FALSE(DebugConsole::IsActive());
  EXPECT_FALSE(PlayerInput::IsConsoleOpen());
  ASSERT_TRUE(UiManager::debugConsoleOpen);
  EXPECT_FALSE(UiManager::debugConsoleOpen());

  engine::GameObject* second = engine::GameObject::Create("SecondConsole");
  engine::Handle<engine::GameObject> secondHandle = second;
  second->AddComponent<DebugConsole>();
  RunSeconds(0.1);
  EXPECT_FALSE(secondHandle) << "the second console destroyed its object";
  EXPECT_EQ(DebugConsole::Instance.get(), console);

  // The panel opened by the scene is what IsActive reports; nothing else opens it.
  console->consoleTransform->SetActive(true);
  EXPECT_TRUE(DebugConsole::IsActive());
  EXPECT_TRUE(UiManager::debugConsoleOpen());
  console->consoleTransform->SetActive(false);
  EXPECT_FALSE(DebugConsole::IsActive());
}

TEST(RemnantShells, CommandsAndChatGiveTheirFixedResults) {
  for (const char* id : {"", "seed", "time_scale"}) EXPECT_EQ(CommandUtility::GetValue(id), 0) << id;
  CommandUtility::SetValue("seed", 5);
  EXPECT_EQ(CommandUtility::GetValue("seed"), 0);
  DebugCommand<> command("seed", "prints the seed", "seed", typeid(void), [] {});
  EXPECT_EQ(command.commandId, "");
  EXPECT_EQ(command.commandDescription, "");
  DebugCommand<int> typed("seed_crypt", "sets the crypt seed", "seed_crypt <n>", typeid(int), [](int) {});
  EXPECT_EQ(typed.commandId, "");
  EXPECT_FALSE(Chatbox::IsTyping());
}

}  // namespace
