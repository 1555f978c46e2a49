// The driver: gathers what the components hold into one frame view, sorts and batches it, records
// it, and hands it to the backend.
// Index: [State] [Immediate draws] [Gathering] [Batching] [Recording] [Driver]
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/components_internal.h"
#include "engine/render/render_stats.h"

namespace engine {
namespace render {
namespace {

// ---- [State] -------------------------------------------------------------------------------------
struct PendingItem {
  // Its matrix and instance value pointers are filled in by the last loop of BuildFrame and must
  // not be read before that.
  DrawItem item;
  std::size_t matrixIndex = 0;  // into the arena: fixed up to pointers once the arenas stop growing
  std::size_t instanceIndex = 0;
  bool hasInstanceValues = false;
  bool loose = false;  // its property block keeps it out of instanced batches
  // The first material of this frame that draws like this item's apart from its instanced values
  // (itself for most): items of one look share an instanced call whichever material they hold.
  const Material* look = nullptr;
  uint32_t order = 0;  // gathering order: the last tie-break, so an unstable sort stays deterministic
  int queue = 2000;
};

// One queued Graphics call. Mesh, material, camera and argument buffer are held as handles and
// looked up again when the frame is built, so a draw whose mesh no longer resolves by then is
// skipped.
struct Immediate {
  Handle<Mesh> mesh;
  int submesh = 0;
  Handle<Material> material;
  Handle<Camera> camera;  // null: every camera
  int layer = 0;
  bool instanced = false;
  // A range in Driver::immediateMatrices. It is kept as indices because that vector may move its
  // storage as later calls add to it.
  std::size_t matrixStart = 0, matrixCount = 0;
  // Index into Driver::immediateBlocks, or -1 when the call brought no property values.
  int blockIndex = -1;
  // DrawMeshInstancedIndirect: its arguments are read as the frame is built.
  bool indirect = false;
  Handle<GraphicsBuffer> args;
  int argsOffset = 0;
  Bounds bounds;
};

// All state the driver keeps between calls. Graphics calls fill the immediate lists, BuildFrame
// turns them and the live components into view, Record copies view into record, and DrawFrame then
// empties the immediate lists.
struct Driver {
  std::unique_ptr<Backend> backend;
  FrameView view;
  FrameRecord record;
  UiDrawList ui;  // filled by the UI module for the coming frame
  // BuildFrame raises this before using it, so built frames count from 1 and a stamp of 0 in
  // lookOfSlot never passes for the current frame.
  uint64_t frame = 0;
  std::vector<Immediate> immediate;
  std::vector<Matrix4x4> immediateMatrices;
  // The first immediateBlockCount are this frame's; the rest keep their storage for the next.
  std::vector<MaterialPropertyBlock> immediateBlocks;
  std::size_t immediateBlockCount = 0;
  std::vector<Matrix4x4> matrixArena;
  std::vector<Vector4> instanceArena;
  std::vector<std::string> screenshots;
  std::string deviceName = "Null Device";
  // Set by DrawFrame and cleared by EndFrame, so a drawn frame is presented at most once.
  bool drawnUnpresented = false;
  // Scratch kept between frames so a steady frame allocates nothing.
  std::vector<Camera*> cams;
  std::vector<std::vector<PendingItem>> pending;
  std::vector<PendingItem> merged;
  // This frame's looks: per material slot the look found for it (stamped with the frame), and
  // the distinct looks met so far.
  std::vector<std::pair<uint64_t, const Material*>> lookOfSlot;
  std::vector<const Material*> looks;
  // Records of draws and batches a smaller frame did not need, kept with their storage.
  std::vector<DrawRecord> spareDraws;
  std::vector<BatchRecord> spareBatches;
  int stateChanges = 0;  // of the last frame's camera draws (render_stats.h)
};

// Sizes `v` to `n`: records past `n` move to `spare` and records come back from it, so the
// strings and vectors inside them keep their storage while the frame's counts go up and down.
template <class T>
void ResizeKeeping(std::vector<T>& v, std::vector<T>& spare, std::size_t n) {
  // Going from 5 records to 3 moves two to the spare list; going back to 5 takes those two again,
  // with their old contents. Whoever calls this must therefore overwrite every field of the
  // records it gets.
  while (v.size() > n) {
    spare.push_back(std::move(v.back()));
    v.pop_back();
  }
  while (v.size() < n) {
    if (spare.empty()) {
      v.emplace_back();
      continue;
    }
    v.push_back(std::move(spare.back()));
    spare.pop_back();
  }
}

// The driver is created on first use and not deleted, so it can still be reached while other
// static objects are being destroyed at exit.
Driver& D() {
  static Driver* d = new Driver();
  return *d;
}

// Gives callers a backend at any time, a null one if Initialize has not run or Shutdown has. The
// reference dies when d.backend is replaced, so it should not be kept across frames.
Backend& EnsureBackend() {
  Driver& d = D();
  if (!d.backend) d.backend = CreateNullBackend(Live().screenWidth, Live().screenHeight);
  return *d.backend;
}

// Frustum planes (a, b, c, d) from a GL clip matrix; a point is inside when every a.x+b.y+c.z+d >= 0.
struct Frustum {
  Vector4 planes[6];
  // In GL clip space a point is inside when -w <= x <= w, and likewise for y and z. Each bound
  // becomes one plane: x >= -w is row 3 plus row 0, x <= w is row 3 minus row 0. The planes are
  // not normalised; Visible only looks at the sign of a sum in which both parts carry the same
  // scale.
  explicit Frustum(const Matrix4x4& m) {
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    planes[0] = r3 + r0;
    planes[1] = r3 - r0;
    planes[2] = r3 + r1;
    planes[3] = r3 - r1;
    planes[4] = r3 + r2;
    planes[5] = r3 - r2;
  }
  bool Visible(const Bounds& b) const {
    for (const Vector4& p : planes) {
      // r is how far the box reaches towards the plane's inner side and s is the signed value at
      // its centre. For the plane (1, 0, 0, 10) and an extent of 3, a centre at x = -12 gives -2 +
      // 3 = 1 and stays, while x = -14 gives -4 + 3 = -1 and is culled.
      float r = b.extents.x * std::fabs(p.x) + b.extents.y * std::fabs(p.y) + b.extents.z * std::fabs(p.z);
      float s = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
      if (s + r < 0) return false;
    }
    // A box is dropped only when it lies wholly behind a single plane, so a large box near a
    // corner of the frustum can pass although none of it shows. The error is a wasted draw, not a
    // missing object.
    return true;
  }
};

bool BlockOnlyInstanced(const MaterialPropertyBlock* block, const Shader& shader) {
  // A merged batch drops the property blocks and carries only per-instance values. This therefore
  // returns true just for blocks whose effect survives that: none at all, or one that sets only
  // instanced or undeclared properties.
  if (!block) return true;
  for (const std::string& name : shader.buffers())
    if (block->GetBuffer(name)) return false;  // a batch would draw without the renderer's buffer
  for (const auto& [name, value] : block->values()) {
    int i = shader.FindPropertyIndex(name);
    if (i < 0) continue;  // undeclared names do nothing
    if (!shader.GetProperty(i).instanced) return false;
  }
  return true;
}

// The per-instance values of one draw, in the shader's declared order of instanced properties.
void InstanceValues(const Shader& shader, const Material* material, const MaterialPropertyBlock* block, Vector4* out) {
  // Slots count only the instanced properties. If a shader declares A, an instanced B, C and an
  // instanced D, then B goes to slot 0 and D to slot 1.
  int slot = 0;
  for (int i = 0; i < shader.GetPropertyCount() && slot < kMaxInstancedProperties; ++i) {
    const ShaderProperty& p = shader.GetProperty(i);
    if (!p.instanced) continue;
    // The material is asked by property index, which has meaning only for its own shader. When
    // ShaderOf has put the error shader in its place, the declared defaults are used.
    Vector4 v = material && material->shader() == &shader ? material->ValueAt(i).vector : p.defaultValue;
    if (block)
      if (const MaterialValue* b = block->Find(p.name)) v = b->vector;
    out[slot++] = v;
  }
  // Unused slots are zeroed, so each instance takes exactly kMaxInstancedProperties vectors and
  // the arena can be indexed with a fixed step.
  for (; slot < kMaxInstancedProperties; ++slot) out[slot] = Vector4{};
}

// Two instancing materials draw alike when only their instanced values differ: same shader,
// queue and keywords, and equal values of every property that is not per instance.
bool SameLook(const Material& a, const Material& b) {
  if (&a == &b) return true;
  if (a.shader() != b.shader() || !a.shader() || !a.enableInstancing() || !b.enableInstancing() ||
      a.renderQueue() != b.renderQueue() || a.shaderKeywords() != b.shaderKeywords())
    return false;
  const Shader& s = *a.shader();
  for (int i = 0; i < s.GetPropertyCount(); ++i) {
    // Instanced properties may differ, because BuildFrame writes them for each instance from that
    // item's own material.
    if (s.GetProperty(i).instanced) continue;
    const MaterialValue va = a.ValueAt(i), vb = b.ValueAt(i);
    auto same = [](Vector4 x, Vector4 y) { return x.x == y.x && x.y == y.y && x.z == y.z && x.w == y.w; };
    if (!same(va.vector, vb.vector) || va.texture.get() != vb.texture.get() ||
        !same(va.scaleOffset, vb.scaleOffset))
      return false;
  }
  return true;
}

// The look of `m` this frame (see PendingItem::look), found once per material and frame.
const Material* LookOf(Driver& d, const Material* m) {
  // A material without instancing is its own look: it is not merged with others, and no search is
  // spent on it.
  if (!m || !m->enableInstancing()) return m;
  const std::size_t slot = m->instanceSlot();
  if (d.lookOfSlot.size() <= slot) d.lookOfSlot.resize(slot + 1);  // grows to the highest slot, once
  auto& known = d.lookOfSlot[slot];
  // The frame stamp makes entries from earlier frames worthless, which matters because a
  // material's values may have changed since and its old look may be gone.
  if (known.first == d.frame && known.second) return known.second;
  const Material* look = m;
  // The first material met becomes the look for those that match it later. If A and B differ only
  // in an instanced colour and C in a texture, looks ends up holding A and C, and B maps to A.
  for (const Material* l : d.looks)
    if (SameLook(*l, *m)) {
      look = l;
      break;
    }
  if (look == m) d.looks.push_back(m);
  known = {d.frame, look};
  return look;
}

// Always yields a shader to draw with, falling back to the error shader for a missing material or
// a missing or unsupported shader. The result can thus differ from m->shader(), which is why other
// functions compare the two before reading values by index.
const Shader& ShaderOf(const Material* m) {
  const Shader* s = m ? m->shader() : nullptr;
  if (!s || !s->isSupported()) s = ErrorShader();
  return *s;
}

}  // namespace

const FrameView& CurrentFrameView() { return D().view; }

Material* DefaultParticleMaterial() {
  static Handle<Material> material;
  // While the shader cannot be found, a material already made is kept; without the null test on
  // shader below, each call in that state would make another one.
  Shader* shader = Shader::Find("Quillrun/Particle");
  Material* m = material.get();
  // Made again once the particle shader has been loaded (or reloaded) after the first use.
  if (!m || (shader && m->shader() != shader)) {
    m = Material::Create(shader);
    m->SetName("Default-Particle");
    material = m;
  }
  return m;
}

Material* DefaultLineMaterial() {
  static Handle<Material> material;
  // Kept and remade by the same rule as the particle material, but with a handle of its own.
  Shader* shader = Shader::Find("Quillrun/Line");
  Material* m = material.get();
  if (!m || (shader && m->shader() != shader)) {
    m = Material::Create(shader);
    m->SetName("Default-Line");
    material = m;
  }
  return m;
}

Result<std::vector<uint8_t>> ReadBackendPixels(RenderTexture* source, int x, int y, int w, int h) {
  return EnsureBackend().ReadPixels(source, x, y, w, h);
}

int BackendFramesInFlight() {
  return EnsureBackend().framesInFlight();
}
int BackendScreenSamples() {
  return EnsureBackend().screenSamples();
}

void ApplyResolution(int width, int height, bool fullScreen) { EnsureBackend().SetWindow(width, height, fullScreen); }
std::vector<Resolution> BackendDisplayModes() { return EnsureBackend().DisplayModes(); }

}  // namespace render

// ---- [Immediate draws] ---------------------------------------------------------------------------
namespace {

// Queues the draw `im` with copies of its matrices and of its property block (when that holds any
// value).
void QueueImmediate(render::Immediate im, std::span<const Matrix4x4> matrices,
                    const MaterialPropertyBlock* properties) {
  // Matrices and property values are copied here, so the caller may change or free its own as soon
  // as the Graphics call returns.
  auto& d = render::D();
  // Has to be read before the insertion below, while the size is still the index of the first new
  // matrix.
  im.matrixStart = d.immediateMatrices.size();
  im.matrixCount = matrices.size();
  d.immediateMatrices.insert(d.immediateMatrices.end(), matrices.begin(), matrices.end());
  if (properties && !properties->isEmpty()) {
    im.blockIndex = static_cast<int>(d.immediateBlockCount);
    // The count and not the vector's size marks the blocks in use. With three blocks kept from an
    // earlier frame and a count of 1, this call overwrites block 1 and reuses its storage.
    if (d.immediateBlockCount < d.immediateBlocks.size()) d.immediateBlocks[d.immediateBlockCount] = *properties;
    else d.immediateBlocks.push_back(*properties);
    ++d.immediateBlockCount;
  }
  d.immediate.push_back(std::move(im));
}

}  // namespace

void Graphics::DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer, Camera* camera, int submesh,
                        const MaterialPropertyBlock* properties) {
  // A null mesh queues nothing, whereas a null material is accepted and drawn with the error
  // shader. A null camera means every camera whose culling mask includes the layer.
  if (!mesh) return;
  render::Immediate im;
  im.mesh = mesh;
  im.submesh = submesh;
  im.material = material;
  im.camera = camera;
  im.layer = layer;
  QueueImmediate(std::move(im), std::span(&matrix, 1), properties);
}

