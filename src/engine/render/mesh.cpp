// Index: [Data] [Indices] [Normals and bounds] [Combine] [Primitives]
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/render/render_internal.h"

namespace engine {

// ---- [Data] --------------------------------------------------------------------------------------
Mesh* Mesh::Create(std::string name) {
  // The unique_ptr owns the new mesh until render::Adopt takes it over, so the caller gets a plain
  // pointer it does not own through this function.
  auto m = std::unique_ptr<Mesh>(new Mesh());
  m->name_ = std::move(name);
  // A mesh keeps at least one submesh. SetTriangles on submesh 0 therefore works straight after
  // creation, and Clear and SetSubMeshCount hold to the same minimum.
  m->subMeshes_.resize(1);
  return render::Adopt(std::move(m));
}

// Copies the data member by member and registers the result as a separate mesh, so later edits to
// either one leave the other's arrays alone. A new data member has to be added to this list by
// hand or clones will lack it.
Mesh* Mesh::Clone(const Mesh& source) {
  auto m = std::unique_ptr<Mesh>(new Mesh());
  m->name_ = source.name_;
  m->vertices_ = source.vertices_;
  m->normals_ = source.normals_;
  m->uv_ = source.uv_;
  m->uvZ_ = source.uvZ_;
  m->readable_ = source.readable_;
  m->colors_ = source.colors_;
  m->boneIndices_ = source.boneIndices_;
  m->indices_ = source.indices_;
  m->subMeshes_ = source.subMeshes_;
  m->indexFormat_ = source.indexFormat_;
  m->bounds_ = source.bounds_;
  return render::Adopt(std::move(m));
}

// Replaces the positions but leaves indices and bounds_ as they were. Set vertices before
// triangles, because SetTriangles checks its indices against the current vertex count.
void Mesh::SetVertices(std::span<const Vector3> v) {
  vertices_.assign(v.begin(), v.end());
  Touch();
}
void Mesh::SetNormals(std::span<const Vector3> n) {
  normals_.assign(n.begin(), n.end());
  Touch();
}
void Mesh::SetUVs(int channel, std::span<const Vector2> uv) {
  if (channel < 0 || channel > 3) {
    Log::Error("Mesh \"{0}\": uv channel {1} is outside 0..3", name_, channel);
    return;
  }
  uv_[static_cast<std::size_t>(channel)].assign(uv.begin(), uv.end());
  // Dropping the third component left by an earlier Vector3 upload makes GetUVs report z as 0 for
  // this channel instead of pairing stale z values with new xy values.
  uvZ_[static_cast<std::size_t>(channel)].clear();
  Touch();
}
// Splits the input into two parallel arrays, xy in uv_ and z in uvZ_, so code that reads only uv_
// sees the same Vector2 layout whichever overload filled the channel.
void Mesh::SetUVs(int channel, std::span<const Vector3> uv) {
  if (channel < 0 || channel > 3) {
    Log::Error("Mesh \"{0}\": uv channel {1} is outside 0..3", name_, channel);
    return;
  }
  auto& xy = uv_[static_cast<std::size_t>(channel)];
  auto& z = uvZ_[static_cast<std::size_t>(channel)];
  xy.resize(uv.size());
  z.resize(uv.size());
  for (std::size_t i = 0; i < uv.size(); ++i) {
    xy[i] = Vector2(uv[i].x, uv[i].y);
    z[i] = uv[i].z;
  }
  Touch();
}
// Rejoins the two arrays. The length follows xy, and a missing z reads as 0, which covers channels
// filled through the Vector2 overload. A channel outside 0..3 yields an empty vector without a log
// entry.
void Mesh::GetUVs(int channel, std::vector<Vector3>& out) const {
  out.clear();
  if (channel < 0 || channel > 3) return;
  const auto& xy = uv_[static_cast<std::size_t>(channel)];
  const auto& z = uvZ_[static_cast<std::size_t>(channel)];
  out.resize(xy.size());
  for (std::size_t i = 0; i < xy.size(); ++i) out[i] = Vector3(xy[i].x, xy[i].y, i < z.size() ? z[i] : 0.0f);
}
void Mesh::SetColors(std::span<const Color> c) {
  colors_.assign(c.begin(), c.end());
  Touch();
}

void Mesh::SetBoneIndices(std::span<const uint16_t> bones) {
  boneIndices_.assign(bones.begin(), bones.end());
  Touch();
}

// Empties the geometry but keeps the name, the index format and the readable flag. The single
// default submesh left behind preserves the minimum of one.
void Mesh::Clear() {
  vertices_.clear();
  boneIndices_.clear();
  normals_.clear();
  for (auto& u : uv_) u.clear();
  for (auto& u : uvZ_) u.clear();
  colors_.clear();
  indices_.clear();
  subMeshes_.assign(1, SubMeshDescriptor{});
  bounds_ = Bounds();
  Touch();
}

// ---- [Indices] -----------------------------------------------------------------------------------
void Mesh::SetIndexFormat(IndexFormat format) {
  // Only narrowing can fail: 65535 vertices are accepted, 65536 are refused and the old format
  // stays. Indices added later are checked in SetTriangles.
  if (format == IndexFormat::UInt16 && vertices_.size() > 65535) {
    Log::Error("Mesh \"{0}\": {1} vertices need 32-bit indices", name_, vertices_.size());
    return;
  }
  indexFormat_ = format;
  Touch();
}

void Mesh::SetSubMeshCount(int count) {
  if (count < 1) count = 1;
  // Indices of dropped submeshes go with them.
  if (static_cast<std::size_t>(count) < subMeshes_.size()) {
    // Submesh ranges sit back to back in indices_ in submesh order, so the end of the last one
    // kept is the new array length. With ranges of 6, 3 and 9 indices, a count of 2 keeps 6 + 3 =
    // 9. This has to be read before subMeshes_ shrinks.
    const SubMeshDescriptor& last = subMeshes_[static_cast<std::size_t>(count - 1)];
    indices_.resize(static_cast<std::size_t>(last.indexStart + last.indexCount));
  }
  std::size_t old = subMeshes_.size();
  subMeshes_.resize(static_cast<std::size_t>(count));
  // New submeshes are empty and start at the end of the index array, which keeps the ranges
  // contiguous for a later SetTriangles.
  for (std::size_t i = old; i < subMeshes_.size(); ++i) subMeshes_[i].indexStart = static_cast<int>(indices_.size());
  Touch();
}

// Validates the entire input before changing anything, so a false return leaves the mesh
// untouched. An empty list is valid and empties the submesh.
bool Mesh::SetTriangles(std::span<const int> triangles, int submesh, bool calculateBounds, int baseVertex) {
  if (submesh < 0 || submesh >= subMeshCount()) {
    Log::Error("Mesh \"{0}\": submesh {1} is outside 0..{2}", name_, submesh, subMeshCount() - 1);
    return false;
  }
  if (triangles.size() % 3 != 0) {
    Log::Error("Mesh \"{0}\": {1} indices is not a whole number of triangles", name_, triangles.size());
    return false;
  }
  for (int i : triangles) {
    // The sum is formed in 64 bits so that a large index plus baseVertex cannot overflow int
    // before the comparison.
    int64_t v = static_cast<int64_t>(i) + baseVertex;
    if (i < 0 || v >= static_cast<int64_t>(vertices_.size())) {
      Log::Error("Mesh \"{0}\": index {1} (base {2}) is past the {3} vertices", name_, i, baseVertex, vertices_.size());
      return false;
    }
    if (indexFormat_ == IndexFormat::UInt16 && v > 65535) {
      Log::Error("Mesh \"{0}\": index {1} needs 32-bit indices", name_, v);
      return false;
    }
  }
  // Replace this submesh's range and shift the ones after it.
  SubMeshDescriptor& sm = subMeshes_[static_cast<std::size_t>(submesh)];
  // The stored indices stay relative; baseVertex goes into the descriptor and is added by readers
  // such as triangles() and RecalculateNormals.
  auto begin = indices_.begin() + sm.indexStart;
  indices_.erase(begin, begin + sm.indexCount);
  std::vector<uint32_t> add(triangles.begin(), triangles.end());
  // The insert position is computed afresh because the erase invalidated the earlier iterator.
  indices_.insert(indices_.begin() + sm.indexStart, add.begin(), add.end());
  // Take the delta before indexCount is overwritten. If submesh 0 grows from 6 to 12 indices,
  // delta is 6 and a submesh that started at 6 now starts at 12.
  int delta = static_cast<int>(triangles.size()) - sm.indexCount;
  sm.indexCount = static_cast<int>(triangles.size());
  sm.baseVertex = baseVertex;
  for (std::size_t i = static_cast<std::size_t>(submesh) + 1; i < subMeshes_.size(); ++i) subMeshes_[i].indexStart += delta;
  if (calculateBounds) RecalculateBounds();
  Touch();
  return true;
}

// Returns the indices as they were passed to SetTriangles, without baseVertex. Feeding them back
// needs the same baseVertex, which GetSubMesh supplies. A bad submesh gives an empty list.
std::vector<int> Mesh::GetTriangles(int submesh) const {
  std::vector<int> out;
  if (submesh < 0 || submesh >= subMeshCount()) return out;
  const SubMeshDescriptor& sm = subMeshes_[static_cast<std::size_t>(submesh)];
  out.reserve(static_cast<std::size_t>(sm.indexCount));
  for (int i = 0; i < sm.indexCount; ++i) out.push_back(static_cast<int>(indices_[static_cast<std::size_t>(sm.indexStart + i)]));
  return out;
}

// Unlike GetTriangles, this joins the submeshes in order and adds each one's baseVertex, so the
// values index the vertex array directly.
std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  out.reserve(indices_.size());
  for (const SubMeshDescriptor& sm : subMeshes_)
    for (int i = 0; i < sm.indexCount; ++i)
      out.push_back(static_cast<int>(indices_[static_cast<std::size_t>(sm.indexStart + i)]) + sm.baseVertex);
  return out;
}

