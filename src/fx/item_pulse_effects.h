#pragma once
// The area pulses of the holy book and the toxic barrel: a scene object that shows while the
// player holds the item and plays, scaled to the pulse's radius, every time the item is used. It is
// refreshed when an item copy is added and when the player's inventory is attached; removing the
// last copy hides it only at the next refresh.
#include "core/enums/item.h"
#include "engine/core/core.h"
#include "engine/core/event.h"

class EffectPlayer;
class ItemBase;
class PlayerInventory;

class ItemPulseEffect : public engine::Component {
 public:
  engine::Handle<EffectPlayer> effectPlayer;  // set in the scene

  void Awake() override;
  void Start() override { Refresh(); }
  void OnDestroy() override;

  void Refresh();
  void OnUse(float radius);

 protected:
  virtual EItem Item() const = 0;
  virtual engine::Event<float>& UseEvent() const = 0;

 private:
  void OnItemAdded(ItemBase*) { Refresh(); }
  void OnInventory(PlayerInventory*) { Refresh(); }
  bool subscribed_ = false;
};

class HolyBookEffect : public ItemPulseEffect {
 protected:
  EItem Item() const override { return EItem::HolyBook; }
  engine::Event<float>& UseEvent() const override;
};

class ToxicBarrelEffect : public ItemPulseEffect {
 protected:
  EItem Item() const override { return EItem::ToxicBarrel; }
  engine::Event<float>& UseEvent() const override;
};