void Graphics::DrawMeshInstanced(Mesh* mesh, int submesh, Material* material, std::span<const Matrix4x4> matrices,
                                 const MaterialPropertyBlock* properties, int layer) {
  if (!mesh || matrices.empty()) return;
  render::Immediate im;
  im.mesh = mesh;
  im.submesh = submesh;
  im.material = material;
  im.layer = layer;
  // This is a request: when the shader turns out not to support instancing, BuildFrame draws the
  // matrices one by one.
  im.instanced = true;
  QueueImmediate(std::move(im), matrices, properties);
}

Status Graphics::DrawMeshInstancedIndirect(Mesh* mesh, int submesh, Material* material, Bounds bounds,
                                           GraphicsBuffer* bufferWithArgs, int argsOffset,
                                           const MaterialPropertyBlock* properties, bool, bool, int layer) {
  if (!SystemInfo::supportsComputeShaders())
    return Status::Fail("DrawMeshInstancedIndirect: this device has no buffer-fed drawing");
  if (!mesh || !material) return Status::Fail("DrawMeshInstancedIndirect: no mesh or material");
  if (submesh < 0 || submesh >= mesh->subMeshCount())
    return Status::Fail(Format("DrawMeshInstancedIndirect: {0} has no submesh {1}", mesh->name(), submesh));
  // The arguments are five uints of 4 bytes, hence the 20. A buffer of 20 bytes admits offset 0
  // only; one of 40 bytes admits offsets up to 20 in steps of 4.
  if (!bufferWithArgs || bufferWithArgs->target() != GraphicsBufferTarget::IndirectArguments || argsOffset < 0 ||
      argsOffset % 4 != 0 ||
      static_cast<std::size_t>(argsOffset) + 20 > bufferWithArgs->data().size())
    return Status::Fail("DrawMeshInstancedIndirect: the arguments need five uints of an IndirectArguments buffer");
  render::Immediate im;
  im.mesh = mesh;
  im.submesh = submesh;
  im.material = material;
  im.layer = layer;
  im.instanced = true;
  im.indirect = true;
  // Only the buffer is remembered, not its contents, so values written to it before the frame is
  // built still count.
  im.args = bufferWithArgs;
  im.argsOffset = argsOffset;
  // The caller's bounds are all that culling and sorting have to go by, since an indirect call
  // supplies no matrices.
  im.bounds = bounds;
  // With no matrices the queued range is empty; BuildFrame gives the draw a single identity
  // matrix.
  QueueImmediate(std::move(im), {}, properties);
  return Status::Ok();
}