SubMeshDescriptor Mesh::GetSubMesh(int index) const {
  if (index < 0 || index >= subMeshCount()) return {};
  return subMeshes_[static_cast<std::size_t>(index)];
}

// ---- [Normals and bounds] ------------------------------------------------------------------------
void Mesh::RecalculateNormals() {
  // Sums start at zero, and each triangle adds its face normal to its three corners. Corners that
  // share a vertex blend smoothly, while vertices duplicated at the same position stay separate
  // and keep a hard edge.
  std::vector<Vector3> n(vertices_.size());
  for (const SubMeshDescriptor& sm : subMeshes_) {
    // The bound t + 2 skips an incomplete triangle at the end of a range.
    for (int t = 0; t + 2 < sm.indexCount; t += 3) {
      std::size_t a = indices_[static_cast<std::size_t>(sm.indexStart + t)] + static_cast<std::size_t>(sm.baseVertex);
      std::size_t b = indices_[static_cast<std::size_t>(sm.indexStart + t + 1)] + static_cast<std::size_t>(sm.baseVertex);
      std::size_t c = indices_[static_cast<std::size_t>(sm.indexStart + t + 2)] + static_cast<std::size_t>(sm.baseVertex);
      // Clockwise triangles face the viewer (left-handed), so the face normal is (b-a) x (c-a).
      Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      // The cross product is added unnormalized. Its length is twice the triangle's area, so
      // larger faces weigh more in the average.
      n[a] += face;
      n[b] += face;
      n[c] += face;
    }
  }
  for (Vector3& v : n) v = v.normalized();
  normals_ = std::move(n);
  Touch();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  // Seeding from the first vertex rather than from zero keeps the origin out of the box when the
  // mesh lies away from it.
  Vector3 mn = vertices_[0], mx = vertices_[0];
  for (const Vector3& v : vertices_) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

// ---- [Combine] -----------------------------------------------------------------------------------
void Mesh::CombineMeshes(std::span<const CombineInstance> parts, bool mergeSubMeshes, bool useMatrices) {
  std::vector<Vector3> verts, norms;
  std::array<std::vector<Vector2>, 4> uvs;
  std::vector<Color> cols;
  std::vector<std::vector<int>> subs;
  // A first pass finds which attributes any part has. If one does, the others are padded with
  // defaults (up normal, zero uv, white), because the arrays must stay parallel to the vertices.
  bool anyUv[4] = {}, anyNormal = false, anyColor = false;
  for (const CombineInstance& p : parts) {
    if (!p.mesh) continue;
    anyNormal |= !p.mesh->normals_.empty();
    anyColor |= !p.mesh->colors_.empty();
    for (int c = 0; c < 4; ++c) anyUv[c] |= !p.mesh->uv_[static_cast<std::size_t>(c)].empty();
  }
  std::size_t total = 0;
  for (const CombineInstance& p : parts) {
    if (!p.mesh) continue;
    const Mesh& m = *p.mesh;
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With x scaled
    // by 2, the normal direction (1, 1, 0) becomes (0.5, 1, 0) and is then normalized.
    Matrix4x4 normalMatrix = p.transform.inverse().transpose();
    // Vertex count before this part is appended. If earlier parts supplied 24 vertices, index 3
    // here becomes 27, plus the submesh's own baseVertex, so the combined indices are absolute.
    std::size_t base = verts.size();
    for (std::size_t i = 0; i < m.vertices_.size(); ++i) {
      verts.push_back(useMatrices ? p.transform.MultiplyPoint3x4(m.vertices_[i]) : m.vertices_[i]);
      if (anyNormal) {
        Vector3 nrm = i < m.normals_.size() ? m.normals_[i] : Vector3::up;
        norms.push_back(useMatrices ? normalMatrix.MultiplyVector(nrm).normalized() : nrm);
      }
      for (int c = 0; c < 4; ++c)
        if (anyUv[c]) {
          const auto& src = m.uv_[static_cast<std::size_t>(c)];
          uvs[static_cast<std::size_t>(c)].push_back(i < src.size() ? src[i] : Vector2{});
        }
      if (anyColor) cols.push_back(i < m.colors_.size() ? m.colors_[i] : Color::white);
    }
    auto addTris = [&](int submesh, std::vector<int>& out) {
      const SubMeshDescriptor& sm = m.subMeshes_[static_cast<std::size_t>(submesh)];
      for (int i = 0; i < sm.indexCount; ++i)
        out.push_back(static_cast<int>(m.indices_[static_cast<std::size_t>(sm.indexStart + i)] + base) + sm.baseVertex);
    };
    if (p.subMeshIndex < 0 || p.subMeshIndex >= m.subMeshCount()) continue;
    if (mergeSubMeshes) {
      if (subs.empty()) subs.emplace_back();
      addTris(p.subMeshIndex, subs[0]);
    } else {
      subs.emplace_back();
      addTris(p.subMeshIndex, subs.back());
    }
    total = verts.size();
  }
  Clear();
  if (total > 65535) indexFormat_ = IndexFormat::UInt32;
  // The index format and vertices must be in place before the SetTriangles calls below, which
  // check against both. Bounds are left out of those calls and computed once at the end.
  vertices_ = std::move(verts);
  normals_ = std::move(norms);
  uv_ = std::move(uvs);
  colors_ = std::move(cols);
  SetSubMeshCount(std::max<int>(1, static_cast<int>(subs.size())));
  for (std::size_t i = 0; i < subs.size(); ++i) SetTriangles(subs[i], static_cast<int>(i), false);
  RecalculateBounds();
  Touch();
}

// ---- [Primitives] --------------------------------------------------------------------------------
namespace {

// Collects parallel vertex arrays and a triangle list for one primitive. Add returns the new
// vertex's index for use in Quad, and Finish uploads vertices before triangles so the index check
// passes.
struct Builder {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<int> t;
  int Add(Vector3 p, Vector3 nrm, Vector2 tex) {
    v.push_back(p);
    n.push_back(nrm);
    uv.push_back(tex);
    return static_cast<int>(v.size()) - 1;
  }
  // Clockwise seen from the front (the normal side).
  void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, a, c, d}); }
  Mesh* Finish(const char* name) {
    Mesh* m = Mesh::Create(name);
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(0, uv);
    m->SetTriangles(t);
    return m;
  }
};

