#include "ui/hud/ui_manager.h"

void UiManager::TryInit() {
  if (inited_) return;
  inited_ = true;
  if (!engine::ClaimInstance(Instance, this)) engine::Destroy(gameObject());
}