// ---- [Recording] ---------------------------------------------------------------------------------
namespace {

void Snapshot(const Material* m, const Shader& shader, const MaterialPropertyBlock* block, MaterialSnapshot& out) {
  out.source = m;
  // Assign in place (no temporary) so the record's strings keep their storage between frames.
  if (m) out.name = m->name();
  else out.name = "(none)";
  out.shader = shader.name();
  out.instancing = m && m->enableInstancing();
  out.renderQueue = m ? m->renderQueue() : shader.renderQueue();
  // There is one entry for each property the drawn shader declares, in its order. Values are
  // settled here by precedence: block over material over the shader's default.
  out.values.resize(static_cast<std::size_t>(shader.GetPropertyCount()));
  for (int i = 0; i < shader.GetPropertyCount(); ++i) {
    auto& slot = out.values[static_cast<std::size_t>(i)];
    slot.first = shader.GetProperty(i).name;
    // When the error shader stands in, index i would name a different property in the material, so
    // the default is recorded, with no texture and a neutral scale and offset.
    slot.second = m && m->shader() == &shader ? m->ValueAt(i) : MaterialValue{shader.GetProperty(i).type, shader.GetProperty(i).defaultValue, {}, {1, 1, 0, 0}};
    if (block)
      if (const MaterialValue* b = block->Find(slot.first)) {
        // A block replaces the vector and the texture; type and scaleOffset stay those of the
        // material.
        slot.second.vector = b->vector;
        slot.second.texture = b->texture;
      }
  }
  if (m) out.keywords = m->shaderKeywords();
  else out.keywords.clear();
}

}  // namespace

// The pointer leads into the snapshot and holds only until that snapshot is filled again for a
// later frame.
const MaterialValue* FindSnapshotValue(const MaterialSnapshot& s, std::string_view name) {
  for (const auto& [n, v] : s.values)
    if (n == name) return &v;
  return nullptr;
}

float MaterialSnapshot::GetFloat(std::string_view n) const {
  const MaterialValue* v = FindSnapshotValue(*this, n);
  // An undeclared name reads as 0, the same as a real zero; HasProperty tells them apart. The
  // other getters likewise return zeros or null.
  return v ? v->vector.x : 0.0f;
}
Color MaterialSnapshot::GetColor(std::string_view n) const {
  const MaterialValue* v = FindSnapshotValue(*this, n);
  return v ? Color(v->vector.x, v->vector.y, v->vector.z, v->vector.w) : Color(0, 0, 0, 0);
}
Vector4 MaterialSnapshot::GetVector(std::string_view n) const {
  const MaterialValue* v = FindSnapshotValue(*this, n);
  return v ? v->vector : Vector4{};
}
Texture* MaterialSnapshot::GetTexture(std::string_view n) const {
  const MaterialValue* v = FindSnapshotValue(*this, n);
  return v ? v->texture.get() : nullptr;
}
bool MaterialSnapshot::HasProperty(std::string_view n) const { return FindSnapshotValue(*this, n) != nullptr; }
bool MaterialSnapshot::IsKeywordEnabled(std::string_view k) const {
  return std::find(keywords.begin(), keywords.end(), k) != keywords.end();
}

const CameraRecord* FrameRecord::FindCamera(std::string_view object) const {
  // Names need not be unique; the first match in drawing order is returned.
  for (const CameraRecord& c : cameras)
    if (c.object == object) return &c;
  return nullptr;
}

const ParticleRecord* FrameRecord::FindParticles(std::string_view object) const {
  for (const ParticleRecord& p : particles)
    if (p.object == object) return &p;
  return nullptr;
}

const DrawRecord* FrameRecord::FindDraw(std::string_view object) const {
  // Searches single draws only. A renderer merged into an instanced batch leaves no entry under
  // its own name, so null here does not mean the object was not drawn.
  for (const CameraRecord& c : cameras)
    for (const DrawRecord& d : c.draws)
      if (d.object == object) return &d;
  return nullptr;
}

const std::string& SystemInfo::graphicsDeviceName() {
  // Creates a backend if there is none yet, so the dereference below has something to point to.
  render::EnsureBackend();
  return render::D().backend->deviceName();
}

