#include "run/boot/run_setup_hooks.h"

#include "engine/render/render.h"
#include "ui/hud/icon_manager.h"
#include "ui/menus/menu_scenery.h"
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
  MenuParticles::findParticleSystem = [](engine::GameObject& g) -> engine::Component* {
    return g.GetComponent<engine::ParticleSystem>();
  };
}

void RemoveRunSetupHooks() {
  MenuIcons::current = nullptr;
  MenuParticles::findParticleSystem = nullptr;
}

bool RunSetupHooksInstalled() {
  return static_cast<bool>(MenuIcons::current) && static_cast<bool>(MenuParticles::findParticleSystem);
}
