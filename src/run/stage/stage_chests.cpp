/*
 * Fills four template slots of the effect hub from ChestTemplates, replacing whatever those slots
 * held before.
 */
#include "run/stage/stage_chests.h"

#include "fx/effect_manager.h"
#include "interactables/chest_templates.h"

void AddStageChests(EffectManager& hub) {
  hub.openChestNormal = ChestTemplates::OpenChestNormal();
  hub.wuiFreeChest = ChestTemplates::FreeChestNotice();
  hub.chestDiscard = ChestTemplates::Discard();
  hub.banishFx = ChestTemplates::Banish();
}