// ---- [Gathering] ---------------------------------------------------------------------------------
namespace {

// An indirect draw's arguments name instances and an index range of the mesh whose vertices (past
// the base vertex) exist: a draw past them would make the backend read outside the mesh's buffers.
bool IndirectRangeFits(const Mesh& mesh, const std::array<uint32_t, 5>& args) {
  // args[0] is the number of indices and args[1] the number of instances; with either at 0 there
  // is nothing to draw and the item is left out.
  if (args[0] == 0 || args[1] == 0) return false;
  const std::vector<uint32_t>& indices = mesh.indexBuffer();
  // Added in 64 bits, because in 32 bits a start of 4294967295 plus 6 indices would wrap round to
  // 5 and pass.
  if (static_cast<uint64_t>(args[2]) + args[0] > indices.size()) return false;
  const uint64_t vertices = static_cast<uint64_t>(mesh.vertexCount());
  // Every index in the range is looked at, so the cost grows with the draw and is paid again for
  // each camera that sees it. With 24 vertices and a base vertex of 20, index 3 reaches vertex 23
  // and passes, and index 4 reaches 24 and rejects the draw.
  for (uint32_t i = args[2]; i < args[2] + args[0]; ++i)
    if (static_cast<uint64_t>(args[3]) + indices[i] >= vertices) return false;
  return true;
}

void BuildFrame() {
  using namespace render;
  // Fills d.view in stages: window size, lights, scene settings, post-processing, then one item
  // list per camera. Uses d.backend directly, so EnsureBackend must have run, as DrawFrame sees
  // to.
  Driver& d = D();
  Registries& live = Live();
  FrameView& view = d.view;
  // The new number has to be in place before any item is gathered, since LookOf stamps its entries
  // with it and visible renderers are marked with it.
  ++d.frame;
  d.looks.clear();
  view.frame = d.frame;
  view.time = Time::time();
  live.renderedFrame = d.frame;
  int sw = 0, sh = 0;
  d.backend->WindowSize(sw, sh);
  // The window's real size wins over the stored one. A reported size of zero is ignored and the
  // last usable size stays, so cameras do not compute from an empty screen.
  if (sw > 0 && sh > 0) {
    live.screenWidth = sw;
    live.screenHeight = sh;
  }
  view.width = live.screenWidth;
  view.height = live.screenHeight;

  // Lights: the sun, then up to four point lights.
  view.hasSun = false;
  view.pointLights.clear();
  Light* sun = RenderSettings::sun.get();
  // A sun named in the settings counts only while it is enabled and directional; otherwise the
  // search below takes over.
  if (sun && (!sun->isActiveAndEnabled() || sun->type != LightType::Directional)) sun = nullptr;
  if (!sun) {
    // Starting below zero lets a light of no power still be picked when it is the only one.
    float best = -1;
    for (Light* l : live.lights) {
      if (!l->isActiveAndEnabled() || l->type != LightType::Directional) continue;
      float power = l->intensity * l->color.maxColorComponent();
      // The comparison is strict, so on a tie the light enabled first stays. An intensity of 2
      // with a strongest channel of 0.5 gives 1.0 and beats an intensity of 1 with 0.8.
      if (power > best) {
        best = power;
        sun = l;
      }
    }
  }
  auto lightView = [](const Light& l) {
    LightView v;
    v.type = l.type;
    v.position = l.transform().position();
    v.direction = l.transform().forward();
    // Intensity is already multiplied into the colour here. Record relies on this when it looks
    // for the light that is the sun.
    v.color = l.color * l.intensity;
    v.range = l.range;
    return v;
  };
  if (sun) {
    view.hasSun = true;
    view.sun = lightView(*sun);
  }
  // When more point lights are enabled than the view takes, those enabled first are used; distance
  // and brightness play no part.
  for (Light* l : live.lights)
    if (l->isActiveAndEnabled() && l->type == LightType::Point && static_cast<int>(view.pointLights.size()) < kMaxPointLights)
      view.pointLights.push_back(lightView(*l));

  view.ambient = RenderSettings::ambientLight;
  view.fog = RenderSettings::fog;
  view.fogMode = RenderSettings::fogMode;
  view.fogColor = RenderSettings::fogColor;
  view.fogDensity = RenderSettings::fogDensity;
  view.fogStart = RenderSettings::fogStartDistance;
  view.fogEnd = RenderSettings::fogEndDistance;
  view.skyMaterial = RenderSettings::skybox.get();
  view.skyTop = RenderSettings::skyTopColor;
  view.skyHorizon = RenderSettings::skyHorizonColor;
  view.skyGround = RenderSettings::skyGroundColor;

  // Post-processing: each effect comes from the enabled volume of the highest priority (the latest
  // enabled on a tie) whose profile has it switched on; a volume that holds an effect switched off
  // leaves it to the volumes below. The record names the highest volume that gave any.
  {
    // Start from nothing but keep the name's storage, so a steady frame allocates nothing.
    std::string name = std::move(view.post.volume);
    name.clear();
    view.post = PostProcessRecord{};
    view.post.volume = std::move(name);
  }
  {
    PostProcessRecord& post = view.post;
    const PostProcessVolume* top = nullptr;
    const PostProcessVolume* cgFrom = nullptr;
    const PostProcessVolume* vgFrom = nullptr;
    const PostProcessVolume* bloomFrom = nullptr;
    const PostProcessVolume* mbFrom = nullptr;
    const PostProcessVolume* aoFrom = nullptr;
    const PostProcessVolume* lensFrom = nullptr;
    // Volumes are visited in enabling order, so >= hands a tie to the one enabled later.
    auto wins = [](const PostProcessVolume* v, const PostProcessVolume* held) { return !held || v->priority >= held->priority; };
    // Each effect remembers which volume it came from, so one pass settles them all. If A has
    // priority 1 with bloom and vignette, and B has priority 2 with bloom only, the frame takes
    // bloom from B, vignette from A, and the name of B.
    for (const PostProcessVolume* v : live.volumes) {
      if (!v->isActiveAndEnabled() || !v->profile) continue;
      PostProcessProfile& p = *v->profile;
      bool gave = false;
      if (const ColorGrading* cg = p.TryGetColorGrading(); cg && cg->active && cg->enabled && wins(v, cgFrom)) {
        cgFrom = v;
        gave = true;
        post.colorGrading = true;
        post.postExposure = cg->postExposure;
        post.contrast = cg->contrast;
        post.saturation = cg->saturation;
        post.colorFilter = cg->colorFilter;
      }
      // A vignette of no intensity changes no pixel: it costs no pass.
      if (const Vignette* vg = p.TryGetVignette(); vg && vg->active && vg->enabled && vg->intensity > 0 && wins(v, vgFrom)) {
        vgFrom = v;
        gave = true;
        post.vignette = true;
        post.vignetteIntensity = vg->intensity;
        post.vignetteSmoothness = vg->smoothness;
      }
      if (const Bloom* bl = p.TryGetBloom(); bl && bl->active && bl->enabled && bl->intensity > 0 && wins(v, bloomFrom)) {
        bloomFrom = v;
        gave = true;
        post.bloom = true;
        post.bloomIntensity = bl->intensity;
        post.bloomThreshold = bl->threshold;
        post.bloomFastMode = bl->fastMode;
      }
      if (const MotionBlur* mb = p.TryGetMotionBlur(); mb && mb->active && mb->enabled && mb->shutterAngle > 0 && wins(v, mbFrom)) {
        mbFrom = v;
        gave = true;
        post.motionBlur = true;
        post.motionBlurShutterAngle = std::min(mb->shutterAngle, 360.0f);
      }
      if (const AmbientOcclusion* ao = p.TryGetAmbientOcclusion(); ao && ao->active && ao->enabled && ao->intensity > 0 && wins(v, aoFrom)) {
        aoFrom = v;
        gave = true;
        post.ambientOcclusion = true;
        post.ambientOcclusionIntensity = ao->intensity;
        post.ambientOcclusionRadius = ao->radius;
      }
      // A lens of no intensity and no zoom leaves every pixel where it was.
      if (const LensDistortion* ld = p.TryGetLensDistortion();
          ld && ld->active && ld->enabled && (ld->intensity != 0 || ld->scale != 1) && wins(v, lensFrom)) {
        lensFrom = v;
        gave = true;
        post.lensDistortion = true;
        post.lensDistortionIntensity = Mathf::Clamp(ld->intensity, -100.0f, 100.0f);
        // The floor keeps the recorded scale positive when a profile holds zero or a negative
        // number.
        post.lensDistortionScale = ld->scale > 0.01f ? ld->scale : 0.01f;
      }
      // Only volumes that supplied an effect when visited compete for the name; one that lost each
      // of its effects to a higher volume does not.
      if (gave && wins(v, top)) top = v;
    }
    if (top) post.volume = top->gameObject().name();
  }

  std::vector<Camera*>& cams = d.cams;
  cams.clear();
  for (Camera* c : live.cameras)
    if (c->isActiveAndEnabled()) cams.push_back(c);
  // Cameras that draw into a texture go first, so a raw image or material showing that texture
  // samples this frame's picture whatever the cameras' depths.
  std::sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
    // Creation order settles equal depths, so the sequence does not depend on how the unstable
    // sort happens to place them.
    bool ta = a->targetTexture.get() != nullptr, tb = b->targetTexture.get() != nullptr;
    if (ta != tb) return ta;
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->creationOrder() < b->creationOrder();
  });

  // The arenas are emptied once a frame, not once a camera: the indices held by all cameras' items
  // refer to the same two vectors.
  d.matrixArena.clear();
  d.instanceArena.clear();
  view.cameras.resize(cams.size());
  std::vector<std::vector<PendingItem>>& pendingPerCamera = d.pending;
  // The outer vector never shrinks, so the lists of cameras that have gone keep their storage;
  // only the first cams.size() of them are used this frame.
  if (pendingPerCamera.size() < cams.size()) pendingPerCamera.resize(cams.size());
  for (std::size_t ci = 0; ci < cams.size(); ++ci) pendingPerCamera[ci].clear();

  for (std::size_t ci = 0; ci < cams.size(); ++ci) {
    Camera& cam = *cams[ci];
    CameraView& cv = view.cameras[ci];
    // Raised before anything is read from the camera, so what a listener changes in its transform,
    // clip planes or the fog switch already counts for this view.
    Camera::A_PreRender.Raise(cam);
    // Fog is read again for each camera because a PreRender listener may have switched it for this
    // one alone.
    cv.fog = RenderSettings::fog;
    cv.camera = &cam;
    cv.view = cam.worldToCameraMatrix();
    cv.projection = cam.projectionMatrix();
    cv.viewProjection = cv.projection * cv.view;
    cv.position = cam.transform().position();
    cv.target = cam.targetTexture.get();
    int tw = cv.target ? cv.target->width() : view.width;
    int th = cv.target ? cv.target->height() : view.height;
    // The viewport's corner in target pixels: rect.x of 0.25 on a 1280 wide target gives 320.
    cv.x = Mathf::RoundToInt(Mathf::Clamp01(cam.rect.x) * static_cast<float>(tw));
    cv.y = Mathf::RoundToInt(Mathf::Clamp01(cam.rect.y) * static_cast<float>(th));
    cv.width = cam.pixelWidth();
    cv.height = cam.pixelHeight();
    cv.clearFlags = cam.clearFlags;
    cv.background = cam.backgroundColor;
    cv.nearClip = cam.nearClipPlane;
    cv.farClip = cam.farClipPlane;
    cv.items.clear();
    Frustum frustum(cv.viewProjection);
    Vector3 camPos = cv.position;
    std::vector<PendingItem>& pending = pendingPerCamera[ci];

    // Adds one ordinary draw, for a renderer's material slot or for a single matrix of a Graphics
    // call. Culling is up to the caller; wb serves here only for the sort distance.
    auto push = [&](const Mesh* mesh, int submesh, const Material* mat, const MaterialPropertyBlock* block,
                    const Renderer* renderer, int layer, const Matrix4x4& model, const Bounds& wb) {
      PendingItem p;
      p.item.mesh = mesh;
      p.item.submesh = submesh;
      p.item.material = mat;
      p.item.shader = &ShaderOf(mat);
      // An empty block is treated as none, so it neither counts as a state change nor has to be
      // searched for values.
      p.item.block = block && !block->isEmpty() ? block : nullptr;
      p.item.renderer = renderer;
      p.item.layer = layer;
      // The index is noted and not an address, because the arena may move its storage with each
      // push.
      p.matrixIndex = d.matrixArena.size();
      d.matrixArena.push_back(model);
      // The squared distance orders items just as the distance would and saves a root.
      p.item.sortDistance = (wb.center - camPos).sqrMagnitude();
      p.queue = mat ? mat->renderQueue() : 2000;
      p.loose = !BlockOnlyInstanced(p.item.block, *p.item.shader);
      p.look = LookOf(d, mat);
      p.item.zTest = p.item.shader->ZTest(mat);
      p.order = static_cast<uint32_t>(pending.size());
      pending.push_back(p);
    };

    for (Renderer* r : live.renderers) {
      if (!r->isActiveAndEnabled() || r->forceRenderingOff) continue;
      int layer = r->gameObject().layer();
      // Bit n of the mask stands for layer n: a mask of 5, binary 101, shows layers 0 and 2.
      if (((cam.cullingMask >> layer) & 1) == 0) continue;
      Mesh* mesh = r->drawnMesh();
      if (!mesh || mesh->vertexCount() == 0) continue;
      Bounds wb = r->bounds();
      if (!frustum.Visible(wb)) continue;
      // Reached only after the enabled, layer, mesh and frustum tests, so the mark means that at
      // least one camera gathered this renderer in this frame.
      r->MarkVisible(d.frame);
      Matrix4x4 model = r->transform().localToWorldMatrix();
      // One draw a material; materials past the last submesh draw the last submesh again (an
      // outline's mask and fill after the renderer's own).
      int materialCount = r->materialCount();
      // A renderer without materials still gets one draw, with its fallback material.
      int n = materialCount > 0 ? materialCount : 1;
      for (int s = 0; s < n; ++s) {
        const Material* m = s < materialCount ? r->sharedMaterialAt(s) : nullptr;
        if (!m) m = r->fallbackMaterial();
        // With 2 submeshes and 3 materials the draws use submeshes 0, 1 and 1. The materials set
        // the number of draws, so with 3 submeshes and 1 material only submesh 0 appears.
        push(mesh, std::min(s, mesh->subMeshCount() - 1), m, &r->propertyBlock(), r, layer, model, wb);
      }
    }

    // Particle systems: one instanced call each, every quad turned to face this camera.
    Mesh* quad = Mesh::GetPrimitive(PrimitiveType::Quad);
    // The camera's rotation is used for each quad instead of a direction from quad to camera, so
    // the quads all lie parallel to the picture plane.
    Quaternion facing = cam.transform().rotation();
    for (ParticleSystem* ps : live.particleSystems) {
      if (!ps->renderingEnabled || ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
      int layer = ps->gameObject().layer();
      if (((cam.cullingMask >> layer) & 1) == 0) continue;
      Bounds wb = ps->bounds();
      if (!frustum.Visible(wb)) continue;
      const Material* mat = ps->material.get();
      if (!mat) mat = DefaultParticleMaterial();
      const Shader& shader = ShaderOf(mat);
      // Counts slots the same way as InstanceValues, so colorSlot matches the layout of base. It
      // stays -1 when the shader has no instanced _Color, and the particles' colours are then not
      // passed on.
      int colorSlot = -1, slot = 0;
      for (int i = 0; i < shader.GetPropertyCount() && slot < kMaxInstancedProperties; ++i) {
        if (!shader.GetProperty(i).instanced) continue;
        if (shader.GetProperty(i).name == "_Color") colorSlot = slot;
        ++slot;
      }
      Vector4 base[kMaxInstancedProperties];
      // The material's values are fetched once for the whole system; below, only the colour slot
      // is replaced for each particle. The particle's colour takes the place of the material's and
      // is not multiplied with it.
      InstanceValues(shader, mat, nullptr, base);
      PendingItem p;
      p.item.mesh = quad;
      p.item.material = mat;
      p.item.shader = &shader;
      p.item.particles = ps;
      p.item.layer = layer;
      p.item.instanced = true;
      p.item.count = ps->particleCount();
      p.item.sortDistance = (wb.center - camPos).sqrMagnitude();
      // Both start indices have to be noted before the loop pushes this system's data.
      p.matrixIndex = d.matrixArena.size();
      p.instanceIndex = d.instanceArena.size();
      p.hasInstanceValues = true;
      for (const Particle& particle : ps->particles()) {
        float size = ps->WorldSize(particle);
        // The particle's own spin is applied first, about the quad's z axis, and the result is
        // then turned to the camera, so the quad stays flat to the view while it rotates.
        Quaternion rot = particle.rotation != 0 ? facing * Quaternion::Euler(0, 0, particle.rotation) : facing;
        d.matrixArena.push_back(Matrix4x4::TRS(ps->WorldPosition(particle), rot, Vector3(size, size, size)));
        for (int k = 0; k < kMaxInstancedProperties; ++k) {
          Vector4 v = base[k];
          if (k == colorSlot) v = Vector4(particle.color.r, particle.color.g, particle.color.b, particle.color.a);
          d.instanceArena.push_back(v);
        }
      }
      p.queue = mat ? mat->renderQueue() : 3000;
      p.order = static_cast<uint32_t>(pending.size());
      pending.push_back(p);
    }

    for (const Immediate& im : d.immediate) {
      Mesh* mesh = im.mesh.get();
      if (!mesh || mesh->vertexCount() == 0) continue;
      // The handle is tested, not the camera behind it: a draw given a camera that no longer
      // resolves matches none here, instead of falling back to all of them.
      if (!im.camera.IsNull() && im.camera.get() != &cam) continue;
      if (((cam.cullingMask >> im.layer) & 1) == 0) continue;
      const Material* mat = im.material.get();
      const MaterialPropertyBlock* block = im.blockIndex >= 0 ? &d.immediateBlocks[static_cast<std::size_t>(im.blockIndex)] : nullptr;
      const Shader& shader = ShaderOf(mat);
      if (im.indirect) {
        const GraphicsBuffer* argsBuffer = im.args.get();
        if (!argsBuffer || !frustum.Visible(im.bounds)) continue;
        PendingItem p;
        // Reads the five values at byte steps of 4 from the offset. Reading past the end would
        // give zeros, which IndirectRangeFits then rejects.
        for (int k = 0; k < 5; ++k) p.item.args[static_cast<std::size_t>(k)] = argsBuffer->ReadUInt(im.argsOffset + 4 * k);
        if (!IndirectRangeFits(*mesh, p.item.args)) continue;
        p.item.mesh = mesh;
        p.item.submesh = im.submesh;
        p.item.material = mat;
        p.item.shader = &shader;
        p.item.block = block;
        p.item.layer = im.layer;
        p.item.instanced = true;
        p.item.indirect = true;
        // The instance count comes from the buffer, not from the Graphics call. No instance values
        // are attached, so the item's pointer to them stays null.
        p.item.count = static_cast<int>(p.item.args[1]);
        p.item.bounds = im.bounds;
        p.item.zTest = shader.ZTest(mat);
        p.item.sortDistance = (im.bounds.center - camPos).sqrMagnitude();
        p.matrixIndex = d.matrixArena.size();
        // A placeholder that gives this item an arena entry of its own, since the last loop takes
        // an address for each item.
        d.matrixArena.push_back(Matrix4x4::identity);
        p.loose = true;
        p.queue = mat ? mat->renderQueue() : 2000;
        p.order = static_cast<uint32_t>(pending.size());
        pending.push_back(p);
        continue;
      }
      // The whole set goes through as one item with no frustum test, so a caller that wants
      // culling must leave out matrices beforehand.
      if (im.instanced && shader.instancingSupported()) {
        PendingItem p;
        p.item.mesh = mesh;
        p.item.submesh = im.submesh;
        p.item.material = mat;
        p.item.shader = &shader;
        p.item.block = block;
        p.item.layer = im.layer;
        p.item.instanced = true;
        p.item.count = static_cast<int>(im.matrixCount);
        p.matrixIndex = d.matrixArena.size();
        d.matrixArena.insert(d.matrixArena.end(), d.immediateMatrices.begin() + static_cast<std::ptrdiff_t>(im.matrixStart),
                             d.immediateMatrices.begin() + static_cast<std::ptrdiff_t>(im.matrixStart + im.matrixCount));
        p.instanceIndex = d.instanceArena.size();
        p.hasInstanceValues = true;
        d.instanceArena.resize(d.instanceArena.size() + im.matrixCount * kMaxInstancedProperties);
        Vector4 one[kMaxInstancedProperties];
        // A block holds one value a property for the entire call, so the same set is worked out
        // once and repeated for each matrix to keep the arena's fixed step.
        InstanceValues(shader, mat, block, one);
        for (std::size_t k = 0; k < im.matrixCount; ++k)
          std::copy(one, one + kMaxInstancedProperties, d.instanceArena.begin() + static_cast<std::ptrdiff_t>(p.instanceIndex + k * kMaxInstancedProperties));
        p.queue = mat ? mat->renderQueue() : 2000;
        p.order = static_cast<uint32_t>(pending.size());
        pending.push_back(p);
        continue;
      }
      // Reached by DrawMesh, with one matrix, and by instanced calls whose shader lacks
      // instancing. As ordinary items they can still be merged with equal neighbours below.
      for (std::size_t k = 0; k < im.matrixCount; ++k) {
        const Matrix4x4& model = d.immediateMatrices[im.matrixStart + k];
        Bounds local = mesh->bounds();
        // A box without size is enough here, because push reads only its centre.
        Bounds wb(model.MultiplyPoint3x4(local.center), Vector3::zero);
        push(mesh, im.submesh, mat, block, nullptr, im.layer, model, wb);
      }
    }

    // ---- [Batching] ----
    // Opaque first, grouped by state so equal neighbours can share one instanced call; then the
    // transparent queue back to front.
    auto key = [](const PendingItem& p) {
      // The order of the fields is what makes runs. Look comes before material, so materials that
      // differ only in instanced values end up side by side; loose comes before material, so items
      // barred from batches do not split a run. Shader, look, mesh and material compare by
      // address, which groups them but gives no meaningful order between groups.
      return std::make_tuple(p.queue >= 2500, p.queue, p.item.shader, p.look, p.item.mesh, p.item.submesh,
                             p.loose, p.item.material, p.order);
    };
    // std::sort, not stable_sort: the latter takes a temporary buffer every frame.
    std::sort(pending.begin(), pending.end(), [&](const PendingItem& a, const PendingItem& b) {
      // A queue of 2500 or more counts as transparent and follows everything opaque. Within one
      // queue the farther item comes first: a squared distance of 9 is drawn before one of 4.
      // Gathering order breaks ties.
      bool ta = a.queue >= 2500, tb = b.queue >= 2500;
      if (ta != tb) return !ta;
      if (ta) {
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.item.sortDistance != b.item.sortDistance) return a.item.sortDistance > b.item.sortDistance;
        return a.order < b.order;
      }
      return key(a) < key(b);
    });

    std::vector<PendingItem>& merged = d.merged;
    merged.clear();
    for (std::size_t i = 0; i < pending.size();) {
      PendingItem& first = pending[i];
      const Material* m = first.item.material;
      // Transparent items stay out because merging would upset their back to front order. The test
      // against m->shader() excludes items drawn with the error shader, for which the material's
      // values do not apply.
      bool canBatch = !first.item.instanced && first.queue < 2500 && m && m->enableInstancing() &&
                      first.item.shader->instancingSupported() && first.item.shader == m->shader() &&
                      !first.loose;
      std::size_t j = i + 1;
      // Equal looks already imply the same shader, queue, keywords and shared values, so only
      // mesh, submesh and the loose flag are left to compare.
      if (canBatch)
        while (j < pending.size() && !pending[j].item.instanced && pending[j].look == first.look &&
               pending[j].item.mesh == first.item.mesh && pending[j].item.submesh == first.item.submesh &&
               !pending[j].loose)
          ++j;
      // A run of one stays an ordinary draw and keeps its renderer and block. For sorted looks A,
      // A, A, B the first pass finds j = 3 and makes a batch of three, and the next leaves B
      // single.
      if (j - i < 2) {
        merged.push_back(first);
        ++i;
        continue;
      }
      // The first item's material stands for the whole run, which works because equal looks differ
      // in instanced values only.
      PendingItem batch = first;
      batch.item.instanced = true;
      batch.item.count = static_cast<int>(j - i);
      batch.item.renderer = nullptr;
      // The blocks' values are not lost: InstanceValues copies them into the arena below, and
      // loose items, whose blocks hold more than that, never get here.
      batch.item.block = nullptr;
      batch.matrixIndex = d.matrixArena.size();
      batch.instanceIndex = d.instanceArena.size();
      batch.hasInstanceValues = true;
      for (std::size_t k = i; k < j; ++k) {
        // A batch needs its matrices side by side, so they are copied to the end of the arena. The
        // standard requires push_back to work with an element of its own vector, even when it has
        // to reallocate.
        d.matrixArena.push_back(d.matrixArena[pending[k].matrixIndex]);
        Vector4 vals[kMaxInstancedProperties];
        InstanceValues(*first.item.shader, pending[k].item.material, pending[k].item.block, vals);
        d.instanceArena.insert(d.instanceArena.end(), vals, vals + kMaxInstancedProperties);
      }
      merged.push_back(batch);
      i = j;
    }
    // The camera's list now holds the merged items, and the old list's storage serves as scratch
    // for the next camera.
    pending.swap(merged);
    // Raised once this camera's items are gathered, which is before the backend draws any of them.
    Camera::A_PostRender.Raise(cam);
  }

  // The arenas are complete; turn indices into pointers.
  for (std::size_t ci = 0; ci < cams.size(); ++ci) {
    CameraView& cv = view.cameras[ci];
    for (PendingItem& p : pendingPerCamera[ci]) {
      // Addresses are taken only now, since a push for any camera could have moved the storage.
      // Nothing may be added to either arena from here until the backend has drawn.
      p.item.matrices = &d.matrixArena[p.matrixIndex];
      p.item.instanceValues = p.hasInstanceValues ? &d.instanceArena[p.instanceIndex] : nullptr;
      cv.items.push_back(p.item);
    }
  }
}

