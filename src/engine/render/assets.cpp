// Index: [Registry] [Property blocks] [Materials] [Textures] [Render textures]
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/core/core_internal.h"
#include "engine/log/log.h"
#include "engine/render/render_internal.h"

namespace engine {
namespace render {
namespace {

// ---- [Registry] ----------------------------------------------------------------------------------
// Assets outlive scenes and engine resets; they go only through DestroyAsset.
struct Registry {
  // Owns each asset, keyed by the instance slot it was given in AdoptAsset. DestroyAsset finds it
  // again through the same slot.
  std::unordered_map<uint32_t, std::unique_ptr<Object>> bySlot;
  AssetDestroyedListener listener;
};

Registry& Assets() {
  static Registry* r = new Registry();  // never destroyed: assets may be touched during exit
  return *r;
}

}  // namespace

// Takes ownership and returns a plain pointer that stays usable until DestroyAsset. The slot is
// allocated first because it is the key under which the object is stored.
Object* AdoptAsset(std::unique_ptr<Object> asset) {
  Object* raw = asset.get();
  uint32_t slot = detail::AllocSlot(raw);
  Assets().bySlot[slot] = std::move(asset);
  return raw;
}

// There is one listener at a time: a second call replaces the first, and an empty function turns
// notification off.
void SetAssetDestroyedListener(AssetDestroyedListener listener) { Assets().listener = std::move(listener); }

Texture2D* DefaultTexture(std::string_view name) {
  struct Defaults {
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* bump = nullptr;
  };
  static Defaults d;
  auto make = [](Texture2D*& slot, const char* texName, Color32 c) {
    if (slot && slot->IsAlive()) return slot;
    auto t = Texture2D::Create(4, 4, TextureFormat::RGBA32);
    slot = t.value();
    slot->SetName(texName);
    // 16 is the 4 x 4 pixel count; SetPixels32 rejects any other length for this size.
    std::vector<Color32> px(16, c);
    (void)slot->SetPixels32(px);
    slot->Apply(false, false);
    return slot;
  };
  if (name == "black") return make(d.black, "Default-Black", Color32(0, 0, 0, 255));
  if (name == "grey" || name == "gray") return make(d.grey, "Default-Grey", Color32(128, 128, 128, 255));
  // A flat normal: under the usual 2c - 1 decoding, (128, 128, 255) comes out at about (0, 0, 1).
  if (name == "bump") return make(d.bump, "Default-Bump", Color32(128, 128, 255, 255));
  // Any name not matched above, including a misspelt one, gets the white texture instead of null.
  return make(d.white, "Default-White", Color32(255, 255, 255, 255));
}

}  // namespace render

void DestroyAsset(Object* asset) {
  if (!asset || !asset->IsAlive()) return;
  auto& reg = render::Assets();
  auto it = reg.bySlot.find(asset->instanceSlot());
  // The pointer comparison matters as well as the slot: an object that is alive but was never
  // adopted here must not cause a registry entry to be removed.
  if (it == reg.bySlot.end() || it->second.get() != asset) {
    Log::Warning("DestroyAsset: the object is not a render asset");
    return;
  }
  // Runs before anything is torn down, so the listener still sees a live, registered object.
  if (reg.listener) reg.listener(*asset);
  // Moving the owner into a local keeps the object alive after the map entry is erased, because
  // its slot is still read for ReleaseSlot. The object itself is deleted when the function
  // returns.
  std::unique_ptr<Object> owned = std::move(it->second);
  reg.bySlot.erase(it);
  detail::ReleaseSlot(asset->instanceSlot());
}

// ---- [Property blocks] ---------------------------------------------------------------------------
namespace {

// Linear search that serves const and mutable lists alike; the cast on the null return makes both
// return statements deduce the same pointer type. The pointer goes stale once an entry is appended
// to the list.
template <class Values>
auto* FindValue(Values& values, std::string_view name) {
  for (auto& [n, v] : values)
    if (n == name) return &v;
  return static_cast<decltype(&values.front().second)>(nullptr);
}

// The value stored under `name`, appended when there is none, retyped to `type`.
MaterialValue& SlotIn(std::vector<std::pair<std::string, MaterialValue>>& values, std::string_view name,
                      ShaderPropertyType type) {
  MaterialValue* v = FindValue(values, name);
  if (!v) {
    values.emplace_back(std::string(name), MaterialValue{});
    v = &values.back().second;
  }
  // Only the type is overwritten here. Other fields keep what they held, which is how a texture's
  // scale and offset survive a later SetTexture on the same name. Use the returned reference
  // before the next append, which may move the entries.
  v->type = type;
  return *v;
}

}  // namespace

const MaterialValue* MaterialPropertyBlock::Find(std::string_view name) const { return FindValue(values_, name); }

MaterialValue& MaterialPropertyBlock::Slot(std::string_view name, ShaderPropertyType type) {
  return SlotIn(values_, name, type);
}

// The setters replace the whole vector, so a float lands in x and clears y, z and w. GetFloat
// reads x back, whatever type the entry was last given.
void MaterialPropertyBlock::SetFloat(std::string_view name, float value) { Slot(name, ShaderPropertyType::Float).vector = {value, 0, 0, 0}; }
void MaterialPropertyBlock::SetColor(std::string_view name, Color c) { Slot(name, ShaderPropertyType::Color).vector = {c.r, c.g, c.b, c.a}; }
void MaterialPropertyBlock::SetVector(std::string_view name, Vector4 value) { Slot(name, ShaderPropertyType::Vector).vector = value; }
void MaterialPropertyBlock::SetTexture(std::string_view name, Texture* value) { Slot(name, ShaderPropertyType::Texture).texture = value; }
// A block has no shader to ask for defaults, so an unset name reads as 0 here, whereas
// Material::GetFloat falls back to the declared default. Use Find to tell unset from 0.
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
  const MaterialValue* v = Find(name);
  return v ? v->vector.x : 0.0f;
}
Color MaterialPropertyBlock::GetColor(std::string_view name) const {
  const MaterialValue* v = Find(name);
  return v ? Color(v->vector.x, v->vector.y, v->vector.z, v->vector.w) : Color(0, 0, 0, 0);
}
Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
  const MaterialValue* v = Find(name);
  return v ? v->vector : Vector4{};
}
Texture* MaterialPropertyBlock::GetTexture(std::string_view name) const {
  const MaterialValue* v = Find(name);
  return v ? v->texture.get() : nullptr;
}

