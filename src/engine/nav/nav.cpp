/*
 * Merges the triangles of several meshes into one soup and runs them through Recast's solo-mesh
 * pipeline to get convex walkable polygons. Each stage feeds the next: voxel heightfield, compact
 * heightfield, regions, contours, polygon mesh. Input is checked before Recast sees it, and a
 * stage that fails ends the build with its own message. The result is plain world-space vertices
 * and index lists that hold no Recast memory.
 */
#include "engine/nav/nav.h"

#include <Recast.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace engine {

namespace {

// Recast objects must go back through their matching rcFree function. These deleters let
// unique_ptr do that on every early return in Build.
struct FreeHeightfield {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct FreeCompact {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct FreeContours {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct FreePolyMesh {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

}  // namespace

Result<NavMeshData> NavMeshBuilder::Build(std::span<const NavMeshSource> meshes, const NavMeshSettings& s) {
  const auto started = std::chrono::steady_clock::now();
  std::vector<float> verts;
  std::vector<int> tris;
  for (const NavMeshSource& m : meshes) {
    if (m.triangles.size() % 3 != 0)
      return Result<NavMeshData>::Fail("a triangle list is not a multiple of three");
    // Indices are local to their mesh, so they shift by the vertices already merged: after a first
    // mesh of 4 vertices, index 0 of the second becomes 4.
    const int base = static_cast<int>(verts.size() / 3);
    for (const Vector3& v : m.vertices) {
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return Result<NavMeshData>::Fail("a vertex is not a finite number");
      verts.insert(verts.end(), {v.x, v.y, v.z});
    }
    for (int index : m.triangles) {
      // Checked against this mesh alone, before the shift. Otherwise a bad index could land on a
      // vertex of the next mesh and go unnoticed.
      if (index < 0 || static_cast<std::size_t>(index) >= m.vertices.size())
        return Result<NavMeshData>::Fail("a triangle names a vertex the mesh does not have");
      tris.push_back(base + index);
    }
  }
  if (tris.empty()) return Result<NavMeshData>::Fail("no triangles to build from");
  if (s.cellSize <= 0 || s.cellHeight <= 0 || s.vertsPerPoly < 3 || s.vertsPerPoly > 6)
    return Result<NavMeshData>::Fail("invalid settings");

  const int nverts = static_cast<int>(verts.size() / 3);
  const int ntris = static_cast<int>(tris.size() / 3);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast wants whole cells, so height and radius round up and climb rounds down, which never
  // favours the agent. With 0.25 cells, a radius of 0.6 becomes 3 cells and a climb of 0.9 also
  // becomes 3.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings give a side length in cells, while Recast wants an area: 8 becomes 64 cells.
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = s.vertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Widening before the multiplication keeps the product from overflowing int. A grid of 8192 by
  // 8192 is exactly at the limit and passes.
  if (cfg.width <= 0 || cfg.height <= 0 ||
      static_cast<long long>(cfg.width) * cfg.height > 64ll * 1024 * 1024)
    return Result<NavMeshData>::Fail("the geometry's grid is empty or too large");

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, FreeHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Result<NavMeshData>::Fail("could not create the heightfield");
  // Zero is Recast's null area. Marking only changes triangles within the slope limit, so steeper
  // ones stay unwalkable.
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris,
                          areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                            cfg.walkableClimb))
    return Result<NavMeshData>::Fail("could not rasterise the triangles");
  // This filter must run before the ledge filter, because it can make spans walkable again that
  // the ledge filter had ruled out.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, FreeCompact> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Result<NavMeshData>::Fail("could not build the compact heightfield");
  // The compact heightfield has its own copy of the open spans, so the solid one can be freed
  // early to lower peak memory.
  solid.reset();
  // Pulls walkable area back from walls and edges by the agent's radius, so a path can treat the
  // agent as a point.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return Result<NavMeshData>::Fail("could not erode");
  // rcBuildRegions grows its regions from these distances, so this has to come first.
  if (!rcBuildDistanceField(&ctx, *chf))
    return Result<NavMeshData>::Fail("could not build the distance field");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Result<NavMeshData>::Fail("could not build the regions");
  std::unique_ptr<rcContourSet, FreeContours> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return Result<NavMeshData>::Fail("could not build the contours");
  std::unique_ptr<rcPolyMesh, FreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return Result<NavMeshData>::Fail("could not build the polygon mesh");

  NavMeshData data;
  data.bounds.SetMinMax(Vector3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]),
                        Vector3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]));
  data.vertices.reserve(static_cast<std::size_t>(pmesh->nverts));
  // Mesh vertices are grid steps from bmin. Height gets one extra step: with bmin at 0 and a cell
  // height of 0.5, a stored 4 becomes 2.5.
  for (int i = 0; i < pmesh->nverts; ++i) {
    const unsigned short* v = &pmesh->verts[i * 3];
    data.vertices.emplace_back(pmesh->bmin[0] + v[0] * pmesh->cs, pmesh->bmin[1] + (v[1] + 1) * pmesh->ch,
                               pmesh->bmin[2] + v[2] * pmesh->cs);
  }
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Each polygon takes 2 * nvp entries, vertex indices first and then neighbour data, which is
    // not copied. With nvp 6, polygon 2 starts at entry 24.
    const unsigned short* p = &pmesh->polys[i * 2 * pmesh->nvp];
    std::vector<int> poly;
    // Shorter polygons are padded with the null index. A full one has no padding, so the nvp bound
    // ends the loop.
    for (int j = 0; j < pmesh->nvp && p[j] != RC_MESH_NULL_IDX; ++j) poly.push_back(p[j]);
    data.polygons.push_back(std::move(poly));
  }
  data.buildMilliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return data;
}

}  // namespace engine
