#include "fx/item_pulse_effects.h"

#include "fx/effect_player.h"
#include "items/item_base.h"
#include "items/item_inventory.h"
#include "items/player_event_items.h"
#include "player/my_player.h"
#include "player/player_movement.h"

void ItemPulseEffect::Awake() {
  if (subscribed_) return;
  UseEvent().Add(this, &ItemPulseEffect::OnUse);
  ItemBase::A_ItemAdded.Add(this, &ItemPulseEffect::OnItemAdded);
  MyPlayer::A_PlayerInventoryInitialized.Add(this, &ItemPulseEffect::OnInventory);
  subscribed_ = true;
}

void ItemPulseEffect::OnDestroy() {
  if (!subscribed_) return;
  UseEvent().Remove(this, &ItemPulseEffect::OnUse);
  ItemBase::A_ItemAdded.Remove(this, &ItemPulseEffect::OnItemAdded);
  MyPlayer::A_PlayerInventoryInitialized.Remove(this, &ItemPulseEffect::OnInventory);
  subscribed_ = false;
}

void ItemPulseEffect::Refresh() {
  MyPlayer* player = MyPlayer::Instance.get();
  ItemInventory* items = ItemInventory::PlayerItems();
  EffectPlayer* effect = effectPlayer.get();
  if (!player || !player->inventory || !items || !effect) return;
  effect->gameObject().SetActive(items->GetAmount(Item()) > 0);
}

void ItemPulseEffect::OnUse(float radius) {
  EffectPlayer* effect = effectPlayer.get();
  if (!effect) return;
  // The ring is left where it was played: it starts under the player.
  if (MyPlayer* player = MyPlayer::Instance.get()) {
    engine::Transform* feet = player->feet.get();
    if (!feet && player->playerMovement) feet = player->playerMovement->feet.get();
    effect->transform().SetPosition(feet ? feet->position() + engine::Vector3(0, 0.05f, 0)
                                         : player->transform().position());
  }
  effect->transform().SetLocalScale({radius, radius, radius});
  (void)effect->Play();
}

engine::Event<float>& HolyBookEffect::UseEvent() const {
  return ItemHolyBook::A_OnUse;
}
engine::Event<float>& ToxicBarrelEffect::UseEvent() const {
  return ItemToxicBarrel::A_OnUse;
}