namespace {
// Replaces the buffer under an existing name or appends a new entry. Passing null keeps the entry
// and stores null in it, so the list never shrinks here.
void SetBufferIn(std::vector<std::pair<std::string, Handle<GraphicsBuffer>>>& buffers, std::string_view name,
                 GraphicsBuffer* value) {
  for (auto& [n, b] : buffers)
    if (n == name) {
      b = value;
      return;
    }
  buffers.emplace_back(std::string(name), value);
}
GraphicsBuffer* FindBufferIn(const std::vector<std::pair<std::string, Handle<GraphicsBuffer>>>& buffers,
                             std::string_view name) {
  for (const auto& [n, b] : buffers)
    if (n == name) return b.get();
  return nullptr;
}
}  // namespace

void MaterialPropertyBlock::SetBuffer(std::string_view name, GraphicsBuffer* value) { SetBufferIn(buffers_, name, value); }
GraphicsBuffer* MaterialPropertyBlock::GetBuffer(std::string_view name) const { return FindBufferIn(buffers_, name); }

// ---- [Materials] ---------------------------------------------------------------------------------
Material* Material::Create(Shader* shader) {
  auto m = std::unique_ptr<Material>(new Material());
  // A null shader is replaced by the error shader, and the name becomes "Error" to match.
  m->shader_ = shader ? shader : render::ErrorShader();
  m->name_ = shader ? shader->name() : "Error";
  return render::Adopt(std::move(m));
}