// Element-wise copies into storage kept from the last frame: no allocation once warmed up.
void RecordUi(const UiDrawList& from, UiDrawList& to) {
  auto copy = [](const auto& src, int n, auto& dst) {
    // The destination grows but never shrinks, so entries past the copied counts are leftovers of
    // an earlier frame and must not be read.
    if (dst.size() < static_cast<std::size_t>(n)) dst.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) dst[static_cast<std::size_t>(i)] = src[static_cast<std::size_t>(i)];
  };
  copy(from.elements, from.elementCount, to.elements);
  copy(from.quads, from.quadCount, to.quads);
  copy(from.batches, from.batchCount, to.batches);
  to.elementCount = from.elementCount;
  to.quadCount = from.quadCount;
  to.batchCount = from.batchCount;
}

void Record() {
  using namespace render;
  // Copies the finished view into a record that stays readable until the next frame is drawn.
  // Strings are assigned and vectors resized in place so that they keep their storage.
  Driver& d = D();
  const FrameView& v = d.view;
  FrameRecord& r = d.record;
  r.frame = v.frame;
  r.width = v.width;
  r.height = v.height;
  r.fullScreen = Live().fullScreen;
  r.fullScreenMode = Live().fullScreenMode;
  r.fog = v.fog;
  r.fogMode = v.fogMode;
  r.fogColor = v.fogColor;
  r.fogDensity = v.fogDensity;
  r.fogStart = v.fogStart;
  r.fogEnd = v.fogEnd;
  r.ambient = v.ambient;
  r.skyFromMaterial = v.skyMaterial != nullptr;
  if (v.skyMaterial) r.skyMaterial = v.skyMaterial->name();
  else r.skyMaterial.clear();
  r.skyTop = v.skyTop;
  r.skyHorizon = v.skyHorizon;
  r.skyGround = v.skyGround;
  r.postProcess = v.post;
  r.vSyncCount = QualitySettings::vSyncCount;
  r.antiAliasing = QualitySettings::antiAliasing;
  r.shadows = QualitySettings::shadows;
  r.targetFrameRate = QualitySettings::targetFrameRate;
  r.maxQueuedFrames = QualitySettings::maxQueuedFrames;
  r.shadowMode = QualitySettings::shadowMode;
  r.shadowCascades = QualitySettings::shadowCascades;
  r.shadowResolution = QualitySettings::shadowResolution;
  r.shadowDistance = QualitySettings::shadowDistance;
  r.softParticles = QualitySettings::softParticles;

  // The first pass only counts, so the vector can be sized once and its records refilled in place,
  // names included.
  std::size_t nl = 0;
  for (Light* l : Live().lights) nl += l->isActiveAndEnabled() ? 1 : 0;
  r.lights.resize(nl);
  nl = 0;
  for (Light* l : Live().lights) {
    if (!l->isActiveAndEnabled()) continue;
    LightRecord& lr = r.lights[nl++];
    lr.object = l->name();
    lr.type = l->type;
    lr.color = l->color;
    lr.intensity = l->intensity;
    lr.range = l->range;
    lr.position = l->transform().position();
    lr.direction = l->transform().forward();
    // The view holds a copy of the sun's values and no pointer to the light, so it is recognised
    // by direction and by the same product of colour and intensity that BuildFrame stored.
    lr.isSun = v.hasSun && l->type == LightType::Directional && lr.direction == v.sun.direction &&
               l->color * l->intensity == v.sun.color;
  }

  std::size_t np = 0;
  // Systems are recorded for having particles, whether or not a camera drew them; what was drawn
  // shows in the cameras' batches.
  for (ParticleSystem* ps : Live().particleSystems) np += ps->particleCount() > 0 && ps->isActiveAndEnabled() ? 1 : 0;
  r.particles.resize(np);
  np = 0;
  for (ParticleSystem* ps : Live().particleSystems) {
    if (ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
    ParticleRecord& pr = r.particles[np++];
    pr.object = ps->name();
    pr.count = ps->particleCount();
    pr.playing = ps->isPlaying();
    std::size_t n = static_cast<std::size_t>(pr.count);
    pr.positions.resize(n);
    pr.colors.resize(n);
    pr.sizes.resize(n);
    std::size_t k = 0;
    for (const Particle& particle : ps->particles()) {
      pr.positions[k] = ps->WorldPosition(particle);
      pr.colors[k] = particle.color;
      pr.sizes[k] = ps->WorldSize(particle);
      ++k;
    }
    const Material* mat = ps->material.get();
    if (!mat) mat = DefaultParticleMaterial();
    Snapshot(mat, ShaderOf(mat), nullptr, pr.material);
  }

  r.drawCalls = 0;
  d.stateChanges = 0;
  r.cameras.resize(v.cameras.size());
  for (std::size_t ci = 0; ci < v.cameras.size(); ++ci) {
    const CameraView& cv = v.cameras[ci];
    CameraRecord& cr = r.cameras[ci];
    cr.object = cv.camera->name();
    cr.depth = cv.camera->depth;
    cr.fieldOfView = cv.camera->fieldOfView;
    cr.nearClip = cv.nearClip;
    cr.farClip = cv.farClip;
    cr.clearFlags = cv.clearFlags;
    cr.background = cv.background;
    if (cv.target) cr.target = cv.target->name();
    else cr.target.clear();
    cr.pixelWidth = cv.width;
    cr.pixelHeight = cv.height;
    cr.view = cv.view;
    cr.projection = cv.projection;
    cr.fog = cv.fog;
    std::size_t nd = 0, nb = 0;
    // Instanced items become batch records and the rest draw records, so both are counted before
    // either list is sized. The same two counters then serve as write positions.
    for (const DrawItem& it : cv.items) (it.instanced ? nb : nd)++;
    ResizeKeeping(cr.draws, d.spareDraws, nd);
    ResizeKeeping(cr.batches, d.spareBatches, nb);
    nd = nb = 0;
    for (const DrawItem& it : cv.items) {
      if (it.instanced) {
        BatchRecord& br = cr.batches[nb++];
        // Only a particle batch names an object. A merged batch stands for several renderers, and
        // a Graphics call has none.
        if (it.particles) br.object = it.particles->name();
        else br.object.clear();
        br.mesh = it.mesh->name();
        br.submesh = it.submesh;
        br.instanceCount = it.count;
        br.indirect = it.indirect;
        br.buffers.clear();
        if (it.indirect) {
          br.matrices.clear();
          br.args = it.args;
          br.bounds = it.bounds;
          for (const std::string& name : it.shader->buffers()) {
            const GraphicsBuffer* b = it.block ? it.block->GetBuffer(name) : nullptr;
            // A buffer in the property block goes before the material's buffer of the same name.
            // One found in neither is recorded with a count of 0.
            if (!b && it.material) b = it.material->GetBuffer(name);
            br.buffers.emplace_back(name, b ? b->count() : 0);
          }
        } else {
          // Grown by doubling: a batch that takes one more instance than the record held before
          // does not cost an allocation every frame.
          const std::size_t count = static_cast<std::size_t>(it.count);
          // With room for 100 matrices, a batch of 101 reserves 200, and the next growth comes
          // only past that.
          if (br.matrices.capacity() < count) br.matrices.reserve(std::max(count, 2 * br.matrices.capacity()));
          br.matrices.assign(it.matrices, it.matrices + it.count);
          br.args = {};
          br.bounds = Bounds();
        }
        Snapshot(it.material, *it.shader, it.block, br.material);
      } else {
        DrawRecord& dr = cr.draws[nd++];
        if (it.renderer) dr.object = it.renderer->name();
        else dr.object.clear();
        dr.mesh = it.mesh->name();
        dr.submesh = it.submesh;
        dr.layer = it.layer;
        dr.model = *it.matrices;
        // A draw without a renderer came from a Graphics call and is recorded as a point at its
        // matrix's position.
        dr.worldBounds = it.renderer ? it.renderer->bounds() : Bounds(it.matrices->GetPosition(), Vector3::zero);
        Snapshot(it.material, *it.shader, it.block, dr.material);
        dr.zTest = it.zTest;
        dr.stencil = it.shader->stencil();
        dr.stencilRef = it.shader->stencilRef();
        dr.stencilComp = it.shader->stencilComp();
        dr.stencilPass = it.shader->stencilPass();
        dr.colorWrite = it.shader->colorWrite();
      }
    }
    // The sky counts as one more draw: 12 items with a Skybox clear make 13.
    cr.drawCalls = static_cast<int>(cv.items.size()) + (cv.clearFlags == CameraClearFlags::Skybox ? 1 : 0);
    r.drawCalls += cr.drawCalls;
    // Starting over for each camera charges its first item for shader, material and mesh.
    const DrawItem* previous = nullptr;
    for (const DrawItem& it : cv.items) {
      if (!previous || it.shader != previous->shader) ++d.stateChanges;
      // A block on this item or the one before counts as a change even with equal materials,
      // because its values have to be set or taken back. Two equal draws without blocks cost 3 and
      // 0.
      if (!previous || it.material != previous->material || it.block || previous->block) ++d.stateChanges;
      if (!previous || it.mesh != previous->mesh) ++d.stateChanges;
      previous = &it;
    }
  }
  // The UI list is copied because the UI module refills d.ui for the next frame while this record
  // must keep its contents.
  RecordUi(d.ui, r.ui);
  r.uiDrawCalls = r.ui.batchCount;
  r.drawCalls += r.uiDrawCalls;
}

}  // namespace

