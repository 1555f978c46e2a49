// Lines and trails: camera-facing strips rebuilt on the CPU once per frame (and again at drawing).
#include <algorithm>

#include "engine/loop/loop.h"
#include "engine/render/components_internal.h"

namespace engine {
namespace {

// Turns a list of points into a ribbon mesh, once for each value of a key made from the frame
// count and the draw epoch. Lines take their points from the caller; trails record their object's
// path in LateUpdate and drop points by age. When drawn, both move their points into the
// renderer's space and pass them to BuildStrip, which faces the ribbon to the main camera. Each
// renderer owns its mesh, creates it at first need and destroys it in OnDestroy. A change made
// after a build shows once the key changes.
uint64_t FrameKey() { return (static_cast<uint64_t>(Time::frameCount()) << 32) ^ render::Live().drawEpoch; }

// Fills `mesh` with a strip through `points` (in the renderer's space, start first): two vertices
// per point, `width` apart across the line as the viewer sees it, coloured along from start to end.
void BuildStrip(Mesh& mesh, const Renderer& owner, std::span<const Vector3> points, Color startColor, Color endColor,
                float startWidth, float endWidth) {
  const std::size_t n = points.size();
  // One point has no direction, and the division by n - 1 below needs at least two.
  if (n < 2) {
    mesh.Clear();
    return;
  }
  const Matrix4x4 toLocal = owner.transform().worldToLocalMatrix();
  const Camera* cam = Camera::main();
  const bool facing = cam != nullptr;
  // The points are in the renderer's space, so the eye is brought there too. Without a main camera
  // the view direction is taken as up.
  const Vector3 eye = facing ? toLocal.MultiplyPoint3x4(cam->transform().position()) : Vector3::zero;
  std::vector<Vector3> vertices(n * 2);
  std::vector<Color> colors(n * 2);
  std::vector<Vector2> uvs(n * 2);
  std::vector<Vector3> normals(n * 2, Vector3::up);
  for (std::size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n - 1);
    // The direction runs from the previous point to the next, clamped at the ends. For three
    // points it is p1 - p0, p2 - p0 and p2 - p1, so the ribbon bends evenly at the middle.
    const Vector3 along = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    const Vector3 view = facing ? eye - points[i] : Vector3::up;
    Vector3 side = Vector3::Cross(along, view);
    // The cross product vanishes when the line points at the viewer or neighbouring points
    // coincide. Forward and then right stand in, so that normalized() gets a vector with a length.
    if (side.sqrMagnitude() < 1e-12f) side = Vector3::Cross(along, Vector3::forward);
    if (side.sqrMagnitude() < 1e-12f) side = Vector3::right;
    // Half the width goes to either side. From 0.2 to 0 over three points, the middle one has t =
    // 0.5 and width 0.1, so its side is 0.05 long.
    side = side.normalized() * (0.5f * Mathf::Lerp(startWidth, endWidth, t));
    vertices[i * 2] = points[i] - side;
    vertices[i * 2 + 1] = points[i] + side;
    const Color c = Color::Lerp(startColor, endColor, t);
    colors[i * 2] = colors[i * 2 + 1] = c;
    uvs[i * 2] = Vector2(t, 0);
    uvs[i * 2 + 1] = Vector2(t, 1);
    normals[i * 2] = normals[i * 2 + 1] = view.sqrMagnitude() > 0 ? view.normalized() : Vector3::up;
  }
  std::vector<int> triangles;
  triangles.reserve((n - 1) * 6);
  for (int i = 0; i + 1 < static_cast<int>(n); ++i) {
    const int a = i * 2;
    // Two triangles per segment with the same winding. For three points these are (0,1,2),
    // (1,3,2), then (2,3,4), (3,5,4).
    triangles.insert(triangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  // Cleared first, because the triangles of a longer strip would point past the new vertices.
  mesh.Clear();
  // 16-bit indices serve up to 32767 points (65534 vertices); 32768 points need the wider format.
  if (n * 2 > 65535) mesh.SetIndexFormat(IndexFormat::UInt32);
  mesh.SetVertices(vertices);
  mesh.SetNormals(normals);
  mesh.SetColors(colors);
  mesh.SetUVs(0, uvs);
  mesh.SetTriangles(triangles);
}

// Creates the mesh at first use, and again if the held one has been destroyed.
Mesh* StripMesh(Handle<Mesh>& held, const char* name) {
  Mesh* m = held.get();
  if (!m) {
    m = Mesh::Create(name);
    held = m;
  }
  return m;
}

}  // namespace

// ---- LineRenderer ---------------------------------------------------------------------------------
LineRenderer::LineRenderer(const LineRenderer& other)
    : Renderer(other), startColor(other.startColor), endColor(other.endColor), startWidth(other.startWidth),
      endWidth(other.endWidth), useWorldSpace(other.useWorldSpace), positions_(other.positions_) {}

void LineRenderer::OnDestroy() {
  if (Mesh* m = mesh_.get()) DestroyAsset(m);
  mesh_.Reset();
}

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(0, count))); }
void LineRenderer::SetPositions(std::span<const Vector3> positions) { positions_.assign(positions.begin(), positions.end()); }
// An index out of range is ignored and does not grow the line, so the count must be set first.
void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index >= 0 && index < positionCount()) positions_[static_cast<std::size_t>(index)] = position;
}
Vector3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[static_cast<std::size_t>(index)] : Vector3::zero;
}