Material* Material::Create(std::string_view shaderName) {
  Shader* s = Shader::Find(shaderName);
  if (!s) Log::Warning("Material: shader \"{0}\" not found; using the error shader", shaderName);
  Material* m = Create(s);
  // Create(nullptr) has named the material "Error"; putting the requested name back shows which
  // shader was asked for.
  if (!s) m->SetName(std::string(shaderName));
  return m;
}

// Copies the settings into a newly adopted asset with its own slot. The value, keyword and buffer
// lists are separate afterwards, but the buffers they refer to are shared with the source.
Material* Material::Clone(const Material& source) {
  auto m = std::unique_ptr<Material>(new Material());
  m->name_ = source.name_;
  m->shader_ = source.shader_;
  m->values_ = source.values_;
  m->keywords_ = source.keywords_;
  m->buffers_ = source.buffers_;
  m->instancing_ = source.instancing_;
  m->queue_ = source.queue_;
  return render::Adopt(std::move(m));
}

// Stored values, keywords, buffers and the queue override are left in place, so values set under
// names that the new shader also declares carry over to it.
void Material::SetShader(Shader* shader) {
  if (!shader) shader = render::ErrorShader();
  shader_ = shader;
  Touch();
}

// Asks only the shader. A value set under a name the shader does not declare is stored and
// readable, yet this still returns false.
bool Material::HasProperty(std::string_view name) const {
  const Shader* s = shader_.get();
  return s && s->HasProperty(name);
}

const MaterialValue* Material::FindSet(std::string_view name) const { return FindValue(values_, name); }

// The value setters come through here, so each write marks the material as touched, even if the
// new value equals the old one. Code that writes to values_ directly has to call Touch itself.
MaterialValue& Material::Slot(std::string_view name, ShaderPropertyType type) {
  Touch();
  return SlotIn(values_, name, type);
}

// Looks a property up by its index in the shader's list and returns a copy: the value set on the
// material if there is one, else the declared default. The shader must be present and the index
// valid, since neither is checked here.
MaterialValue Material::ValueAt(int propertyIndex) const {
  const ShaderProperty& p = shader_->GetProperty(propertyIndex);
  if (const MaterialValue* v = FindSet(p.name)) {
    MaterialValue out = *v;
    // The declared type wins over the stored one, so a property declared Color but written with
    // SetVector is reported as Color.
    out.type = p.type;
    return out;
  }
  MaterialValue out;
  out.type = p.type;
  out.vector = p.defaultValue;
  return out;
}

namespace {
// Declared default of an unset name; 0 (or clear) when the shader does not declare it.
Vector4 DefaultOf(const Shader* s, std::string_view name) {
  if (!s) return {};
  int i = s->FindPropertyIndex(name);
  return i >= 0 ? s->GetProperty(i).defaultValue : Vector4{};
}
}  // namespace

void Material::SetFloat(std::string_view name, float value) { Slot(name, ShaderPropertyType::Float).vector = {value, 0, 0, 0}; }
void Material::SetColor(std::string_view name, Color c) { Slot(name, ShaderPropertyType::Color).vector = {c.r, c.g, c.b, c.a}; }
void Material::SetVector(std::string_view name, Vector4 value) { Slot(name, ShaderPropertyType::Vector).vector = value; }
void Material::SetTexture(std::string_view name, Texture* value) { Slot(name, ShaderPropertyType::Texture).texture = value; }
void Material::SetTextureScale(std::string_view name, Vector2 scale) {
  MaterialValue& v = Slot(name, ShaderPropertyType::Texture);
  // Scale sits in x and y, offset in z and w, so setting one leaves the other alone.
  v.scaleOffset.x = scale.x;
  v.scaleOffset.y = scale.y;
}
void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
  MaterialValue& v = Slot(name, ShaderPropertyType::Texture);
  v.scaleOffset.z = offset.x;
  v.scaleOffset.w = offset.y;
}

