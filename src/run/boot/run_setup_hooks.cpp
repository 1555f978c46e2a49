#include "run/boot/run_setup_hooks.h"

#include "ui/hud/icon_manager.h"
#include "ui/menus/ranks.h"

void InstallRunSetupHooks() {
  MenuIcons::current = []() -> const MenuIcons* {
    static MenuIcons icons;
    IconManager* manager = IconManager::Instance.get();
    if (!manager) return nullptr;
    icons.questionMark = manager->questionMark;
    icons.rankFrameIcon = manager->rankFrameIcon;
    icons.rankIcons = manager->rankIcons;
    return &icons;
  };
}

void RemoveRunSetupHooks() { MenuIcons::current = nullptr; }

bool RunSetupHooksInstalled() { return static_cast<bool>(MenuIcons::current); }