// ---- [Driver] ------------------------------------------------------------------------------------
RenderBackend RenderSystem::Initialize(const RenderOptions& options) {
  using namespace render;
  Driver& d = D();
  // The old backend is destroyed before the new one is created, so the two never exist together.
  d.backend.reset();
  Registries& live = Live();
  live.screenWidth = std::max(1, options.width);
  live.screenHeight = std::max(1, options.height);
  live.fullScreen = options.fullScreen;
  live.fullScreenMode = options.fullScreen ? FullScreenMode::FullScreenWindow : FullScreenMode::Windowed;
  if (!options.shaderFolder.empty()) {
    Status st = Shader::LoadDirectory(options.shaderFolder);
    // A failed shader folder is reported and start-up goes on; materials whose shader is missing
    // are then drawn with the error shader.
    if (!st) Log::Warning("Shaders: {0}", st.message());
  }
  if (!options.headless) {
    // If no GL backend can be made, the null one below takes its place and start-up still
    // succeeds. The returned kind is how the caller learns which it got.
    auto gl = CreateGlBackend(options);
    if (gl) {
      d.backend = std::move(gl.value());
    } else {
      Log::Warning("Graphics unavailable ({0}); running headless with the null renderer", gl.message());
    }
  }
  if (!d.backend) d.backend = CreateNullBackend(live.screenWidth, live.screenHeight);
  Log::Info("Renderer: {0} ({1})", d.backend->kind(), d.backend->deviceName());
  return d.backend->kind();
}

