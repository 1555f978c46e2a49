// Index: [Registries] [Camera] [MeshFilter] [Renderer] [Light] [Settings] [Screen]
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/render/components_internal.h"

namespace engine {
namespace render {

// ---- [Registries] --------------------------------------------------------------------------------
// Enabled components, in the order they were first enabled; raw pointers are safe because
// OnDisable runs before any component is freed.
Registries& Live() {
  static Registries r;
  return r;
}

namespace {
// A component already in the list keeps its place, so the order stays that of first enabling. That
// order decides ties later, for example between post-processing volumes of equal priority.
template <class T>
void AddUnique(std::vector<T*>& list, T* c) {
  if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}
// Erasing closes the gap and keeps the order of the rest; a component that is not listed is
// ignored.
template <class T>
void RemoveOne(std::vector<T*>& list, T* c) {
  auto it = std::find(list.begin(), list.end(), c);
  if (it != list.end()) list.erase(it);
}
}  // namespace

}  // namespace render

// ---- [Camera] ------------------------------------------------------------------------------------
void Camera::Awake() { creation_ = ++render::Live().nextCameraId; }
void Camera::OnEnable() { render::AddUnique(render::Live().cameras, this); }
void Camera::OnDisable() { render::RemoveOne(render::Live().cameras, this); }

Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : render::Live().cameras) {
    if (!c->isActiveAndEnabled() || !c->CompareTag("MainCamera")) continue;
    // Awake numbers cameras upwards from 1, so the lowest number is the tagged camera that awoke
    // first, whatever the order in which they were enabled. With no match the result is null.
    if (!best || c->creation_ < best->creation_) best = c;
  }
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : render::Live().cameras)
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

int Camera::pixelWidth() const {
  int w = targetTexture ? targetTexture->width() : Screen::width();
  // The floor of 1 keeps a viewport of zero width from giving zero pixels, and in pixelHeight it
  // keeps aspect() from dividing by zero. A 1280 pixel target with a rect width of 0.5 gives 640.
  return std::max(1, Mathf::RoundToInt(static_cast<float>(w) * Mathf::Clamp01(rect.width)));
}
int Camera::pixelHeight() const {
  int h = targetTexture ? targetTexture->height() : Screen::height();
  return std::max(1, Mathf::RoundToInt(static_cast<float>(h) * Mathf::Clamp01(rect.height)));
}
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Our world is left-handed (+Z forward); view space is GL's (-Z forward), hence the z flip.
  Matrix4x4 flip = Matrix4x4::Scale({1, 1, -1});
  // The pose is built with a scale of one, so scaling the camera's object does not stretch the
  // picture. A point 5 units ahead has z = 5 in the camera's space and z = -5 after the flip.
  Matrix4x4 pose = Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one);
  return flip * pose.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    // orthographicSize is half the visible height: a size of 5 at an aspect of 2 shows 10 units
    // vertically and 20 horizontally.
    float h = orthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector4 clip = projectionMatrix() * (worldToCameraMatrix() * Vector4(world, 1.0f));
  Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  // Under a perspective projection clip.w is 0 for a point in the plane through the camera itself,
  // where the divide has no answer; such a point is reported at the viewport's centre. The
  // returned z is the distance along the camera's forward, negative behind it.
  if (clip.w == 0) return {0.5f, 0.5f, -view.z};
  return {(clip.x / clip.w) * 0.5f + 0.5f, (clip.y / clip.w) * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  // The viewport position is scaled by the camera's own pixel size and then moved by its corner on
  // the screen. On a 1280 wide screen, a camera with rect.x 0.5 and width 0.5 puts viewport x 0.5
  // at 0.5 * 640 + 640 = 960.
  return {v.x * w + rect.x * static_cast<float>(Screen::width()), v.y * h + rect.y * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
  // Unproject the near and far points and walk the distance z along the camera's forward.
  Vector3 nearP = inv.MultiplyPoint({vp.x * 2 - 1, vp.y * 2 - 1, -1});
  Vector3 farP = inv.MultiplyPoint({vp.x * 2 - 1, vp.y * 2 - 1, 1});
  Vector3 dir = farP - nearP;
  Vector3 fwd = transform().forward();
  // Lengths are measured along the forward axis, not along the slanted line, so that vp.z means
  // the same depth WorldToViewportPoint returns.
  float along = Vector3::Dot(dir, fwd);
  if (std::fabs(along) < 1e-12f) return nearP;
  float nearDist = Vector3::Dot(nearP - transform().position(), fwd);
  // The fraction runs from 0 on the near plane to 1 on the far one. With planes at 0.3 and 1000
  // and vp.z = 10 it is 9.7 / 999.7, about 0.0097 of the way.
  return nearP + dir * ((vp.z - nearDist) / along);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 sp) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  float ox = rect.x * static_cast<float>(Screen::width()), oy = rect.y * static_cast<float>(Screen::height());
  // Undoes the last step of WorldToScreenPoint: the corner offset comes off first, then the
  // division by the camera's pixel size. z passes through as the depth.
  return ViewportToWorldPoint({(sp.x - ox) / w, (sp.y - oy) / h, sp.z});
}

