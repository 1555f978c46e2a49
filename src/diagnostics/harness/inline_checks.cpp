/*
 * Runs small checks on a live game, covering statistics, chests, items, gold and an interaction
 * object, and reports what each measured as log lines instead of judging pass or fail. Most checks
 * read a value, act through the game's own calls and read it again, so the order of those steps is
 * what gives the numbers meaning. Several force saved statistics or the shared item pool and put
 * them back afterwards, while items and gold given to the player stay. Separately, a registry at
 * the end keeps named checks that other code registers and starts by name.
 */
#include "diagnostics/harness/inline_checks.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/data/data_manager.h"
#include "core/data/item_data.h"
#include "core/enums/chest.h"
#include "core/enums/stat.h"
#include "core/offers/chest_utility.h"
#include "core/stats/player_stats_new.h"
#include "diagnostics/harness/probe_toolkit.h"
#include "diagnostics/standalone/stationary_probe.h"
#include "engine/core/core.h"
#include "engine/log/log.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "interactables/interactable_chest.h"
#include "items/amount_items.h"
#include "items/item_base.h"
#include "items/item_inventory.h"
#include "items/item_utility.h"
#include "pickups/money_utility.h"
#include "player/my_player.h"
#include "player/player_health.h"
#include "progression/challenge_data.h"
#include "progression/challenges_tracker.h"
#include "progression/run_stats.h"
#include "progression/saves/my_stats.h"
#include "progression/saves/save_manager.h"
#include "run/inventory/player_inventory.h"
#include "run/offers/run_unlockables.h"
#include "run/run/map_controller.h"
#include "run/run/run_config.h"
#include "ui/hud/xp_and_gold.h"

using engine::Vector3;

namespace {

// The class an object is, as its source names it ("ItemPumpkin").
std::string ClassName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails. The text is copied into the string
  // here, before the buffer is released.
  std::string name = status == 0 && demangled ? demangled : type.name();
  // The demangler allocates its result with malloc, so the caller has to free it; on failure the
  // pointer is null, which free accepts.
  std::free(demangled);
  const std::size_t colons = name.rfind("::");
  // Keeps what follows the last scope mark: for "game::ItemPumpkin" the mark is at 4, so the text
  // from 6 on, "ItemPumpkin", is returned.
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The player's parts a check uses; one that is missing fails the check (and ends the dispatcher).
template <class T>
T& Need(T* part, const char* what) {
  if (!part) throw std::runtime_error(std::string("the player has no ") + what);
  return *part;
}
PlayerInventory& Inventory(MyPlayer& player) {
  return Need(player.inventory.get(), "inventory");
}
PlayerStatsNew& Stats(MyPlayer& player) {
  return Need(Inventory(player).playerStats.get(), "stats");
}
ItemInventory& Items(MyPlayer& player) {
  return Need(Inventory(player).itemInventory.get(), "items");
}
PlayerHealth& Health(MyPlayer& player) {
  return Need(Inventory(player).playerHealth.get(), "health");
}

int ItemCount(MyPlayer& player, EItem item) {
  return Items(player).GetAmount(item);
}

ItemUtility::ItemPool& CommonPool() {
  // Dereferences availableItems without a test, so the item pools must be set up before a check
  // calls this. The cleanup steps below test the pointer first.
  return (*RunUnlockables::availableItems)[EItemRarity::Common];
}

ConfigSaveFile& Settings() {
  // Throws through Need when the config is absent; cleanup code that must not throw tests for it
  // beforehand.
  return Need(SaveManager::Instance ? SaveManager::Instance->config.get() : nullptr, "settings");
}

// A chest on its own scene object; the object stays when the check is over.
InteractableChest& ProbeChest(const char* name, EChest type) {
  engine::GameObject* go = engine::GameObject::Create(name);
  InteractableChest* chest = go->AddComponent<InteractableChest>();
  chest->chestType = type;
  return *chest;
}

void SaveStatsFile() {
  if (SaveManager* saves = SaveManager::Instance) saves->SaveStats();
}

}  // namespace

// ---- 1: the lifetime statistic ------------------------------------------------------------------