void RenderSystem::Shutdown() {
  auto& d = render::D();
  // Later calls that need a backend make a null one through EnsureBackend. Screenshots still
  // waiting are dropped, not written.
  d.backend.reset();
  d.screenshots.clear();
  d.immediate.clear();
  d.immediateMatrices.clear();
  // Only the count goes back to 0; the blocks themselves keep their storage.
  d.immediateBlockCount = 0;
  render::Live().resolutions.reset();  // a test's display modes end with its renderer
  SystemInfo::Reset();                 // and so do its device switches
}

RenderBackend RenderSystem::backend() {
  auto& d = render::D();
  // Reports Null without creating a backend, unlike most queries here.
  return d.backend ? d.backend->kind() : RenderBackend::Null;
}

void RenderSystem::DrawFrame() {
  using namespace render;
  Driver& d = D();
  // Must come first: BuildFrame uses d.backend without checking it.
  Backend& backend = EnsureBackend();
  ++Live().drawEpoch;
  BuildFrame();
  // The view points at the live UI list, so the list must not change until the backend has drawn.
  d.view.ui = &d.ui;
  // Recording needs the pointers in the view and in the arenas, so it has to run after BuildFrame
  // and before the next one.
  Record();
  backend.Draw(d.view);
  // Each Graphics call lasts for one drawn frame; to stay visible it has to be made again every
  // frame.
  d.immediate.clear();
  d.immediateMatrices.clear();
  d.immediateBlockCount = 0;
  d.drawnUnpresented = true;
}