const Material* LineRenderer::fallbackMaterial() const { return render::DefaultLineMaterial(); }

Mesh* LineRenderer::drawnMesh() const {
  if (positions_.size() < 2) return nullptr;
  Mesh* m = StripMesh(mesh_, "Line");
  const uint64_t key = FrameKey();
  // The vertex count matters because a mesh that StripMesh has just made again is empty even when
  // the key still matches.
  if (meshKey_ == key && m->vertexCount() > 0) return m;
  meshKey_ = key;
  scratch_.resize(positions_.size());
  const Matrix4x4 toLocal = transform().worldToLocalMatrix();
  for (std::size_t i = 0; i < positions_.size(); ++i) scratch_[i] = useWorldSpace ? toLocal.MultiplyPoint3x4(positions_[i]) : positions_[i];
  BuildStrip(*m, *this, scratch_, startColor, endColor, startWidth, endWidth);
  return m;
}

// ---- TrailRenderer --------------------------------------------------------------------------------
TrailRenderer::TrailRenderer(const TrailRenderer& other)
    : Renderer(other), time(other.time), minVertexDistance(other.minVertexDistance), emitting(other.emitting),
      startColor(other.startColor), endColor(other.endColor), startWidth(other.startWidth), endWidth(other.endWidth) {}

void TrailRenderer::OnDestroy() {
  if (Mesh* m = mesh_.get()) DestroyAsset(m);
  mesh_.Reset();
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  points_.clear();  // a pooled effect enabled again starts a fresh trail
}

Vector3 TrailRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? points_[static_cast<std::size_t>(index)].position : Vector3::zero;
}

// Points are stored in order of birth, so the search can stop at the first one still young enough.
// With a `time` of 2 at second 10, a point born at 7.5 goes and one born at 8 stays. Ageing comes
// before the emitting test, so a trail that no longer emits still fades out.
void TrailRenderer::LateUpdate() {
  const float now = Time::time();
  // Points older than `time` are gone.
  std::size_t dead = 0;
  while (dead < points_.size() && now - points_[dead].born > time) ++dead;
  if (dead > 0) points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(dead));
  if (!emitting) return;
  const Vector3 here = transform().position();
  if (points_.empty() || (here - points_.back().position).magnitude() >= minVertexDistance) points_.push_back({here, now});
}

const Material* TrailRenderer::fallbackMaterial() const { return render::DefaultLineMaterial(); }

Mesh* TrailRenderer::drawnMesh() const {
  if (points_.size() < 2) return nullptr;
  Mesh* m = StripMesh(mesh_, "Trail");
  const uint64_t key = FrameKey();
  if (meshKey_ == key && m->vertexCount() > 0) return m;
  meshKey_ = key;
  // The trail starts at its object (while it emits), then runs from the newest point back.
  const Matrix4x4 toLocal = transform().worldToLocalMatrix();
  scratch_.clear();
  // The object itself is the origin of its own space. It is left out when it sits on the newest
  // point, which would give a segment of no length.
  if (emitting && (transform().position() - points_.back().position).sqrMagnitude() > 1e-10f) scratch_.push_back(Vector3::zero);
  // Newest first, so that the start colour and width lie at the object and the end ones at the
  // oldest point.
  for (std::size_t i = points_.size(); i-- > 0;) scratch_.push_back(toLocal.MultiplyPoint3x4(points_[i].position));
  BuildStrip(*m, *this, scratch_, startColor, endColor, startWidth, endWidth);
  return m;
}

}  // namespace engine