void InlineChecks::LifetimeStats(int mode) {
  // Mode 1 writes the statistic and saves it. Any other mode reports what is present, then deletes
  // it. Run in that order, with a reload between, the pair shows whether the value survived the
  // save file.
  const std::string key = lifetimeStatKey;
  if (mode == 1) {
    int notifications = 0;
    const auto token = MyStats::A_StatUpdated.AddLambda([&](const std::string& name, const MyStat&) {
      // The event reports other statistics too, so only updates of this key are counted.
      if (name == key) ++notifications;
    });
    bool rejectedDecrease = false;
    Protected(
        [&] {
          // Forcing 3 gives a known start whatever an earlier run left. Adding 4 should make 7,
          // and if the step of -1 is refused the value printed below is still 7.
          MyStats::SetValueForce(key, 3);
          (void)MyStats::AddValue(key, 4);
          rejectedDecrease = !MyStats::AddValue(key, -1);
        },
        [&] { MyStats::A_StatUpdated.RemoveToken(token); });
    SaveStatsFile();
    engine::Log::Info("Lifetime stats probe write: value={0}, notifications={1}, rejectedDecrease={2}",
                      MyStats::GetStat(key), notifications, rejectedDecrease);
    return;
  }
  const bool present = MyStats::HasStat(key);
  // The -1 marks an absent key, which keeps it apart from a statistic that is present with the
  // value 0.
  engine::Log::Info("Lifetime stats probe reload: present={0}, value={1}", present,
                    present ? MyStats::GetStat(key) : -1.0f);
  // Removing the key and saving again leaves the file without it, so the next mode 1 run starts
  // from a clean entry.
  if (SaveManager* saves = SaveManager::Instance; saves && saves->stats) saves->stats->stats.Remove(key);
  SaveStatsFile();
}

// ---- 3-5: chests ---------------------------------------------------------------------------------

void InlineChecks::ChestPurchase(MyPlayer& player) {
  // The order matters: saved[1] is read below as the earlier value of chestsBought, and the
  // cleanup pairs names with values by index. A new name also needs the size 5 and both loops
  // changed.
  static const char* const kSaved[] = {"chestsOpened", "chestsBought", "itemsPickedUp", "goldEarned",
                                       "goldSpent"};
  float saved[5];
  for (int i = 0; i < 5; ++i) saved[i] = MyStats::GetStat(kSaved[i]);
  // A full copy, taken before the pool is emptied, since the cleanup has nothing else to rebuild
  // it from.
  ItemUtility::ItemPool savedPool = CommonPool();
  const int savedSkip = Settings().cfGameSettings.skip_chest_animation;
  Settings().cfGameSettings.skip_chest_animation = 1;
  CommonPool().clear();
  Protected(
      [&] {
        PlayerInventory& inventory = Inventory(player);
        MyStats::SetValueForce("chestsOpened", 0);
        const int price = MoneyUtility::GetChestPrice();
        // Takes away all whole gold, so the first chest should be refused for lack of money. The
        // price is read before this, and exactly that amount is given for the second attempt.
        inventory.ChangeGold(-inventory.goldInt());
        const bool rejected = !ProbeChest("Chest purchase probe", EChest::Normal).Interact();
        inventory.ChangeGold(price);
        // Each attempt uses a new chest, so nothing the refused one may have kept can influence
        // the purchase.
        const bool bought = ProbeChest("Chest purchase probe", EChest::Normal).Interact();
        // Read between the paid and the free chest. Comparing the price with it after the free one
        // shows whether opening a free chest moved the price.
        const int nextPrice = MoneyUtility::GetChestPrice();
        const float opened = MyStats::GetStat("chestsOpened");
        // Measured as a difference because this statistic is not zeroed: 12 before and 13 after
        // gives 1 paid event.
        const float paidEvents = MyStats::GetStat("chestsBought") - saved[1];
        MyStats::SetValueForce("chestsOpened", 0);
        const bool freeOpened = ProbeChest("Free chest probe", EChest::Free).Interact();
        engine::Log::Info(
            "Original chest purchase probe: rejected={0}, bought={1}, price={2}, gold={3}, nextPrice={4}, "
            "opened={5}, "
            "paidEvents={6}, freeOpened={7}, freePriceUnchanged={8}, clover={9}",
            rejected, bought, price, inventory.goldInt(), nextPrice, opened, paidEvents, freeOpened,
            MoneyUtility::GetChestPrice() == nextPrice, ItemCount(player, EItem::Clover));
      },
      [&] {
        // The cleanup repeats the null tests because CommonPool would dereference a null pointer
        // and Settings would throw if either had gone away during the check.
        if (RunUnlockables::availableItems) CommonPool() = savedPool;
        if (SaveManager::Instance && SaveManager::Instance->config)
          Settings().cfGameSettings.skip_chest_animation = savedSkip;
        // All five are forced back, since the gold changes and chests above may count in more of
        // them than the two printed.
        for (int i = 0; i < 5; ++i) MyStats::SetValueForce(kSaved[i], saved[i]);
      });
}

