// The event loggers' exact lines, each raised through its own event on a booted stage, and the
// level selection poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/weapon_base.h"
#include "core/data/damage_container.h"
#include "core/stats/stat_sources.h"
#include "diagnostics/booted_stage.h"
#include "enemies/enemy.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "player/player_xp.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "ui/hud/encounter_windows.h"
#include "ui/hud/levelup_screen.h"
#include "ui/hud/ui_manager.h"
#include "ui/hud/upgrade_button.h"
#include "ui/hud/upgrade_picker.h"

namespace {

using Loggers = harnesstest::BootedStageTest;

TEST_F(Loggers, EachRunLoggerWritesItsLineForItsEvent) {
  Boot({"--ez", "quillrun_weapon_damage_probe", "true", "--ez", "quillrun_graveyard_probe", "true"});
  RunSeconds(2);
  ASSERT_TRUE(MyPlayer::Instance && MyPlayer::Instance->inventory);
  PlayerInventory& inventory = *MyPlayer::Instance->inventory;
  // Drops the output of the boot and the first two seconds, so the comparison below sees only what
  // the raised events wrote.
  lines.clear();

  DamageContainer dc(1, "TestSource");
  dc.damage = 5.5f;
  // The events are raised directly with no enemy behind them, which is why the expected lines say
  // enemy=none and hp=0 while damage and source still come from the container.
  Enemy::A_Damage.Raise(nullptr, dc);
  Enemy::A_EnemyDied.Raise(nullptr, dc);
  auto* pickup = engine::GameObject::Create("TestPickup")->AddComponent<Pickup>();
  pickup->ePickup = EPickup::Silver;
  pickup->value = 2;
  Pickup::A_PickupTriggered.Raise(pickup);
  // Raising the event supplies only the gained amount, 3; the total and level in the line are
  // those of the player's own PlayerXp, so the expected text reads them from there.
  PlayerXp::A_XpAdded.Raise(inventory.playerXp.get(), 3);
  TomeStatSource::A_TomeUpgrade.Raise(ETome::Agility, EStat::MoveSpeedMultiplier);
  WeaponInventory::A_WeaponAdded.Raise(inventory.weaponInventory->weapons.front().second.get());
  LevelupScreen::A_LevelUpClose.Raise();
  PlayerHealth::A_Died.Raise();

  const std::string xp = engine::Format("Original xp added: gained=3, total={0}, level={1}",
                                        inventory.playerXp->xp, inventory.playerXp->level);
  // HarnessLines keeps only lines with the harness prefixes, in the order written, so this checks
  // one line per raise and their order. No frame runs after the raises, so the player position
  // read here is the one the death line reported.
  EXPECT_EQ(HarnessLines(), (std::vector<std::string>{
                                "Original enemy damage: enemy=none, hp=0, damage=5.5, source=TestSource",
                                "Original enemy death: enemy=none, source=TestSource",
                                "Original pickup collected: type=Silver, value=2",
                                xp,
                                "Original tome upgraded: tome=Agility, stat=MoveSpeedMultiplier",
                                "Original weapon upgraded: weapon=FireStaff, level=1",
                                "Original level window closed: paused=False",
                                engine::Format("Graveyard probe: death pos={0}, timer=0, timerStarted=False",
                                               MyPlayer::Instance->transform().position()),
                            }));
}

TEST_F(Loggers, TheSelectionPollWritesEachChangeAndIndexMinusOneOutsideTheButtons) {
  Boot({"--ez", "quillrun_weapon_damage_probe", "true"});
  RunSeconds(2);
  UiManager* ui = UiManager::Instance.get();
  ASSERT_TRUE(ui && ui->encounterWindows);
  auto* screen = dynamic_cast<LevelupScreen*>(ui->encounterWindows->levelupScreen.get());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->window && screen->upgradePicker);
  engine::EventSystem* events = engine::EventSystem::current();
  ASSERT_NE(events, nullptr);
  // The screen's own offer buttons, as the HUD builds them.
  std::vector<engine::GameObject*> buttons;
  // Empty slots are skipped, so positions in this list equal the logged indices only while no
  // empty slot comes before a filled one.
  for (const auto& b : screen->upgradePicker->buttons)
    if (b) buttons.push_back(&b->gameObject());
  ASSERT_GE(buttons.size(), 3u);
  // This object is not among the picker's buttons, so selecting it must log index -1.
  engine::GameObject* elsewhere = engine::GameObject::Create("SkipButton");

  // The window is up as a level-up shows it.
  screen->window->SetActive(true);
  // The flag must be up before the event is raised, as the poll runs only while it holds. The
  // selection is cleared too, so that nothing is logged before the first button is chosen.
  LevelupScreen::isLevelingUp = true;
  events->SetSelectedGameObject(nullptr);
  LevelupScreen::A_LevelupEnabled.Raise();
  ASSERT_EQ(Count("Original level window opened: paused="), 1);
  RunSeconds(0.5);  // nothing selected: no line
  // Each wait of 0.25 s is a little longer than the 0.2 s poll interval, so every selection is
  // seen before the next replaces it. The order 1, 2, 0 keeps a simple counter from passing as the
  // index.
  for (int i : {1, 2, 0}) {
    events->SetSelectedGameObject(buttons[static_cast<std::size_t>(i)]);
    RunSeconds(0.25);
  }
  RunSeconds(0.5);  // the same selection is not written again
  events->SetSelectedGameObject(elsewhere);
  RunSeconds(0.25);
  LevelupScreen::isLevelingUp = false;  // the poll ends with the window
  RunSeconds(0.25);
  // Selected after the poll has ended; a fifth entry in the list would show that it was still
  // running.
  events->SetSelectedGameObject(buttons[1]);
  RunSeconds(0.5);
  std::vector<std::string> selections;
  for (const auto& l : With("Original level selection: ")) selections.push_back(l.text);
  auto line = [&](int index, engine::GameObject* object) {
    return engine::Format("Original level selection: index={0}, object={1}", index, object->name());
  };
  EXPECT_EQ(selections, (std::vector<std::string>{line(1, buttons[1]), line(2, buttons[2]),
                                                  line(0, buttons[0]), line(-1, elsewhere)}));
  const auto polled = With("Original level selection: ");
  // Stops the test here if lines are missing, since the next check indexes the first two.
  ASSERT_EQ(polled.size(), 4u);
  // The gap follows the poll's ticks and not the 0.25 s between selections: with ticks counted
  // from the opening, selections at about 0.5 and 0.75 s are logged near 0.6 and 0.8. The
  // tolerance is about four frames of 1/60 s.
  EXPECT_NEAR(polled[1].time - polled[0].time, 0.2f, 0.07f);
}

}  // namespace
