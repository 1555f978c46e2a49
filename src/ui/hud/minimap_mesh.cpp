/*
 * Shows the given ground mesh and writes the map's height range into the renderer's shared
 * material, so whatever else uses that material changes too.
 */
#include "ui/hud/minimap_mesh.h"

#include "engine/render/render.h"
#include "world/map_info.h"

void MinimapMesh::Set(engine::Mesh* mesh, engine::Color) {
  gameObject().SetActive(true);
  if (engine::MeshFilter* f = meshFilter.get()) f->sharedMesh = mesh;
  if (engine::MeshRenderer* r = meshRenderer.get())
    if (engine::Material* m = r->sharedMaterial()) {
      m->SetFloat("_MinDistance", MapInfo::mapBoundsLower.y);
      m->SetFloat("_MaxDistance", MapInfo::mapBoundsUpper.y);
    }
}