void InlineChecks::ChestAward(MyPlayer& player) {
  ItemUtility::ItemPool savedPool = CommonPool();
  const float savedOpened = MyStats::GetStat("chestsOpened");
  const float savedPickups = MyStats::GetStat("itemsPickedUp");
  // Luck is read before the chest is opened, so that the second reading shows what the awarded
  // item added.
  const float luckBefore = Stats(player).GetStat(EStat::Luck);
  int mappings = 0;
  // Counts the chest types that survive a conversion to an encounter and back. When the two
  // conversions are exact inverses, the count equals the number of EChest entries; a type that
  // comes back as another lowers it.
  for (const auto& entry : engine::EnumEntries<EChest>())
    if (ChestUtility::EncounterToChestType(ChestUtility::ChestTypeToEncounter(entry.value)) == entry.value)
      ++mappings;
  Protected(
      [&] {
        CommonPool().clear();
        MyStats::SetValueForce("chestsOpened", 0);
        ChestUtility::OpenChestNoAnimation(EChest::Normal);
        // The stats are recomputed between the award and the second luck reading, so the line does
        // not depend on when the game would next refresh them.
        Stats(player).ForceUpdateStats();
        engine::Log::Info(
            "Original chest award probe: item=Clover, amount={0}, luckBefore={1}, luckAfter={2}, "
            "pickups={3}, "
            "mappings={4}",
            ItemCount(player, EItem::Clover), luckBefore, Stats(player).GetStat(EStat::Luck),
            MyStats::GetStat("itemsPickedUp") - savedPickups, mappings);
        DataManager* data = DataManager::Instance;
        std::shared_ptr<ItemData> clover = data ? data->GetItem(EItem::Clover) : nullptr;
        std::shared_ptr<ItemBase> dummy = clover ? clover->GetDummyItem() : nullptr;
        // Each missing link in the chain from data manager to item to dummy turns into empty text
        // or "none", so the line is written even without item data.
        engine::Log::Info("Original item display probe: name={0}, description={1}, icon={2}, dummy={3}",
                          clover ? clover->GetName() : std::string(),
                          clover ? clover->GetDescription() : std::string(), clover && !clover->icon.empty(),
                          dummy ? ClassName(typeid(*dummy)) : std::string("none"));
      },
      [&] {
        if (RunUnlockables::availableItems) CommonPool() = savedPool;
        MyStats::SetValueForce("chestsOpened", savedOpened);
        MyStats::SetValueForce("itemsPickedUp", savedPickups);
      });
}