// Three steps: the value set on this material, then the shader's declared default, then 0.
float Material::GetFloat(std::string_view name) const {
  const MaterialValue* v = FindSet(name);
  return v ? v->vector.x : DefaultOf(shader_.get(), name).x;
}
int Material::GetInt(std::string_view name) const {
  float f = GetFloat(name);
  return ToInt(f);
}
Color Material::GetColor(std::string_view name) const {
  const MaterialValue* v = FindSet(name);
  Vector4 c = v ? v->vector : DefaultOf(shader_.get(), name);
  return {c.x, c.y, c.z, c.w};
}
Vector4 Material::GetVector(std::string_view name) const {
  const MaterialValue* v = FindSet(name);
  return v ? v->vector : DefaultOf(shader_.get(), name);
}
// Unlike the numeric getters, this does not consult the shader: an unset texture gives null, and
// the caller picks any substitute.
Texture* Material::GetTexture(std::string_view name) const {
  const MaterialValue* v = FindSet(name);
  return v ? v->texture.get() : nullptr;
}
void Material::SetBuffer(std::string_view name, GraphicsBuffer* value) {
  SetBufferIn(buffers_, name, value);
  Touch();
}
GraphicsBuffer* Material::GetBuffer(std::string_view name) const { return FindBufferIn(buffers_, name); }
Vector2 Material::GetTextureScale(std::string_view name) const {
  const MaterialValue* v = FindSet(name);
  return v ? Vector2{v->scaleOffset.x, v->scaleOffset.y} : Vector2{1, 1};
}
Vector2 Material::GetTextureOffset(std::string_view name) const {
  const MaterialValue* v = FindSet(name);
  return v ? Vector2{v->scaleOffset.z, v->scaleOffset.w} : Vector2{0, 0};
}

void Material::EnableKeyword(std::string_view keyword) {
  // Keeps the list free of duplicates, so the single erase in DisableKeyword is enough. Returning
  // early also avoids a Touch when nothing changes.
  if (IsKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
  Touch();
}
void Material::DisableKeyword(std::string_view keyword) {
  auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  Touch();
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

int Material::renderQueue() const {
  // A negative queue_ means no override, so the shader's queue applies; 0 is a valid override.
  // Without a shader the result is 2000.
  if (queue_ >= 0) return queue_;
  const Shader* s = shader_.get();
  return s ? s->renderQueue() : 2000;
}

std::vector<std::string> Material::GetTexturePropertyNames() const {
  std::vector<std::string> out;
  if (Shader* s = shader())
    for (const ShaderProperty& p : s->properties())
      if (p.type == ShaderPropertyType::Texture) out.push_back(p.name);
  // Declared textures come first, in shader order; then those set on the material but not
  // declared. The search through out keeps a name that is both from appearing twice.
  for (const auto& [name, value] : values_)
    if (value.type == ShaderPropertyType::Texture && std::find(out.begin(), out.end(), name) == out.end())
      out.push_back(name);
  return out;
}

std::vector<Material*> Material::GetAllLoaded() {
  std::vector<std::pair<uint32_t, Material*>> found;
  for (const auto& [slot, object] : render::Assets().bySlot)
    if (auto* m = dynamic_cast<Material*>(object.get())) found.emplace_back(slot, m);
  // An unordered_map has no dependable iteration order, so sorting by slot makes the result
  // repeatable for the same set of materials.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Material*> out;
  out.reserve(found.size());
  for (const auto& [slot, m] : found) out.push_back(m);
  return out;
}

// Replaces the values, keywords and buffers outright; names set only on this material are lost.
// The shader, name, queue override and instancing flag stay as they were.
void Material::CopyPropertiesFromMaterial(const Material& other) {
  values_ = other.values_;
  keywords_ = other.keywords_;
  buffers_ = other.buffers_;
  Touch();
}

// ---- [Textures] ----------------------------------------------------------------------------------
Result<Texture2D*> Texture2D::Create(int width, int height, TextureFormat format, bool mipChain, bool linear) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192)
    return Error{1, Format("Texture2D: size {0}x{1} is outside 1..8192", width, height)};
  if (!IsDefined(format)) return Error{1, Format("Texture2D: unknown format {0}", static_cast<int>(format))};
  auto t = std::unique_ptr<Texture2D>(new Texture2D());
  t->width_ = width;
  t->height_ = height;
  t->format_ = format;
  t->mips_ = mipChain;
  t->linear_ = linear;
  // Only the top level is allocated, even with mipChain. The sizes are widened before multiplying;
  // the largest RGBA32 texture, 8192 x 8192 x 4, takes 268435456 bytes.
  t->data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(t->bytesPerPixel()), 0);
  if (format == TextureFormat::RGBA32) {
    // A new texture reads as opaque white-less black, like a freshly allocated one would.
    for (std::size_t i = 3; i < t->data_.size(); i += 4) t->data_[i] = 255;
  }
  return render::Adopt(std::move(t));
}