Ray Camera::ViewportPointToRay(Vector3 vp) const {
  Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
  Vector3 nearP = inv.MultiplyPoint({vp.x * 2 - 1, vp.y * 2 - 1, -1});
  Vector3 farP = inv.MultiplyPoint({vp.x * 2 - 1, vp.y * 2 - 1, 1});
  // The ray starts on the near plane rather than at the camera's position, so whatever lies nearer
  // than the near plane is behind its origin.
  return Ray(nearP, farP - nearP);
}

Ray Camera::ScreenPointToRay(Vector3 sp) const {
  float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  float ox = rect.x * static_cast<float>(Screen::width()), oy = rect.y * static_cast<float>(Screen::height());
  // sp.z plays no part: a ray has no depth to choose.
  return ViewportPointToRay({(sp.x - ox) / w, (sp.y - oy) / h, 0});
}

// ---- [MeshFilter] --------------------------------------------------------------------------------
Mesh* MeshFilter::mesh() {
  // The copy made earlier is returned only while sharedMesh still points to it. Once another mesh
  // has been assigned to sharedMesh, the next call clones that one instead.
  if (Mesh* own = ownMesh_.get(); own && sharedMesh.get() == own) return own;
  Mesh* shared = sharedMesh.get();
  if (!shared) return nullptr;
  Mesh* copy = Mesh::Clone(*shared);
  copy->SetName(shared->name() + " Instance");
  // Both handles must name the copy: drawing reads sharedMesh, and the test at the top compares
  // the two. Other filters that share the source mesh do not see edits made to the copy.
  ownMesh_ = copy;
  sharedMesh = copy;
  return copy;
}

// ---- [Renderer] ----------------------------------------------------------------------------------
Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

// materials_ and owned_ run in parallel, one flag a slot, and have to change together. Only slot 0
// is replaced; further slots stay.
void Renderer::SetSharedMaterial(Material* m) {
  if (materials_.empty()) {
    materials_.emplace_back(m);
    owned_.push_back(false);
  } else {
    materials_[0] = m;
    // Clearing the flag makes a later material() call clone this material, so edits through that
    // call do not reach other renderers that share it.
    owned_[0] = false;
  }
}

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  for (const auto& h : materials_) out.push_back(h.get());
  return out;
}

void Renderer::SetSharedMaterials(std::span<Material* const> list) {
  // A slot that keeps the renderer's own copy stays its own (materials added after it, say).
  std::vector<bool> owned(list.size(), false);
  for (std::size_t i = 0; i < list.size() && i < materials_.size(); ++i)
    owned[i] = owned_[i] && materials_[i].get() == list[i] && list[i] != nullptr;
  // The flags above compare against the old slots, so they have to be worked out before this
  // assignment overwrites them.
  materials_.assign(list.begin(), list.end());
  owned_ = std::move(owned);
}

// Clones the material on the first call and hands out the same copy afterwards, because owned_[0]
// is then set. Code that only reads can use sharedMaterial(), which does not clone.
Material* Renderer::material() {
  if (materials_.empty()) return nullptr;
  Material* current = materials_[0].get();
  if (!current) return nullptr;
  if (owned_[0]) return current;
  Material* copy = Material::Clone(*current);
  copy->SetName(current->name() + " (Instance)");
  materials_[0] = copy;
  owned_[0] = true;
  return copy;
}

// Does for each slot what material() does for the first. Empty slots are returned as null in their
// place, so an index in the result matches the slot index.
std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    Material* current = materials_[i].get();
    if (current && !owned_[i]) {
      Material* copy = Material::Clone(*current);
      copy->SetName(current->name() + " (Instance)");
      materials_[i] = copy;
      owned_[i] = true;
      current = copy;
    }
    out.push_back(current);
  }
  return out;
}

void Renderer::SetMaterial(Material* m) {
  SetSharedMaterial(m);
  // SetSharedMaterial has made sure slot 0 exists and cleared its flag. Setting it again for a
  // non-null material means material() returns this very object instead of a clone.
  owned_[0] = m != nullptr;
}