void InlineChecks::ChestSelection() {
  const std::string key = engine::ToText(EMyStat::chestsOpened);
  const float saved = MyStats::GetStat(key);
  std::string first;
  for (int i = 1; i <= 6; ++i) {
    // The counter is forced before every draw, so each result belongs to a known number of opened
    // chests, 1 to 6, and not to what earlier play left.
    MyStats::SetValueForce(key, static_cast<float>(i));
    std::shared_ptr<ItemData> item = ItemUtility::GetRandomChestItem(EChest::Normal, 0);
    if (!first.empty()) first += ",";
    // Each draw becomes number, item and rarity, for example "1:Clover/Common", joined with commas
    // into one log value.
    first += engine::Format("{0}:{1}/{2}", i, item->eItem, item->rarity);
  }
  // Held at 7, one past the numbered draws, for all hundred samples, so they share the same chest
  // count.
  MyStats::SetValueForce(key, 7);
  int outsidePool = 0;
  for (int i = 0; i < 100; ++i) {
    std::shared_ptr<ItemData> item = ItemUtility::GetRandomChestItem(EChest::Normal, 0.15f);
    // Uses find, so a rarity without a pool counts as outside and no empty pool is added to the
    // shared map by asking.
    auto pool = RunUnlockables::availableItems->find(item->rarity);
    bool inPool = false;
    if (pool != RunUnlockables::availableItems->end())
      for (const auto& candidate : pool->second) inPool = inPool || candidate == item;
    // The total stays 0 when every drawn item is found in the pool of its own rarity.
    if (!inPool) ++outsidePool;
  }
  MyStats::SetValueForce(key, saved);
  engine::Log::Info("Original chest selection probe: first={0}, sampled=100, outsidePool={1}", first,
                    outsidePool);
}

// ---- 6-11 ---------------------------------------------------------------------------------------

void InlineChecks::ChallengeRun(MyPlayer& player) {
  // Changes nothing: it only reads the running challenge, its effect on the stats and the price
  // label. Config, challenge, counter and label may each be missing and then print as placeholder
  // or empty text.
  const RunConfig* config = MapController::runConfig.get();
  const ChallengeData* challenge = config ? config->challenge.get() : nullptr;
  const KillsAndGoldCounter* counter = engine::FindObjectOfType<KillsAndGoldCounter>();
  const engine::Label* label = counter ? counter->t_chestPrice.get() : nullptr;
  PlayerStatsNew& stats = Stats(player);
  engine::Log::Info(
      "Challenge run probe: challenge={0}, turbo={1}, chestPrice={2}, enemyScaling={3}, silver={4}, "
      "cost={5}, hud={6}",
      challenge ? challenge->internalName : std::string("<none>"),
      ChallengesTracker::HasChallengeModifier("turbo"), stats.GetStat(EStat::ChestPriceMultiplier),
      stats.GetStat(EStat::EnemyScalingMultiplier), stats.GetStat(EStat::SilverIncreaseMultiplier),
      MoneyUtility::GetChestPrice(), label ? label->text() : std::string());
}

void InlineChecks::PumpkinItem(MyPlayer& player) {
  // The pot has to be read before the item is added, so that the two pot values in the line show
  // the item's effect.
  const int potBefore = MoneyUtility::GetPotMoney(false);
  Items(player).AddItem(EItem::Pumpkin, 2);
  // The cast gives null when the entry is absent or is of another class, and the type, amount and
  // multiplier then print as empty text.
  const auto* pumpkin = dynamic_cast<const ItemPumpkin*>(Items(player).GetItem(EItem::Pumpkin));
  engine::Log::Info("Android item probe: type={0}, amount={1}, multiplier={2}, potBefore={3}, potAfter={4}",
                    pumpkin ? ClassName(typeid(*pumpkin)) : std::string(),
                    pumpkin ? std::to_string(pumpkin->amount) : std::string(),
                    pumpkin ? engine::Format("{0}", pumpkin->GetRewardMultiplier()) : std::string(),
                    potBefore, MoneyUtility::GetPotMoney(false));
}

void InlineChecks::ItemStats(MyPlayer& player) {
  // Looks the stats up afresh at each call, so the same lambda serves both readings. The MaxHealth
  // stat is printed beside the health part's own maxHp, which shows whether a changed stat has
  // reached it.
  auto line = [&](const char* when) {
    PlayerStatsNew& stats = Stats(player);
    engine::Log::Info(
        "Android item stats probe {0}: damage={1}, maxHealth={2}, healthCap={3}, projectiles={4}, luck={5}",
        when, stats.GetStat(EStat::DamageMultiplier), stats.GetStat(EStat::MaxHealth), Health(player).maxHp,
        stats.GetStat(EStat::Projectiles), stats.GetStat(EStat::Luck));
  };
  line("before");
  for (EItem item : {EItem::Beer, EItem::Backpack, EItem::Clover, EItem::GymSauce})
    Items(player).AddItem(item, 2);
  // Without this step the second line could still show values computed before the items were
  // added.
  Stats(player).ForceUpdateStats();
  line("after");
}

