#pragma once
// The stage generator of the normal stages. It announces the start of each generation (the
// per-stage tallies clear on it) and its completion.
#include "engine/core/core.h"

class MapGenerationController : public engine::Component {
 public:
  static inline engine::Event<> A_PreGeneration;
  static inline engine::Event<> A_GenerationComplete;
};