Texture2D* Texture2D::whiteTexture() { return render::DefaultTexture("white"); }
Texture2D* Texture2D::blackTexture() { return render::DefaultTexture("black"); }
Texture2D* Texture2D::grayTexture() { return render::DefaultTexture("grey"); }

namespace {
// Clamps to 0..1 and then rounds to a byte: 0.2 becomes 51. The negated test is what sends NaN to
// 0, since v <= 0 would be false for it.
uint8_t ToByte(float v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 1) return 255;
  return static_cast<uint8_t>(Mathf::RoundToInt(v * 255.0f));
}
}  // namespace

// Changes only the CPU copy and ignores pixels outside the texture. The upload counter does not
// move, so call Apply once after a batch of writes.
void Texture2D::SetPixel(int x, int y, Color c) {
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Row-major with y = 0 first: in an RGBA32 texture 4 pixels wide, (2, 1) starts at byte (1 * 4 +
  // 2) * 4 = 24.
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                  static_cast<std::size_t>(bytesPerPixel());
  switch (format_) {
    case TextureFormat::RGBA32:
      // RGBA32 differs from RGB24 only in this fourth byte, so it is written first and the colour
      // bytes are shared by falling through.
      data_[i + 3] = ToByte(c.a);
      [[fallthrough]];
    case TextureFormat::RGB24:
      data_[i] = ToByte(c.r);
      data_[i + 1] = ToByte(c.g);
      data_[i + 2] = ToByte(c.b);
      break;
    case TextureFormat::R8: data_[i] = ToByte(c.r); break;
  }
}

// Channels the format lacks are filled in: alpha reads as 255, and for R8 green and blue read as
// 0. An unreadable texture or an outside position gives transparent black, so alpha 0 can also
// mean a failed read.
Color32 Texture2D::GetPixel32(int x, int y) const {
  if (!readable_ || x < 0 || y < 0 || x >= width_ || y >= height_) return Color32(0, 0, 0, 0);
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                  static_cast<std::size_t>(bytesPerPixel());
  switch (format_) {
    case TextureFormat::RGBA32: return Color32(data_[i], data_[i + 1], data_[i + 2], data_[i + 3]);
    case TextureFormat::RGB24: return Color32(data_[i], data_[i + 1], data_[i + 2], 255);
    case TextureFormat::R8: return Color32(data_[i], 0, 0, 255);
  }
  return Color32(0, 0, 0, 0);
}

Color Texture2D::GetPixel(int x, int y) const { return static_cast<Color>(GetPixel32(x, y)); }

Status Texture2D::SetPixels32(std::span<const Color32> pixels) {
  if (!readable_) return Status::Fail(Format("Texture2D \"{0}\": not readable", name_));
  // The span must cover the top level exactly, row by row from y = 0, the order GetPixels32
  // returns. The check comes before any write, so a failed call changes nothing.
  if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_))
    return Status::Fail(Format("Texture2D \"{0}\": {1} pixels given for a {2}x{3} texture", name_, pixels.size(), width_, height_));
  int bpp = bytesPerPixel();
  for (std::size_t p = 0; p < pixels.size(); ++p) {
    uint8_t* d = &data_[p * static_cast<std::size_t>(bpp)];
    const Color32& c = pixels[p];
    d[0] = c.r;
    // R8 has one byte per pixel and keeps only red; writing further channels would run into the
    // next pixel.
    if (bpp >= 3) {
      d[1] = c.g;
      d[2] = c.b;
    }
    if (bpp == 4) d[3] = c.a;
  }
  return Status::Ok();
}

