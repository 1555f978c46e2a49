/*
 * Start stops at the first matching entry, so a later duplicate for the same stage has no effect,
 * and an object without a renderer is left alone.
 */
#include "world/object_stage_material.h"

#include "core/run_state/run_state.h"
#include "engine/render/render.h"

void ObjectStageMaterial::Start() {
  if (!meshRenderer) meshRenderer = GetComponent<engine::MeshRenderer>();
  engine::MeshRenderer* renderer = meshRenderer.get();
  if (!renderer || stageMaterials.empty()) return;
  const int index = RunState::StageIndex();
  for (const StageMaterial& entry : stageMaterials)
    if (entry.stageIndex == index) {
      renderer->SetSharedMaterial(entry.material.get());
      return;
    }
}