Mesh* MakeCube() {
  Builder b;
  // For each face: normal, and the two in-plane axes (right, up) seen from outside.
  const Vector3 faces[6][3] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                               {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                               {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (const auto& f : faces) {
    // The corners run lower left, upper left, upper right, lower right. That is clockwise from
    // outside only while u x r equals n, so a changed table row must keep this. Faces share no
    // vertices, giving 24 with flat normals.
    Vector3 n = f[0], r = f[1], u = f[2];
    Vector3 c = n * 0.5f;
    int a = b.Add(c - r * 0.5f - u * 0.5f, n, {0, 0});
    int bb = b.Add(c - r * 0.5f + u * 0.5f, n, {0, 1});
    int cc = b.Add(c + r * 0.5f + u * 0.5f, n, {1, 1});
    int d = b.Add(c + r * 0.5f - u * 0.5f, n, {1, 0});
    b.Quad(a, bb, cc, d);
  }
  return b.Finish("Cube");
}

// A surface of revolution around +Y from a profile of (radius, height, normal) rings.
struct Ring {
  float radius, y;
  Vector2 normal;  // (outward, up)
  float v;
};

void Revolve(Builder& b, const std::vector<Ring>& rings, int segments) {
  int start = static_cast<int>(b.v.size());
  for (const Ring& r : rings) {
    // The first column is repeated at s == segments: same position, but u is 1 instead of 0.
    // Without it the last strip would run the texture backwards to u = 0.
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      float cx = std::cos(a), sz = std::sin(a);
      b.Add({r.radius * cx, r.y, r.radius * sz}, Vector3(r.normal.x * cx, r.normal.y, r.normal.x * sz).normalized(),
            {static_cast<float>(s) / static_cast<float>(segments), r.v});
    }
  }
  // Each ring takes segments + 1 vertices, 25 for 24 segments. Rings must be listed from bottom to
  // top, or the winding below turns inward.
  int row = segments + 1;
  for (std::size_t i = 0; i + 1 < rings.size(); ++i)
    for (int s = 0; s < segments; ++s) {
      int a = start + static_cast<int>(i) * row + s;  // lower ring
      int c = a + row;                               // upper ring
      // Going around +Y by increasing angle runs clockwise seen from outside.
      b.Quad(a, c, c + 1, a + 1);
    }
}

Mesh* MakeSphereLike(const char* name, float halfCylinder, int rings, int segments) {
  Builder b;
  std::vector<Ring> profile;
  float total = 2.0f * (0.5f + halfCylinder);
  // Both halves include the equator ring. With halfCylinder 0.5 the two copies lie at y = -0.5 and
  // 0.5, and the strip between them is the capsule's straight wall. With 0 they coincide and that
  // strip has no area.
  auto addHemisphere = [&](bool upper) {
    for (int i = 0; i <= rings; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(rings);
      float phi = upper ? t * Mathf::PI * 0.5f : -Mathf::PI * 0.5f + t * Mathf::PI * 0.5f;
      float r = 0.5f * std::cos(phi), y = 0.5f * std::sin(phi) + (upper ? halfCylinder : -halfCylinder);
      // The texture v follows height, not arc length. For the capsule total is 2, so y = -1 gives
      // 0 and y = 1 gives 1.
      profile.push_back({r, y, {std::cos(phi), std::sin(phi)}, (y + total * 0.5f) / total});
    }
  };
  addHemisphere(false);
  addHemisphere(true);
  Revolve(b, profile, segments);
  return b.Finish(name);
}

Mesh* MakeCylinder() {
  Builder b;
  const int seg = 24;
  // The wall has outward normals and the caps need vertical ones, so the caps add their own rim
  // vertices instead of reusing these rings.
  Revolve(b, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}}, seg);
  for (int capSide = 0; capSide < 2; ++capSide) {
    float y = capSide ? 1.0f : -1.0f;
    Vector3 n{0, y, 0};
    int centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    int first = static_cast<int>(b.v.size());
    for (int s = 0; s <= seg; ++s) {
      float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(seg);
      b.Add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < seg; ++s) {
      // The rim runs the same way at both ends, so the top cap swaps its last two corners to face
      // up while the bottom keeps the order and faces down.
      if (capSide) b.t.insert(b.t.end(), {centre, first + s + 1, first + s});
      else b.t.insert(b.t.end(), {centre, first + s, first + s + 1});
    }
  }
  return b.Finish("Cylinder");
}