void InlineChecks::MoreItemStats(MyPlayer& player) {
  auto line = [&](const char* when) {
    PlayerStatsNew& stats = Stats(player);
    PlayerHealth& health = Health(player);
    // Evasion is taken from GetRawStat while the other stats come from GetStat, so its number
    // should not be compared with theirs as if both went through the same steps.
    engine::Log::Info(
        "Android more item stats {0}: speed={1}, attack={2}, maxHealth={3}, health={4}, evasionRaw={5}, "
        "crit={6}, "
        "lifesteal={7}, maxOverheal={8}",
        when, stats.GetStat(EStat::MoveSpeedMultiplier), stats.GetStat(EStat::AttackSpeed),
        stats.GetStat(EStat::MaxHealth), health.hp, stats.GetRawStat(EStat::Evasion),
        stats.GetStat(EStat::CritChance), stats.GetStat(EStat::Lifesteal), health.maxOverheal);
  };
  line("before");
  for (EItem item : {EItem::TurboSocks, EItem::Battery, EItem::Oats, EItem::SlipperyRing,
                     EItem::ForbiddenJuice, EItem::Chonkplate})
    Items(player).AddItem(item, 2);
  Stats(player).ForceUpdateStats();
  line("after");
}

void InlineChecks::InteractionObject(MyPlayer& player) {
  engine::GameObject* go = engine::GameObject::Create("Android interaction probe");
  go->SetTag("Interactable");
  go->SetLayer(engine::LayerMask::NameToLayer("Object"));
  // Places the object 1.5 units ahead of the player: from the origin, facing along z, that is (0,
  // 0, 1.5). It is a fixed point, so the object does not follow when the player moves.
  go->transform().SetPosition(player.transform().position() + player.transform().forward() * 1.5f);
  go->AddComponent<engine::SphereCollider>();
  go->AddComponent<AndroidInteractionProbe>();
  engine::Log::Info("Android interaction probe ready: position={0}, layer={1}", go->transform().position(),
                    go->layer());
}

void InlineChecks::Gold(MyPlayer& player) {
  PlayerInventory& inventory = Inventory(player);
  const int priceBefore = MoneyUtility::GetChestPrice();
  // Adds 50 and then takes 10. If the amounts apply unchanged, a player who starts with 0 shows 50
  // acquired and 40 after spending; one who starts with gold shows that much more in both.
  inventory.ChangeGold(50);
  const int acquired = inventory.goldInt();
  inventory.ChangeGold(-10);
  // Raises the price directly without opening a chest, so priceAfter shows this step alone.
  // Neither the price nor the gold is put back.
  MoneyUtility::IncreaseChestPrice();
  engine::Log::Info(
      "Original gold probe: acquired={0}, afterSpend={1}, priceBefore={2}, priceAfter={3}, earned={4}, "
      "spent={5}",
      acquired, inventory.goldInt(), priceBefore, MoneyUtility::GetChestPrice(),
      RunStats::GetStat("goldEarned"), RunStats::GetStat("goldSpent"));
}

// ---- the grass diagnostics ----------------------------------------------------------------------

namespace {
std::map<std::string, InlineChecks::Check, std::less<>>& Checks() {
  // Built on the first call, so code that registers during static initialisation finds a ready
  // map. The transparent comparison lets Run search with a string_view without making a string.
  static std::map<std::string, InlineChecks::Check, std::less<>> checks;  // process scope: registrations
  return checks;
}
}  // namespace

void InlineChecks::Register(std::string_view name, Check check) {
  // A second registration under the same name replaces the first.
  Checks()[std::string(name)] = std::move(check);
}

void InlineChecks::Clear() {
  Checks().clear();
}

bool InlineChecks::Run(std::string_view name, MapGenerationController& controller, MyPlayer* player) {
  auto it = Checks().find(name);
  // An unknown name and an entry registered with an empty check give the same answer, false, and
  // nothing is run.
  if (it == Checks().end() || !it->second) return false;
  // The check runs in place from the map, so it must not call Clear or register its own name again
  // while it runs. The player pointer is passed on untested; a check that needs a player has to
  // handle null itself.
  it->second(controller, player);
  return true;
}