std::vector<Color32> Texture2D::GetPixels32() const {
  std::vector<Color32> out;
  if (!readable_) return out;
  out.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) out.push_back(GetPixel32(x, y));
  return out;
}

int Texture2D::mipmapCount() const {
  if (!mips_) return 1;
  int levels = 1;
  // Halves the longer side until it reaches 1: 256 x 64 gives 9 levels, and a side of 5 goes 5, 2,
  // 1 for 3 levels.
  for (int side = std::max(width_, height_); side > 1; side /= 2) ++levels;
  return levels;
}

GraphicsFormat Texture2D::graphicsFormat() const {
  switch (format_) {
    case TextureFormat::RGBA32: return linear_ ? GraphicsFormat::R8G8B8A8_UNorm : GraphicsFormat::R8G8B8A8_SRGB;
    case TextureFormat::RGB24: return linear_ ? GraphicsFormat::R8G8B8_UNorm : GraphicsFormat::R8G8B8_SRGB;
    // R8 has a single mapping here, so the linear flag has no effect on it.
    case TextureFormat::R8: return GraphicsFormat::R8_UNorm;
  }
  return GraphicsFormat::None;
}

// Accepts either the top level alone or the whole mip chain packed largest first. A 4 x 2 RGBA32
// texture with mips takes 32 bytes, or 32 + 8 + 4 = 44. Any other size fails and leaves the old
// data in place.
Status Texture2D::LoadRawTextureData(std::span<const uint8_t> bytes) {
  const std::size_t bpp = static_cast<std::size_t>(bytesPerPixel());
  const std::size_t top = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * bpp;
  std::size_t chain = 0;
  for (int level = 0, w = width_, h = height_; level < mipmapCount(); ++level, w = std::max(1, w / 2), h = std::max(1, h / 2))
    chain += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bpp;
  if (bytes.size() != top && bytes.size() != chain)
    return Status::Fail(Format("Texture2D \"{0}\": {1} bytes given, {2} expected", name_, bytes.size(), chain));
  data_.assign(bytes.begin(), bytes.end());
  // Without mips, or at 1 x 1, the chain is just the top level, so the flag stays false.
  chainData_ = mips_ && bytes.size() == chain && chain != top;
  // Fresh data makes the texture readable again, even after DropCpuCopy. No counter moves here;
  // Apply does that.
  readable_ = true;
  return Status::Ok();
}

// Resizes in place, so existing pointers to the texture stay valid. Format and mip setting are
// kept, the old pixels are not, and both counters advance, where Apply advances only
// uploadRevision_.
Status Texture2D::Reinitialize(int width, int height) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192)
    return Status::Fail(Format("Texture2D: size {0}x{1} is outside 1..8192", width, height));
  width_ = width;
  height_ = height;
  data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bytesPerPixel()), 0);
  readable_ = true;
  ++revision_;
  ++uploadRevision_;
  return Status::Ok();
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  // Asking for mipmaps turns them on for good: passing false later does not turn them off.
  if (updateMipmaps && !mips_) mips_ = true;
  ++uploadRevision_;
  // Assigned rather than accumulated, so a later Apply with false withdraws a drop that is still
  // pending.
  dropAfterUpload_ = makeNoLongerReadable;
  // Headless there is no upload to wait for.
  if (makeNoLongerReadable && RenderSystem::headless()) DropCpuCopy();
}

