#include "run/boot/menu_hooks.h"

#include <memory>

#include "run/run/map_controller.h"
#include "ui/menus/run_config_ui.h"

void InstallMenuHooks() {
  RunConfigUi::runControllerConfig = [] { return std::shared_ptr<const RunConfig>(MapController::runConfig); };
}

void RemoveMenuHooks() { RunConfigUi::runControllerConfig = nullptr; }

bool MenuHooksInstalled() { return static_cast<bool>(RunConfigUi::runControllerConfig); }