// Builds a centred square of cells x cells quads with (cells + 1) squared vertices: 121 for the
// 10-cell plane, 4 for the quad. It lies in XZ when facing up, otherwise in XY.
Mesh* MakeGrid(const char* name, float size, int cells, bool facingUp) {
  Builder b;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x) {
      float fx = static_cast<float>(x) / static_cast<float>(cells), fz = static_cast<float>(z) / static_cast<float>(cells);
      if (facingUp) b.Add({(fx - 0.5f) * size, 0, (fz - 0.5f) * size}, {0, 1, 0}, {fx, fz});
      else b.Add({(fx - 0.5f) * size, (fz - 0.5f) * size, 0}, {0, 0, -1}, {fx, fz});
    }
  int row = cells + 1;
  for (int z = 0; z < cells; ++z)
    for (int x = 0; x < cells; ++x) {
      int a = z * row + x;
      // Facing +Y: clockwise seen from above runs a -> a+row -> a+row+1. Facing -Z likewise seen
      // from the front (x right, y up).
      b.Quad(a, a + row, a + row + 1, a + 1);
    }
  return b.Finish(name);
}

}  // namespace

Mesh* Mesh::GetPrimitive(PrimitiveType type) {
  // One shared mesh per type, built on first request and rebuilt if its handle yields null.
  // Callers get the same object, so editing it changes it for the others; Clone gives a private
  // copy.
  static Handle<Mesh> cache[6];
  auto i = static_cast<std::size_t>(type);
  // The enum value is the cache index, so a new primitive type needs a larger array and limit as
  // well as a case below.
  if (i >= 6) return nullptr;
  if (Mesh* m = cache[i].get()) return m;
  Mesh* m = nullptr;
  switch (type) {
    case PrimitiveType::Cube: m = MakeCube(); break;
    case PrimitiveType::Sphere: m = MakeSphereLike("Sphere", 0.0f, 10, 24); break;
    case PrimitiveType::Capsule: m = MakeSphereLike("Capsule", 0.5f, 8, 24); break;
    case PrimitiveType::Cylinder: m = MakeCylinder(); break;
    case PrimitiveType::Plane: m = MakeGrid("Plane", 10.0f, 10, true); break;
    case PrimitiveType::Quad: m = MakeGrid("Quad", 1.0f, 1, false); break;
  }
  cache[i] = m;
  return m;
}

}  // namespace engine