void Texture2D::DropCpuCopy() {
  readable_ = false;
  chainData_ = false;
  dropAfterUpload_ = false;
  data_.clear();
  // clear() alone keeps the capacity; this asks the vector to give the memory back.
  data_.shrink_to_fit();
}

Result<std::vector<uint8_t>> Texture2D::EncodeToPNG() const {
  if (!readable_) return Error{1, Format("EncodeToPNG: texture \"{0}\" is not readable", name_)};
  // Our rows run bottom-up; PNG rows run top-down.
  int bpp = bytesPerPixel();
  std::vector<uint8_t> flipped(data_.size());
  std::size_t row = static_cast<std::size_t>(width_) * static_cast<std::size_t>(bpp);
  for (int y = 0; y < height_; ++y)
    std::memcpy(&flipped[static_cast<std::size_t>(height_ - 1 - y) * row], &data_[static_cast<std::size_t>(y) * row], row);
  return render::EncodePng(flipped.data(), width_, height_, bpp);
}

// Copies a rectangle of the active render texture into the CPU copy at (destX, destY). Call Apply
// afterwards to advance the upload counter.
Status Texture2D::ReadPixels(Rect source, int destX, int destY) {
  if (!readable_) return Status::Fail(Format("ReadPixels: texture \"{0}\" is not readable", name_));
  int sx = ToInt(source.x), sy = ToInt(source.y), sw = ToInt(source.width), sh = ToInt(source.height);
  // The rectangle is rejected whole rather than clipped, before the backend is asked for anything.
  if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || destX < 0 || destY < 0 || destX + sw > width_ || destY + sh > height_)
    return Status::Fail(Format("ReadPixels: rectangle {0} does not fit texture \"{1}\" at ({2}, {3})", source, name_, destX, destY));
  if (RenderSystem::headless()) return Status::Fail("ReadPixels: unavailable on the null renderer");
  auto px = render::ReadBackendPixels(RenderTexture::active(), sx, sy, sw, sh);
  if (!px) return px.error();
  // Rows arrive top first; ours run bottom-up.
  for (int r = 0; r < sh; ++r) {
    // For sh = 3, the bottom row r = 0 comes from source row 2. The backend data is 4 bytes per
    // pixel whatever this texture's format; SetPixel drops the channels that do not fit.
    const uint8_t* srcRow = &px.value()[static_cast<std::size_t>(sh - 1 - r) * static_cast<std::size_t>(sw) * 4];
    for (int c = 0; c < sw; ++c) {
      const uint8_t* p = srcRow + static_cast<std::size_t>(c) * 4;
      SetPixel(destX + c, destY + r, Color32(p[0], p[1], p[2], p[3]));
    }
  }
  return Status::Ok();
}

// ---- [Render textures] ---------------------------------------------------------------------------
namespace {
// One target for the whole engine: SetActive stores it, and ReadPixels takes its source from it
// through active().
Handle<RenderTexture> g_activeTarget;
}

Result<RenderTexture*> RenderTexture::Create(int width, int height, int depth) {
  if (width < 1 || height < 1 || width > 8192 || height > 8192)
    return Error{1, Format("RenderTexture: size {0}x{1} is outside 1..8192", width, height)};
  if (depth != 0 && depth != 16 && depth != 24)
    return Error{1, Format("RenderTexture: depth {0} is not 0, 16 or 24", depth)};
  // Only the description is recorded and the object registered here; no pixel storage is allocated
  // in this function.
  auto t = std::unique_ptr<RenderTexture>(new RenderTexture());
  t->width_ = width;
  t->height_ = height;
  t->depth_ = depth;
  return render::Adopt(std::move(t));
}

RenderTexture* RenderTexture::active() { return g_activeTarget.get(); }
void RenderTexture::SetActive(RenderTexture* texture) { g_activeTarget = texture; }

}  // namespace engine