Mesh* Renderer::drawnMesh() const {
  // Reads sharedMesh and not mesh(), so looking up what to draw does not clone the mesh.
  if (const MeshFilter* f = GetComponent<MeshFilter>()) return f->sharedMesh.get();
  return nullptr;
}

Bounds Renderer::bounds() const {
  Mesh* m = drawnMesh();
  Matrix4x4 world = transform().localToWorldMatrix();
  if (!m) return Bounds(transform().position(), Vector3::zero);
  Bounds local = m->bounds();
  // Transform the eight corners; the world box encloses them.
  Vector3 c = local.center, e = local.extents;
  // The box starts at the transformed centre, which lies within the eight corners, so it never
  // makes the result larger than they need.
  Bounds out(world.MultiplyPoint3x4(c), Vector3::zero);
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick the sign on each axis: i = 5, binary 101, is the corner at +x,
    // -y, +z.
    Vector3 corner{c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z)};
    out.Encapsulate(world.MultiplyPoint3x4(corner));
  }
  return out;
}

uint64_t Renderer::lastRenderedFrame() { return render::Live().renderedFrame; }

void Renderer::OnEnable() { render::AddUnique(render::Live().renderers, this); }
void Renderer::OnDisable() { render::RemoveOne(render::Live().renderers, this); }

// ---- [Light] -------------------------------------------------------------------------------------
void PostProcessVolume::OnEnable() { render::AddUnique(render::Live().volumes, this); }
void PostProcessVolume::OnDisable() { render::RemoveOne(render::Live().volumes, this); }

void Light::OnEnable() { render::AddUnique(render::Live().lights, this); }
void Light::OnDisable() { render::RemoveOne(render::Live().lights, this); }

// ---- [Settings] ----------------------------------------------------------------------------------
void RenderSettings::Reset() {
  fog = false;
  fogMode = FogMode::ExponentialSquared;
  fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
  ambientLight = {0.2f, 0.2f, 0.2f, 1.0f};
  skybox = nullptr;
  skyTopColor = {0.25f, 0.45f, 0.8f, 1.0f};
  skyHorizonColor = {0.7f, 0.8f, 0.9f, 1.0f};
  skyGroundColor = {0.35f, 0.33f, 0.3f, 1.0f};
  // Without a chosen sun, BuildFrame picks the strongest enabled directional light.
  sun = nullptr;
}

// ---- [Screen] ------------------------------------------------------------------------------------
int Screen::width() { return render::Live().screenWidth; }
int Screen::height() { return render::Live().screenHeight; }
bool Screen::fullScreen() { return render::Live().fullScreen; }

FullScreenMode Screen::fullScreenMode() { return render::Live().fullScreenMode; }

void Screen::SetFullScreenMode(FullScreenMode mode) { SetResolution(width(), height(), mode); }

void Screen::SetResolution(int width, int height, bool fullScreen) {
  // A bool keeps a full-screen mode already chosen.
  FullScreenMode mode = render::Live().fullScreenMode;
  if (!fullScreen) mode = FullScreenMode::Windowed;
  else if (mode == FullScreenMode::Windowed) mode = FullScreenMode::FullScreenWindow;
  SetResolution(width, height, mode);
}

void Screen::SetResolution(int width, int height, FullScreenMode mode) {
  // A refused size leaves the stored state and the backend as they were; the limits 1 and 16384
  // are themselves accepted.
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    Log::Warning("Screen.SetResolution: {0}x{1} refused", width, height);
    return;
  }
  // The state is stored before the backend is told, because ApplyResolution may first have to
  // create a null backend, which takes its size from here.
  render::Live().screenWidth = width;
  render::Live().screenHeight = height;
  const bool fullScreen = mode != FullScreenMode::Windowed;
  render::Live().fullScreen = fullScreen;
  render::Live().fullScreenMode = mode;
  render::ApplyResolution(width, height, fullScreen);
}

Rect Screen::safeArea() {
  const auto& l = render::Live();
  if (l.safeArea) return *l.safeArea;
  return Rect(0, 0, static_cast<float>(l.screenWidth), static_cast<float>(l.screenHeight));
}

void Screen::SetSafeAreaOverride(std::optional<Rect> area) { render::Live().safeArea = area; }

std::vector<Resolution> Screen::resolutions() {
  // An override that holds an empty list still counts and is returned empty; only an absent one
  // asks the backend.
  if (const auto& modes = render::Live().resolutions) return *modes;
  return render::BackendDisplayModes();
}

void Screen::SetResolutionsOverride(std::optional<std::vector<Resolution>> modes) {
  render::Live().resolutions = std::move(modes);
}

}  // namespace engine
