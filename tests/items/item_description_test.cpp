/*
 * Loads the shipped content and string tables, asks each listed item for its description, and
 * checks that the filled numbers and words show up and that no opening brace is left. The setup
 * runs from the engine reset through the run hooks, the text services and one localization tick to
 * the data manager, which is published through its static Instance before it loads. At the end the
 * static pointers and the localization tables are cleared, so later tests start without this one's
 * data.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/data/data_manager.h"
#include "core/data/data_services.h"
#include "core/data/item_data.h"
#include "engine/localization/localization.h"
#include "engine/loop/loop.h"
#include "run/boot/run_hooks.h"
#include "support/localization_tables.h"
#include "ui/framework/text_services.h"

namespace {

// The item data's description, with the program's text services and the boot's hooks, goes to the
// item's own keys: the text the chest and inventory windows show, from the shipped tables.
TEST(ItemDescriptionTest, TheItemDataShowsTheFilledDescription) {
  engine::Engine::Reset();
  InstallRunHooks();  // as the boot does (other tests reset the services)
  const std::string content = std::string(QUILLRUN_SOURCE_DIR) + "/content";
  TextServices::Install(content);
  engine::Localization::Tick();
  DataManager data;
  DataManager::Instance = &data;
  // A failed load has to stop the test here, because the loops below dereference what GetItem
  // returns without a null check.
  ASSERT_TRUE(data.Load(content));
  struct Case {
    EItem item;
    const char* shows;
  };
  // One row checks one fragment, so an item with several values has several rows. A row passes
  // when its fragment occurs anywhere in the text: Wrench needs both "7.5%" and "Charge Shrine",
  // in no fixed order.
  for (Case c : {Case{EItem::Battery, "+8%"}, Case{EItem::Beer, "+20%"}, Case{EItem::Beer, "-5%"},
                 Case{EItem::Chonkplate, "75%"}, Case{EItem::CreditCardRed, "+2.5%"}, Case{EItem::Wrench, "7.5%"},
                 Case{EItem::Wrench, "Charge Shrine"}, Case{EItem::Pot, "10"}, Case{EItem::Pot, "9"},
                 Case{EItem::TimeBracelet, "Time Bracelet"}, Case{EItem::TurboSocks, "+15%"},
                 Case{EItem::GiantFork, "14"}, Case{EItem::GiantFork, "+15%"}, Case{EItem::GiantFork, "15"},
                 Case{EItem::GloveLightning, "10s"}, Case{EItem::GloveBlood, "7.5%"}, Case{EItem::GloveBlood, "9s"},
                 Case{EItem::Zorver, "2%"}, Case{EItem::Zorver, "20x"}, Case{EItem::CowardsCloak, "+5%"},
                 Case{EItem::HolyBook, "100"}, Case{EItem::HolyBook, "50"}, Case{EItem::PhantomShroud, "2x"},
                 Case{EItem::DemonicBlood, "200"}, Case{EItem::JoesDagger, "Execute"}}) {
    const std::string text = data.GetItem(c.item)->GetDescription();
    EXPECT_NE(text.find(c.shows), std::string::npos) << engine::EnumName(c.item) << ": " << text;
    EXPECT_EQ(text.find('{'), std::string::npos) << "every placeholder filled: " << text;
  }
  // The hit-time items: every named value of their texts is filled.
  for (EItem item : {EItem::BossBuster, EItem::BrassKnuckles, EItem::GiantFork, EItem::TacticalGlasses,
                     EItem::BloodyCleaver, EItem::Dragonfire, EItem::EagleClaw, EItem::GrandmasSecretTonic,
                     EItem::IceCrystal, EItem::IceCube, EItem::LightningOrb, EItem::MoldyCheese, EItem::QuinsMask,
                     EItem::SluttyCannon, EItem::Snek, EItem::SpicyMeatball, EItem::UnstableTransfusion,
                     EItem::WeebHeadset, EItem::Zorver, EItem::GloveBlood, EItem::GloveCurse, EItem::GloveLightning,
                     EItem::GlovePoison, EItem::GlovePower,
                     // The items of the player's and the enemies' events.
                     EItem::Cactus, EItem::CowardsCloak, EItem::ElectricPlug, EItem::Feathers, EItem::GoldenShield,
                     EItem::HolyBook, EItem::Mirror, EItem::PhantomShroud, EItem::Scarf, EItem::SpeedBoi,
                     EItem::ToxicBarrel, EItem::Borgar, EItem::CursedDoll, EItem::DemonBlade, EItem::DemonicBlood,
                     EItem::DemonicSoul, EItem::JoesDagger, EItem::Kevin, EItem::SoulHarvester}) {
    const std::string text = data.GetItem(item)->GetDescription();
    EXPECT_FALSE(text.empty()) << engine::EnumName(item);
    // The word "Missing" anywhere in the text fails the item, so the shipped descriptions of these
    // items cannot use that word themselves.
    EXPECT_EQ(text.find("Missing"), std::string::npos) << engine::EnumName(item) << ": " << text;
    EXPECT_EQ(text.find('{'), std::string::npos) << engine::EnumName(item) << ": " << text;
  }
  // The manager is a local of this test, so the static pointer would dangle once the test returns.
  DataManager::Instance = nullptr;
  DataServices::localize = nullptr;
  testsupport::ClearLocalization();
}

}  // namespace
