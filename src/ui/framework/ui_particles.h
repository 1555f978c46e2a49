#pragma once
// A particle system drawn as UI: one quad per live particle of the system on its object, in the
// rect's local space, so a burst shows over the windows and cards of a canvas (the victory card's
// sparks, the menus' coins).
#include <vector>

#include "engine/core/core.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

class UiParticles : public engine::Graphic {
 public:
  engine::Handle<engine::ParticleSystem> system;
  void Populate(std::vector<engine::UiVertexQuad>& out) override;
};
