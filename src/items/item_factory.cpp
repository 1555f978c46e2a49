/*
 * Turns an item id into the behaviour object for it, owned by the caller. Content-package records
 * are tried first, then the id is checked against the built-in range, and last a switch picks the
 * class. The object comes back with an amount of 0 and without Init having been called here; both
 * are left to the caller. A null inventory is accepted and passed on, which gives an item that
 * only describes itself, since ItemBase::SetStat does nothing without one.
 */
#include "items/item_factory.h"

#include <stdexcept>

#include "core/data/data_manager.h"
#include "core/data/external_data.h"
#include "engine/text/text.h"
#include "items/amount_items.h"
#include "items/credit_cards.h"
#include "items/enemy_event_items.h"
#include "items/glove_items.h"
#include "items/item_level_cap.h"
#include "items/item_mirror.h"
#include "items/item_no_implementation.h"
#include "items/item_za_warudo.h"
#include "items/on_hit_items.h"
#include "items/player_event_items.h"
#include "items/pre_attack_items.h"
#include "items/stat_items.h"
#include "items/ticking_effect_items.h"
#include "items/ticking_stat_items.h"

std::unique_ptr<ItemBase> ItemFactory::CreateItem(EItem eItem, ItemInventory* inventory) {
  // This comes before the range check because a content-package id may lie above maxBuiltInItem
  // and would be thrown out there. It also means that such a record under a built-in id wins over
  // the class in the switch. With no DataManager the step is skipped and built-in ids still work.
  if (DataManager* data = DataManager::Instance) {
    std::shared_ptr<ItemData> item;
    // The order of the tests matters: with no creator installed the lookup is not made, and the
    // null test has to precede typeid, which throws on a dereferenced null pointer. The comparison
    // is for the exact type, so a plain ItemData record, or one of a class derived from
    // VantreloItemData, goes on to the switch.
    if (createContentPackageItem && data->TryGetItem(eItem, item) && item && typeid(*item) == typeid(VantreloItemData)) {
      // A static cast is enough, as the exact type has just been compared. The local `item` still
      // holds the record when `record` is replaced below by a pointer that doesn't count as an
      // owner, so it stays alive through the call.
      auto record = std::static_pointer_cast<VantreloItemData>(item);
      // An item without an inventory is the record's own describing copy, which the record keeps:
      // it points at the record without owning it, or the two would keep each other alive.
      if (!inventory) record = std::shared_ptr<VantreloItemData>(std::shared_ptr<void>(), record.get());
      return createContentPackageItem(std::move(record), inventory);
    }
  }
  // Made unsigned so that one comparison covers both ends: an id of -1 becomes 4294967295 and
  // fails like one that is too high.
  auto id = static_cast<uint32_t>(engine::EnumUnderlying(eItem));
  // maxBuiltInItem itself still passes. A new built-in item with a higher id needs that limit
  // raised too, or it throws here before its case is reached. The message prints the id as it was
  // given, not the unsigned form.
  if (id > static_cast<uint32_t>(maxBuiltInItem))
    throw std::out_of_range(engine::Format("eItem: no item with id {0}", engine::EnumUnderlying(eItem)));
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
  switch (eItem) {
    // The braces are needed because a local declared in a case would otherwise be in scope at the
    // later labels, and jumping past its initialisation doesn't compile. The values are set after
    // construction and before the caller sees the item, so the hooks it runs later work with them.
    case EItem::Beer: {
      auto beer = std::make_unique<ItemBeer>(eItem, inventory);
      beer->damagePerStack = 0.2f;
      // Negative, unlike the damage value: the two fields pull in opposite directions.
      beer->maxHealthPerStack = -0.05f;
      return beer;
    }
    case EItem::Battery: {
      auto battery = std::make_unique<ItemBattery>(eItem, inventory);
      battery->attackSpeedPerStack = 0.08f;
      return battery;
    }
    case EItem::Backpack: {
      auto backpack = std::make_unique<ItemBackpack>(eItem, inventory);
      backpack->projectilesPerAmount = 1;
      return backpack;
    }
    // From here on most items are built from the id and inventory alone; their numbers come from
    // their own class, so tune them there.
    case EItem::SlipperyRing: return std::make_unique<ItemSlipperyRing>(eItem, inventory);
    case EItem::GymSauce: return std::make_unique<ItemGymSauce>(eItem, inventory);
    case EItem::ForbiddenJuice: return std::make_unique<ItemForbiddenJuice>(eItem, inventory);
    case EItem::Chonkplate: return std::make_unique<ItemChonkplate>(eItem, inventory);
    case EItem::TurboSocks: return std::make_unique<ItemTurboSocks>(eItem, inventory);
    case EItem::Clover: return std::make_unique<ItemClover>(eItem, inventory);
    case EItem::Skuleg: return std::make_unique<ItemSkuleg>(eItem, inventory);
    case EItem::Oats: return std::make_unique<ItemOats>(eItem, inventory);
    case EItem::Medkit: return std::make_unique<ItemMedkit>(eItem, inventory);
    case EItem::LeechingCrystal: return std::make_unique<ItemLeechingCrystal>(eItem, inventory);
    case EItem::TimeBracelet: return std::make_unique<ItemTimeBracelet>(eItem, inventory);
    case EItem::OldMask: return std::make_unique<ItemOldMask>(eItem, inventory);
    // Keys counted by cages and the crypt, and the ring of the rare legendary draw: held and
    // counted, nothing of their own.
    case EItem::CageKey:
    // The three ids share one class, and the eItem passed to it is what tells the objects apart.
    case EItem::GoldenRing:
    case EItem::CryptKey: return std::make_unique<ItemNoImplementation>(eItem, inventory);
    case EItem::CreditCardGreen: return std::make_unique<ItemCreditCardGreen>(eItem, inventory);
    case EItem::CreditCardRed: return std::make_unique<ItemCreditCardRed>(eItem, inventory);
    case EItem::Key: return std::make_unique<ItemKey>(eItem, inventory);
    case EItem::GoldenGlove: return std::make_unique<ItemGoldenGlove>(eItem, inventory);
    case EItem::OverpoweredLamp: return std::make_unique<ItemOverpoweredLamp>(eItem, inventory);
    case EItem::ShatteredWisdom: return std::make_unique<ItemShatteredWisdom>(eItem, inventory);
    case EItem::EchoShard: return std::make_unique<ItemEchoShard>(eItem, inventory);
    case EItem::Anvil: return std::make_unique<ItemAnvil>(eItem, inventory);
    case EItem::Wrench: return std::make_unique<ItemWrench>(eItem, inventory);
    case EItem::Pumpkin: return std::make_unique<ItemPumpkin>(eItem, inventory);
    // HealingZone casts the held Beacon to ItemBeacon to read its radius and heal. Another class
    // here would leave every zone at its fallback of radius 5 and heal 1.
    case EItem::Beacon: {
      auto beacon = std::make_unique<ItemBeacon>(eItem, inventory);
      beacon->extraShrinesPerAmount = 2;
      beacon->healingRadiusPerAmount = 2;
      beacon->healingFractionPerInterval = 0.025f;
      return beacon;
    }
    // Class names don't always follow the enum member, here and in several cases below, so search
    // by the case label to find an item's behaviour.
    case EItem::Pot: return std::make_unique<ItemPotSteel>(eItem, inventory);
    case EItem::WizardsHat: return std::make_unique<ItemWizardsHat>(eItem, inventory);
    case EItem::ZaWarudo: return std::make_unique<ItemZaWarudo>(eItem, inventory);
    case EItem::BossBuster: return std::make_unique<ItemBossBuster>(eItem, inventory);
    case EItem::BrassKnuckles: return std::make_unique<ItemBrassKnuckles>(eItem, inventory);
    case EItem::GiantFork: return std::make_unique<ItemGiantFork>(eItem, inventory);
    case EItem::TacticalGlasses: return std::make_unique<ItemTacticalGlasses>(eItem, inventory);
    case EItem::BloodyCleaver: return std::make_unique<ItemBloodyCleaver>(eItem, inventory);
    case EItem::Dragonfire: return std::make_unique<ItemDragonfire>(eItem, inventory);
    case EItem::EagleClaw: return std::make_unique<ItemEagleClaw>(eItem, inventory);
    case EItem::GrandmasSecretTonic: return std::make_unique<ItemGrandmasSecretTonic>(eItem, inventory);
    case EItem::IceCrystal: return std::make_unique<ItemIceCrystal>(eItem, inventory);
    case EItem::IceCube: return std::make_unique<ItemIceCube>(eItem, inventory);
    case EItem::LightningOrb: return std::make_unique<ItemLightningOrb>(eItem, inventory);
    case EItem::MoldyCheese: return std::make_unique<ItemMoldyCheese>(eItem, inventory);
    case EItem::QuinsMask: return std::make_unique<ItemQuinsMask>(eItem, inventory);
    case EItem::SluttyCannon: return std::make_unique<ItemSluttyCannon>(eItem, inventory);
    case EItem::Snek: return std::make_unique<ItemSnek>(eItem, inventory);
    case EItem::SpicyMeatball: return std::make_unique<ItemSpicyMeatball>(eItem, inventory);
    case EItem::UnstableTransfusion: return std::make_unique<ItemUnstableTransfusion>(eItem, inventory);
    case EItem::WeebHeadset: return std::make_unique<ItemWeebHeadset>(eItem, inventory);
    case EItem::Zorver: return std::make_unique<ItemZorver>(eItem, inventory);
    // Blood, lightning and poison share the cooldown blast of ItemGloveCooldown and add only their
    // effect on each enemy, so a change there reaches all three. The cursed and power gloves
    // derive from ItemGlove directly and decide for themselves when to blast.
    case EItem::GloveBlood: return std::make_unique<ItemGlovesBlood>(eItem, inventory);
    case EItem::GloveCurse: return std::make_unique<ItemGlovesCursed>(eItem, inventory);
    case EItem::GloveLightning: return std::make_unique<ItemGlovesLightning>(eItem, inventory);
    case EItem::GlovePoison: return std::make_unique<ItemGlovesPoison>(eItem, inventory);
    case EItem::GlovePower: return std::make_unique<ItemGlovesPower>(eItem, inventory);
    case EItem::BeefyRing: return std::make_unique<ItemBeefyRing>(eItem, inventory);
    case EItem::GamerGoggles: return std::make_unique<ItemGamerGoggles>(eItem, inventory);
    case EItem::Gasmask: return std::make_unique<ItemGasmask>(eItem, inventory);
    case EItem::IdleJuice: return std::make_unique<ItemIdleJuice>(eItem, inventory);
    case EItem::Rollerblades: return std::make_unique<ItemRollerblades>(eItem, inventory);
    case EItem::SpikyShield: return std::make_unique<ItemSpikyShield>(eItem, inventory);
    case EItem::Campfire: return std::make_unique<ItemCampfire>(eItem, inventory);
    // The id says magnet and the class says hoof; they belong together.
    case EItem::SuckyMagnet: return std::make_unique<ItemSuckyHoof>(eItem, inventory);
    case EItem::BobDead: return std::make_unique<ItemBobDead>(eItem, inventory);
    case EItem::Ghost: return std::make_unique<ItemGhost>(eItem, inventory);
    case EItem::BobsLantern: return std::make_unique<ItemBobLantern>(eItem, inventory);
    case EItem::EnergyCore: return std::make_unique<ItemEnergyCore>(eItem, inventory);
    case EItem::GoldenSneakers: return std::make_unique<ItemGoldenSneakers>(eItem, inventory);
    case EItem::Cactus: return std::make_unique<ItemCactus>(eItem, inventory);
    case EItem::CowardsCloak: return std::make_unique<ItemCowardsCloak>(eItem, inventory);
    case EItem::ElectricPlug: return std::make_unique<ItemElectricPlug>(eItem, inventory);
    case EItem::Feathers: return std::make_unique<ItemFlappyFeathers>(eItem, inventory);
    case EItem::GoldenShield: return std::make_unique<ItemGoldenShield>(eItem, inventory);
    case EItem::HolyBook: return std::make_unique<ItemHolyBook>(eItem, inventory);
    case EItem::Mirror: return std::make_unique<ItemMirror>(eItem, inventory);
    case EItem::PhantomShroud: return std::make_unique<ItemPhantomShroud>(eItem, inventory);
    case EItem::Scarf: return std::make_unique<ItemScarf>(eItem, inventory);
    case EItem::SpeedBoi: return std::make_unique<ItemSpeedBoi>(eItem, inventory);
    case EItem::ToxicBarrel: return std::make_unique<ItemToxicBarrel>(eItem, inventory);
    case EItem::Borgar: return std::make_unique<ItemBorgor>(eItem, inventory);
    case EItem::CursedDoll: return std::make_unique<ItemCursedDoll>(eItem, inventory);
    case EItem::DemonBlade: return std::make_unique<ItemDemonBlade>(eItem, inventory);
    case EItem::DemonicBlood: return std::make_unique<ItemDemonicBlood>(eItem, inventory);
    case EItem::DemonicSoul: return std::make_unique<ItemDemonicSoul>(eItem, inventory);
    case EItem::JoesDagger: return std::make_unique<ItemJoesDagger>(eItem, inventory);
    case EItem::Kevin: return std::make_unique<ItemKevin>(eItem, inventory);
    case EItem::SoulHarvester: return std::make_unique<ItemSoulHarvester>(eItem, inventory);
  }
#pragma GCC diagnostic pop
  // Every built-in id has its case above (a new EItem member without one does not compile); the
  // range check has sent every other value away.
  throw std::out_of_range(engine::Format("eItem: no item with id {0}", engine::EnumUnderlying(eItem)));
}