void RenderSystem::EndFrame() {
  using namespace render;
  Driver& d = D();
  // Without a new frame since the last call there is nothing to present, and waiting screenshots
  // stay queued.
  if (!d.drawnUnpresented) return;
  d.drawnUnpresented = false;
  Backend& backend = EnsureBackend();
  // Screenshots are taken before Present, while the picture just drawn can still be read. Taking
  // the whole list first means a path added in the meantime waits for the next frame.
  if (!d.screenshots.empty()) {
    std::vector<std::string> paths;
    paths.swap(d.screenshots);
    for (const std::string& p : paths) {
      Status st = SaveScreenshot(p);
      if (!st) Log::Error("Screenshot {0} failed: {1}", p, st.message());
    }
  }
  if (backend.deviceLost()) {
    Log::Error("Graphics device lost; continuing headless with the null renderer");
    // This destroys the object that `backend` refers to, so the function must return without
    // presenting. The event is raised after the swap, when listeners that query the renderer
    // already reach the new backend.
    d.backend = CreateNullBackend(Live().screenWidth, Live().screenHeight);
    A_DeviceLost.Raise();
    return;
  }
  backend.Present();
}

void RenderSystem::RenderFrame() {
  DrawFrame();
  EndFrame();
}

void RenderSystem::InstallLoopHooks() {
  static bool listening = false;
  auto install = [] {
    // Drawing and presenting hang on separate phases, so code that runs between them can still
    // read the drawn picture.
    Engine::AddHook(LoopPhase::Render, [] { DrawFrame(); });
    Engine::AddHook(LoopPhase::EndOfFrame, [] { EndFrame(); });
  };
  if (listening) return;  // the reset listener keeps them installed from here on
  listening = true;
  install();
  {
    // A reset clears the hooks and every scene; the look of the scene goes back to its defaults.
    Engine::OnReset([install] {
      // The lambda holds its own copy of install, since it runs long after this call has returned.
      // Draws queued before the reset are dropped, because they belong to the scene that is gone.
      RenderSettings::Reset();
      QualitySettings::Reset();
      SystemInfo::Reset();
      auto& d = render::D();
      d.immediate.clear();
      d.immediateMatrices.clear();
      d.immediateBlockCount = 0;
      // Puts the two hooks back after the reset has cleared them; the listening flag would turn
      // away a second InstallLoopHooks call.
      install();
    });
  }
}

Result<std::vector<uint8_t>> RenderSystem::ReadScreenPixels(int& width, int& height) {
  auto& live = render::Live();
  // The sizes are written before the read, so the caller gets them even when reading fails.
  width = live.screenWidth;
  height = live.screenHeight;
  return render::EnsureBackend().ReadPixels(nullptr, 0, 0, width, height);
}

// Only queues the path. The file is written by the next EndFrame that has a drawn frame, whereas
// SaveScreenshot reads and writes at once.
void RenderSystem::CaptureScreenshot(std::string path) { render::D().screenshots.push_back(std::move(path)); }

Status RenderSystem::SaveScreenshot(const std::string& path) {
  int w = 0, h = 0;
  auto px = ReadScreenPixels(w, h);
  if (!px) return px.error();
  // The pixels are passed on as four bytes each, with the sizes ReadScreenPixels reported.
  auto png = render::EncodePng(px->data(), w, h, 4);
  if (!png) return png.error();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return Status::Fail(Format("cannot write {0}", path), errno);
  std::size_t n = std::fwrite(png->data(), 1, png->size(), f);
  bool ok = n == png->size() && std::fclose(f) == 0;
  if (!ok) return Status::Fail(Format("write to {0} failed", path), errno);
  return Status::Ok();
}

bool RenderSystem::quitRequested() { return render::EnsureBackend().quitRequested(); }
void RenderSystem::ClearQuitRequest() { render::EnsureBackend().ClearQuitRequest(); }
void RenderSystem::PumpWindowEvents() { render::EnsureBackend().PumpEvents(); }
const FrameRecord& RenderSystem::lastFrame() { return render::D().record; }
UiDrawList& RenderSystem::uiDrawList() { return render::D().ui; }

const UiElementRecord* UiDrawList::Find(std::string_view element) const {
  // Slots from elementCount on may hold elements of earlier frames, so the search stops there and
  // not at the vector's end.
  for (int i = 0; i < elementCount; ++i)
    if (elements[static_cast<std::size_t>(i)].element == element) return &elements[static_cast<std::size_t>(i)];
  return nullptr;
}

UiElementRecord& UiDrawList::AddElement() {
  if (elements.size() <= static_cast<std::size_t>(elementCount)) {
    elements.resize(static_cast<std::size_t>(elementCount) + 1);
    // Room for the usual names up front: the element that fills this slot changes from frame to
    // frame, and a longer name than the slot held would allocate in the middle of a frame.
    elements.back().element.reserve(47);
    elements.back().atlas.reserve(47);
  }
  // A reused slot still holds what an earlier frame put in it, apart from the two fields set here,
  // so the caller must fill in the rest. The reference lasts until the next AddElement, which may
  // move the storage.
  UiElementRecord& e = elements[static_cast<std::size_t>(elementCount++)];
  // The element's quads start where the list ends now, so its quads must be added before the next
  // element begins. AddQuad does not touch the element's quadCount; whoever adds the quads keeps
  // it.
  e.firstQuad = static_cast<uint32_t>(quadCount);
  e.quadCount = 0;
  return e;
}

UiQuadRecord& UiDrawList::AddQuad() {
  if (quads.size() <= static_cast<std::size_t>(quadCount)) quads.resize(static_cast<std::size_t>(quadCount) + 1);
  // Like an element, the quad may hold old values, and a further AddQuad may move it.
  return quads[static_cast<std::size_t>(quadCount++)];
}

void UiDrawList::Batch() {
  // Merges only neighbours and leaves the elements in order, so what is painted over what does not
  // change. Run it after the last quad is added, because it reads the final counts.
  batchCount = 0;
  for (int i = 0; i < elementCount; ++i) {
    const UiElementRecord& e = elements[static_cast<std::size_t>(i)];
    if (e.quadCount == 0) continue;
    if (batchCount > 0) {
      UiBatchRecord& last = batches[static_cast<std::size_t>(batchCount - 1)];
      // Elements without quads are skipped and never end a batch, so this is the last one that
      // drew something.
      const UiElementRecord& prev = elements[last.firstElement + last.elementCount - 1];
      // Clip rectangles matter only when both elements are clipped; for two unclipped ones
      // whatever stands in them is ignored.
      bool sameClip = prev.clipped == e.clipped && (!e.clipped || prev.clip == e.clip);
      if (prev.texture == e.texture && prev.sampling == e.sampling && sameClip &&
          last.firstQuad + last.quadCount == e.firstQuad) {
        // Counts from the batch's first element and so includes empty ones in between: a batch
        // begun at element 2 that takes in element 4 has 4 + 1 - 2 = 3 elements. The quads have to
        // be contiguous, since a batch is a single range of them.
        last.elementCount = static_cast<uint32_t>(i) + 1 - last.firstElement;
        last.quadCount += e.quadCount;
        continue;
      }
    }
    if (batches.size() <= static_cast<std::size_t>(batchCount)) batches.resize(static_cast<std::size_t>(batchCount) + 1);
    UiBatchRecord& b = batches[static_cast<std::size_t>(batchCount++)];
    b.atlas = e.atlas;
    b.firstElement = static_cast<uint32_t>(i);
    b.elementCount = 1;
    b.firstQuad = e.firstQuad;
    b.quadCount = e.quadCount;
  }
}
int RenderSystem::lastDrawCalls() { return render::D().record.drawCalls; }
void RenderSystem::SimulateDeviceLoss() { render::EnsureBackend().SimulateLoss(); }

int LastFrameStateChanges() { return render::D().stateChanges; }

}  // namespace engine
