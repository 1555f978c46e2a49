#pragma once
// The altars' and portals' scene templates (named as the stage generation places them), built from
// primitives: the boss altar with its hidden next-stage portal, placement blocker, curse effect and
// minimap icon; the final altar; the final portal with the camera that circles the scene after the
// run.
#include "engine/core/core.h"

struct PortalTemplates {
  static engine::GameObject* BossAltar();
  static engine::GameObject* FinalAltar();
  static engine::GameObject* FinalPortal();
};
