#pragma once
// The renderer: resources (shaders, materials, meshes, textures), the components that hold what is
// drawn (cameras, mesh filters and renderers, lights), the scene-wide look (RenderSettings), and
// the driver that turns them into frames on one of two backends:
//  - null: draws nothing and records every frame (cameras, draws with material snapshots,
//    instanced batches, lights, fog, sky) for tests to read;
//  - GL: OpenGL 3.3 core in an SDL2 window.
// Components hold all state; a backend only reads it. Both backends see the same batches, report
// shader level 45 with instancing and the buffer-fed instanced draw on (no compute stages), and
// agree on HasProperty/isSupported, because both read the same shader declarations.
//
// Index: [Enums] [Capabilities] [Shaders] [Materials] [Textures] [Meshes] [Buffers] [Components]
//        [Scene look and settings] [Immediate drawing] [Screen] [Post-processing] [Frame record] [Driver]
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/result.h"
#include "engine/math/math.h"
#include "engine/random/random.h"
#include "engine/text/enum.h"

namespace engine {

class Shader;
class Material;
class Texture;
class Texture2D;
class RenderTexture;
class Mesh;
class Camera;
class Light;
class Renderer;
class ParticleSystem;
class GraphicsBuffer;

// ---- [Enums] -------------------------------------------------------------------------------------
#define QR_TEXTURE_FORMAT(X) X(RGB24, 3) X(RGBA32, 4) X(R8, 63)
QR_ENUM(TextureFormat, int32_t, QR_TEXTURE_FORMAT)
#define QR_FILTER_MODE(X) X(Point, 0) X(Bilinear, 1) X(Trilinear, 2)
QR_ENUM(FilterMode, int32_t, QR_FILTER_MODE)
#define QR_WRAP_MODE(X) X(Repeat, 0) X(Clamp, 1)
QR_ENUM(TextureWrapMode, int32_t, QR_WRAP_MODE)
// What the device stores: the pixel layout and whether colour is read as sRGB.
#define QR_GRAPHICS_FORMAT(X) X(None, 0) X(R8_UNorm, 5) X(R8G8B8_SRGB, 21) X(R8G8B8_UNorm, 23) X(R8G8B8A8_SRGB, 4) \
  X(R8G8B8A8_UNorm, 8)
QR_ENUM(GraphicsFormat, int32_t, QR_GRAPHICS_FORMAT)
#define QR_INDEX_FORMAT(X) X(UInt16, 0) X(UInt32, 1)
QR_ENUM(IndexFormat, int32_t, QR_INDEX_FORMAT)
#define QR_PRIMITIVE_TYPE(X) X(Sphere, 0) X(Capsule, 1) X(Cylinder, 2) X(Cube, 3) X(Plane, 4) X(Quad, 5)
QR_ENUM(PrimitiveType, int32_t, QR_PRIMITIVE_TYPE)
#define QR_CLEAR_FLAGS(X) X(Skybox, 1) X(SolidColor, 2) X(Depth, 3) X(Nothing, 4)
QR_ENUM(CameraClearFlags, int32_t, QR_CLEAR_FLAGS)
#define QR_LIGHT_TYPE(X) X(Spot, 0) X(Directional, 1) X(Point, 2)
QR_ENUM(LightType, int32_t, QR_LIGHT_TYPE)
#define QR_FOG_MODE(X) X(Linear, 1) X(Exponential, 2) X(ExponentialSquared, 3)
QR_ENUM(FogMode, int32_t, QR_FOG_MODE)
#define QR_SHADER_PROPERTY_TYPE(X) X(Color, 0) X(Vector, 1) X(Float, 2) X(Texture, 3)
QR_ENUM(ShaderPropertyType, int32_t, QR_SHADER_PROPERTY_TYPE)
#define QR_RENDER_BACKEND(X) X(Null, 0) X(GL, 1)
QR_ENUM(RenderBackend, int32_t, QR_RENDER_BACKEND)
#define QR_GRAPHICS_BUFFER_TARGET(X) X(Structured, 16) X(IndirectArguments, 256)
QR_ENUM(GraphicsBufferTarget, int32_t, QR_GRAPHICS_BUFFER_TARGET)

// ---- [Capabilities] ------------------------------------------------------------------------------
// Process scope: an engine reset puts the switches back to the values written here.
struct SystemSwitches {
  bool computeShaders = true;
};

struct SystemInfo {
  static int graphicsShaderLevel() { return 45; }
  static bool supportsInstancing() { return true; }
  // The buffer-fed path: GraphicsBuffer, buffers bound to materials and DrawMeshInstancedIndirect.
  // On in both backends (there are no compute stages: `@requires compute` stays unsupported).
  static bool supportsComputeShaders() { return switches.computeShaders; }
  // Behaves as a device without that path, until an engine reset (tests of the fallbacks).
  static void SetComputeShadersSupported(bool supported) { switches.computeShaders = supported; }
  static inline SystemSwitches switches;
  static void Reset() { switches = SystemSwitches{}; }
  static const std::string& graphicsDeviceName();  // "Null Device" headless, the GL renderer string
  // The device's memory in MB, as the system reports it (0 or less when it does not know);
  // fails when the system cannot be asked.
  static Result<int> systemMemorySize();
  // The memory the program holds now (its resident pages), in bytes; fails when the system
  // cannot be asked.
  static Result<int64_t> totalReservedMemory();
};

// ---- [Shaders] -----------------------------------------------------------------------------------
// A shader file opens with its declarations, one per line, then the two GLSL stages:
//
//   @shader Quillrun/Standard
//   @property _Color Color 1 1 1 1
//   @property _MainTex Texture white
//   @property _Glossiness Float 0.5
//   @keyword _EMISSION
//   @instanced _Color            per-instance value when drawn instanced
//   @buffer _GrassBuffer         a GraphicsBuffer bound by that name (GLSL: samplerBuffer, one
//                                vec4 per 16 bytes of its elements, read with texelFetch)
//   @requires compute            (unsupported here: neither backend has compute stages)
//   @queue 2000   @blend alpha   @zwrite off   @cull off
//   @ztest lequal                depth compare: never less equal lequal greater notequal gequal
//                                always, or a Float property holding its number (CompareFunction)
//   @stencil 1 always replace    reference 0..255, compare, what a passing pixel does (keep,
//                                replace, zero); without it the stencil is left alone
//   @colormask none              none, rgb or rgba (the default)
//   @vertex
//   ...GLSL...
//   @fragment
//   ...GLSL...
//
// The stages use the names of their properties as they stand (`_Color`, `_MainTex`), the engine's
// built-ins (qr_ViewProj, qr_CameraPos, qr_SunDirection, qr_SunColor, qr_Ambient, QR_MODEL,
// QR_NormalToWorld, QR_ApplyFog, ...) and call QR_SETUP_INSTANCE() first in the vertex stage.
// Depth and stencil compares, numbered as materials store them in a "_ZTest" float.
enum class CompareFunction : int32_t {
  Disabled = 0,
  Never = 1,
  Less = 2,
  Equal = 3,
  LessEqual = 4,
  Greater = 5,
  NotEqual = 6,
  GreaterEqual = 7,
  Always = 8
};
enum class StencilOp : int32_t { Keep = 0, Zero = 1, Replace = 2 };

struct ShaderProperty {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 defaultValue;       // float in x; colours as r g b a
  std::string defaultTexture;  // "white", "black", "grey", "bump" or "" for textures
  bool instanced = false;
};

class Shader final : public Object {
 public:
  // Loads every *.shader file of the folder; a broken file is skipped with its reason logged and
  // named in the returned error, while the rest load.
  static Status LoadDirectory(const std::string& folder);
  // Registers (or replaces) a shader from its source text. `source` names it in errors.
  static Result<Shader*> Compile(std::string_view text, std::string_view source);
  static Shader* Find(std::string_view name);  // nullptr when absent
  static int PropertyToID(std::string_view name);

  const std::string& name() const { return name_; }
  bool isSupported() const { return supported_; }
  int renderQueue() const { return queue_; }
  bool HasProperty(std::string_view propertyName) const { return FindPropertyIndex(propertyName) >= 0; }
  int FindPropertyIndex(std::string_view propertyName) const;
  int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
  const ShaderProperty& GetProperty(int index) const { return properties_[static_cast<std::size_t>(index)]; }
  const std::vector<ShaderProperty>& properties() const { return properties_; }
  const std::vector<std::string>& keywords() const { return keywords_; }
  const std::vector<std::string>& buffers() const { return buffers_; }  // `@buffer` names
  bool instancingSupported() const { return instancing_; }

  // Backend view.
  const std::string& vertexSource() const { return vertex_; }
  const std::string& fragmentSource() const { return fragment_; }
  bool blendAlpha() const { return blend_ == 1; }
  bool blendAdditive() const { return blend_ == 2; }
  bool zwrite() const { return zwrite_; }
  int cull() const { return cull_; }  // 0 back, 1 front, 2 off
  // The depth compare of a draw with material m: the fixed one, or the number m (or the property's
  // default) holds in the property @ztest names; a number outside 1..8 compares Less.
  CompareFunction ZTest(const Material* m) const;
  bool stencil() const { return stencil_; }
  int stencilRef() const { return stencilRef_; }
  CompareFunction stencilComp() const { return stencilComp_; }
  StencilOp stencilPass() const { return stencilPass_; }
  bool colorWrite() const { return colorMask_ != 0; }
  bool alphaWrite() const { return colorMask_ == 2; }
  uint64_t revision() const { return revision_; }

 private:
  friend struct ShaderParser;
  Shader() = default;
  std::string name_;
  std::vector<ShaderProperty> properties_;
  std::vector<std::string> keywords_;
  std::vector<std::string> buffers_;
  std::string vertex_, fragment_;
  bool supported_ = true;
  bool instancing_ = true;
  int queue_ = 2000;
  int blend_ = 0;
  bool zwrite_ = true;
  int cull_ = 0;
  CompareFunction zTest_ = CompareFunction::Less;
  int zTestProperty_ = -1;  // the Float property holding the compare, or -1 for zTest_
  bool stencil_ = false;
  int stencilRef_ = 0;
  CompareFunction stencilComp_ = CompareFunction::Always;
  StencilOp stencilPass_ = StencilOp::Keep;
  int colorMask_ = 2;  // 0 none, 1 rgb, 2 rgba
  uint64_t revision_ = 0;
};

// ---- [Materials] ---------------------------------------------------------------------------------
// One named value: a float, a vector/colour or a texture.
struct MaterialValue {
  ShaderPropertyType type = ShaderPropertyType::Float;
  Vector4 vector;
  Handle<Texture> texture;
  Vector4 scaleOffset{1, 1, 0, 0};  // textures: tiling xy, offset zw
};

// Per-renderer overrides of material values (MaterialPropertyBlock). Values set here win over the
// material's for that renderer only, so pooled objects sharing one material can differ.
class MaterialPropertyBlock {
 public:
  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  void SetColor(std::string_view name, Color value);
  void SetVector(std::string_view name, Vector4 value);
  void SetTexture(std::string_view name, Texture* value);
  // A buffer for the shader's `@buffer` of that name; null unbinds it.
  void SetBuffer(std::string_view name, GraphicsBuffer* value);
  float GetFloat(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
  GraphicsBuffer* GetBuffer(std::string_view name) const;
  bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
  bool isEmpty() const { return values_.empty() && buffers_.empty(); }
  void Clear() {
    values_.clear();
    buffers_.clear();
  }

  const std::vector<std::pair<std::string, MaterialValue>>& values() const { return values_; }
  const MaterialValue* Find(std::string_view name) const;

 private:
  MaterialValue& Slot(std::string_view name, ShaderPropertyType type);
  std::vector<std::pair<std::string, MaterialValue>> values_;
  std::vector<std::pair<std::string, Handle<GraphicsBuffer>>> buffers_;
};

class Material final : public Object {
 public:
  // Materials live until DestroyAsset. A null or unsupported shader draws with the error shader.
  static Material* Create(Shader* shader);
  static Material* Create(std::string_view shaderName);  // the error shader when not found (logged)
  // A copy: shader, values, keywords, instancing, queue; the name gains nothing.
  static Material* Clone(const Material& source);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  Shader* shader() const { return shader_.get(); }
  // Keeps the values whose names the new shader also declares.
  void SetShader(Shader* shader);

  // Unset values read as the shader's default; a name the shader does not declare can still be set
  // and read back, but HasProperty stays false for it.
  bool HasProperty(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
  void SetColor(std::string_view name, Color value);
  void SetVector(std::string_view name, Vector4 value);
  void SetTexture(std::string_view name, Texture* value);
  void SetTextureScale(std::string_view name, Vector2 scale);
  void SetTextureOffset(std::string_view name, Vector2 offset);
  float GetFloat(std::string_view name) const;
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
  Vector2 GetTextureScale(std::string_view name) const;
  Vector2 GetTextureOffset(std::string_view name) const;
  // A buffer for the shader's `@buffer` of that name (a property block's wins); null unbinds it.
  void SetBuffer(std::string_view name, GraphicsBuffer* value);
  GraphicsBuffer* GetBuffer(std::string_view name) const;

  // "_Color" and "_MainTex".
  Color color() const { return GetColor("_Color"); }
  void SetColor(Color value) { SetColor("_Color", value); }
  Texture* mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(Texture* value) { SetTexture("_MainTex", value); }
  // The shader's texture properties in declaration order, then textures set under other names.
  std::vector<std::string> GetTexturePropertyNames() const;
  // Every material alive (made, cloned or copied for a renderer), in creation-slot order.
  static std::vector<Material*> GetAllLoaded();

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }

  bool enableInstancing() const { return instancing_; }
  void SetEnableInstancing(bool value) { instancing_ = value; Touch(); }
  int renderQueue() const;  // the shader's queue unless set
  void SetRenderQueue(int queue) { queue_ = queue; Touch(); }

  void CopyPropertiesFromMaterial(const Material& other);

  // The effective value of declared property i: set value or shader default.
  MaterialValue ValueAt(int propertyIndex) const;
  const std::vector<std::pair<std::string, MaterialValue>>& setValues() const { return values_; }
  uint64_t revision() const { return revision_; }

 private:
  Material() = default;
  const MaterialValue* FindSet(std::string_view name) const;
  MaterialValue& Slot(std::string_view name, ShaderPropertyType type);
  void Touch() { ++revision_; }

  std::string name_;
  Handle<Shader> shader_;
  std::vector<std::pair<std::string, MaterialValue>> values_;
  std::vector<std::string> keywords_;
  std::vector<std::pair<std::string, Handle<GraphicsBuffer>>> buffers_;
  bool instancing_ = false;
  int queue_ = -1;
  uint64_t revision_ = 1;
};

// ---- [Textures] ----------------------------------------------------------------------------------
class Texture : public Object {
 public:
  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int width() const { return width_; }
  int height() const { return height_; }
  FilterMode filterMode() const { return filter_; }
  void SetFilterMode(FilterMode mode) { filter_ = mode; ++revision_; }
  // The U mode; SetWrapMode sets all three.
  TextureWrapMode wrapMode() const { return wrap_; }
  void SetWrapMode(TextureWrapMode mode) {
    wrap_ = wrapV_ = wrapW_ = mode;
    ++revision_;
  }
  TextureWrapMode wrapModeU() const { return wrap_; }
  TextureWrapMode wrapModeV() const { return wrapV_; }
  TextureWrapMode wrapModeW() const { return wrapW_; }
  void SetWrapModeU(TextureWrapMode mode) { wrap_ = mode; ++revision_; }
  void SetWrapModeV(TextureWrapMode mode) { wrapV_ = mode; ++revision_; }
  void SetWrapModeW(TextureWrapMode mode) { wrapW_ = mode; ++revision_; }
  int anisoLevel() const { return aniso_; }  // 0 or 1: off
  void SetAnisoLevel(int level) { aniso_ = level; ++revision_; }
  float mipMapBias() const { return mipBias_; }
  void SetMipMapBias(float bias) { mipBias_ = bias; ++revision_; }
  uint64_t revision() const { return revision_; }

 protected:
  Texture() = default;
  std::string name_;
  int width_ = 0, height_ = 0;
  FilterMode filter_ = FilterMode::Bilinear;
  TextureWrapMode wrap_ = TextureWrapMode::Repeat;  // U
  TextureWrapMode wrapV_ = TextureWrapMode::Repeat, wrapW_ = TextureWrapMode::Repeat;
  int aniso_ = 1;
  float mipBias_ = 0;
  uint64_t revision_ = 1;
};

class Texture2D final : public Texture {
 public:
  // Sizes from 1 to 8192 per side.
  // `linear`: colour is stored as is rather than read as sRGB (graphicsFormat tells them apart).
  static Result<Texture2D*> Create(int width, int height, TextureFormat format = TextureFormat::RGBA32,
                                   bool mipChain = false, bool linear = false);
  static Texture2D* whiteTexture();
  static Texture2D* blackTexture();
  static Texture2D* grayTexture();

  TextureFormat format() const { return format_; }
  bool mipChain() const { return mips_; }
  // Levels down to 1 x 1 with a chain, else 1.
  int mipmapCount() const;
  GraphicsFormat graphicsFormat() const;
  bool isLinear() const { return linear_; }
  bool isReadable() const { return readable_; }
  // The CPU copy holds every level (LoadRawTextureData of a whole chain): the upload sends them
  // as they are instead of computing the levels below the first.
  bool holdsMipChain() const { return chainData_; }

  // Pixel (0, 0) is the bottom-left. Out-of-range writes are ignored and reads give clear black.
  void SetPixel(int x, int y, Color color);
  Color GetPixel(int x, int y) const;
  Color32 GetPixel32(int x, int y) const;
  Status SetPixels32(std::span<const Color32> pixels);  // width * height, rows from the bottom
  std::vector<Color32> GetPixels32() const;
  // Exactly the top level (width * height * bytes per pixel) or, for a texture with a chain, every
  // level top first, each half the one above (at least one pixel).
  Status LoadRawTextureData(std::span<const uint8_t> bytes);
  std::span<const uint8_t> GetRawTextureData() const { return data_; }
  Status Reinitialize(int width, int height);
  // Marks the pixels for upload; making it non-readable drops the CPU copy after the upload.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

  // Copies pixels from the active render target (a RenderTexture made active, else the frame just
  // drawn). The null backend has no pixels: the result says "unavailable".
  Status ReadPixels(Rect source, int destX, int destY);
  // PNG bytes of the texture (rows written top first).
  Result<std::vector<uint8_t>> EncodeToPNG() const;

  int bytesPerPixel() const { return format_ == TextureFormat::RGBA32 ? 4 : format_ == TextureFormat::RGB24 ? 3 : 1; }
  uint64_t uploadRevision() const { return uploadRevision_; }
  bool dropCpuCopyPending() const { return dropAfterUpload_; }
  void DropCpuCopy();

 private:
  Texture2D() = default;
  TextureFormat format_ = TextureFormat::RGBA32;
  bool mips_ = false;
  bool linear_ = false;
  bool chainData_ = false;
  bool readable_ = true;
  bool dropAfterUpload_ = false;
  std::vector<uint8_t> data_;
  uint64_t uploadRevision_ = 1;
};

class RenderTexture final : public Texture {
 public:
  // ARGB32 colour with a 24-bit depth buffer (depth 0 leaves it out).
  static Result<RenderTexture*> Create(int width, int height, int depth = 24);
  int depth() const { return depth_; }
  bool IsCreated() const { return created_; }
  bool Create() { created_ = true; ++revision_; return true; }
  void Release() { created_ = false; ++revision_; }

  // Where ReadPixels reads from; null is the screen.
  static RenderTexture* active();
  static void SetActive(RenderTexture* texture);

 private:
  RenderTexture() = default;
  int depth_ = 24;
  bool created_ = true;
};

// ---- [Meshes] ------------------------------------------------------------------------------------
struct SubMeshDescriptor {
  int indexStart = 0;
  int indexCount = 0;
  int baseVertex = 0;
};

struct CombineInstance {
  Mesh* mesh = nullptr;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity;
};

class Mesh final : public Object {
 public:
  static Mesh* Create(std::string name = "");
  static Mesh* Clone(const Mesh& source);
  // Unit-sized primitives centred on the origin: cube 1x1x1, sphere diameter 1, capsule height 2
  // and diameter 1, cylinder height 2 and diameter 1, plane 10x10 facing +Y, quad 1x1 facing -Z.
  // Each call returns the one shared mesh of that kind.
  static Mesh* GetPrimitive(PrimitiveType type);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv(int channel = 0) const { return uv_[static_cast<std::size_t>(channel & 3)]; }
  const std::vector<Color>& colors() const { return colors_; }
  void SetVertices(std::span<const Vector3> v);
  void SetNormals(std::span<const Vector3> n);
  void SetUVs(int channel, std::span<const Vector2> uv);  // channels 0..3 (uv to uv4)
  // Three values a vertex (smooth normals, say); uv(channel) then reads their x and y. Shaders
  // read channel 3 whole as qr_UV3 (zeros where the mesh has none).
  void SetUVs(int channel, std::span<const Vector3> uv);
  void GetUVs(int channel, std::vector<Vector3>& out) const;  // z 0 for a channel set as Vector2
  void SetColors(std::span<const Color> c);
  // Skinning: the one bone that moves each vertex (an index into a skinned renderer's bones).
  // Empty for meshes that are not skinned.
  const std::vector<uint16_t>& boneIndices() const { return boneIndices_; }
  void SetBoneIndices(std::span<const uint16_t> bones);

  IndexFormat indexFormat() const { return indexFormat_; }
  // 16-bit meshes hold at most 65535 vertices.
  void SetIndexFormat(IndexFormat format);
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  void SetSubMeshCount(int count);
  // Indices relative to baseVertex. Fails (logged) for an index past the vertices or, with 16-bit
  // indices, above 65535.
  bool SetTriangles(std::span<const int> triangles, int submesh = 0, bool calculateBounds = true, int baseVertex = 0);
  std::vector<int> GetTriangles(int submesh = 0) const;
  std::vector<int> triangles() const;  // every submesh, with base vertices applied
  SubMeshDescriptor GetSubMesh(int index) const;
  const std::vector<uint32_t>& indexBuffer() const { return indices_; }

  void RecalculateNormals();  // area-weighted smooth normals over each vertex's triangles
  void RecalculateBounds();
  Bounds bounds() const { return bounds_; }
  void SetBounds(Bounds b) { bounds_ = b; }
  void Clear();
  // Merges the meshes (into one submesh, or one per instance) with their transforms.
  void CombineMeshes(std::span<const CombineInstance> parts, bool mergeSubMeshes = true, bool useMatrices = true);

  uint64_t revision() const { return revision_; }

  // A mesh of a content package's model is not readable: the game must not read or change its
  // data (its own copy stays for skinning and drawing). Made so once, never back.
  bool isReadable() const { return readable_; }
  void UploadMeshData(bool markNoLongerReadable) {
    if (markNoLongerReadable) readable_ = false;
  }

 private:
  Mesh() = default;
  void Touch() { ++revision_; }
  std::string name_;
  std::vector<Vector3> vertices_, normals_;
  std::array<std::vector<Vector2>, 4> uv_;
  std::array<std::vector<float>, 4> uvZ_;  // the third value of a channel set as Vector3; else empty
  bool readable_ = true;
  std::vector<Color> colors_;
  std::vector<uint16_t> boneIndices_;
  std::vector<uint32_t> indices_;
  std::vector<SubMeshDescriptor> subMeshes_;
  IndexFormat indexFormat_ = IndexFormat::UInt16;
  Bounds bounds_;
  uint64_t revision_ = 1;
};

// ---- [Buffers] -----------------------------------------------------------------------------------
// Elements of a fixed size that shaders read: a Structured buffer bound to a material or property
// block under a name its shader declares (`@buffer`), or the five 32-bit IndirectArguments of
// DrawMeshInstancedIndirect. Needs SystemInfo::supportsComputeShaders; lives until Release.
//
//   auto made = GraphicsBuffer::Create(GraphicsBufferTarget::Structured, n, 64);
//   (*made)->SetData(std::span<const Matrix4x4>(matrices));
//   material->SetBuffer("_GrassBuffer", *made);
class GraphicsBuffer final : public Object {
 public:
  // `count` elements (1 to 2^24) of `stride` bytes (a multiple of 4, at most 2048); fails without
  // the buffer-fed path.
  static Result<GraphicsBuffer*> Create(GraphicsBufferTarget target, int count, int stride);

  GraphicsBufferTarget target() const { return target_; }
  int count() const { return count_; }
  int stride() const { return stride_; }
  // Copies `data` in from element `startElement`; fails (nothing copied) when it does not fit or is
  // not whole elements.
  template <class T>
  Status SetData(std::span<const T> data, int startElement = 0) {
    return SetBytes(std::as_bytes(data), startElement);
  }
  Status SetBytes(std::span<const std::byte> bytes, int startElement = 0);
  std::span<const uint8_t> data() const { return data_; }
  // The 32-bit word at byte `offset` (an indirect argument); 0 outside the buffer.
  uint32_t ReadUInt(int offset) const;
  // Frees the buffer (DestroyAsset): Handles to it read absent, draws reading it draw nothing.
  void Release();
  uint64_t revision() const { return revision_; }

 private:
  GraphicsBuffer() = default;
  GraphicsBufferTarget target_ = GraphicsBufferTarget::Structured;
  int count_ = 0, stride_ = 0;
  std::vector<uint8_t> data_;
  uint64_t revision_ = 1;
};

// Destroys a material, mesh, texture or shader made through the calls above. Handles to it then
// read absent; drawing skips renderers whose mesh or material is gone.
void DestroyAsset(Object* asset);

// ---- [Components] --------------------------------------------------------------------------------
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;         // lower draws first
  int cullingMask = -1;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  Handle<RenderTexture> targetTexture;
  bool orthographic = false;
  float orthographicSize = 5.0f;
  Rect rect{0, 0, 1, 1};      // normalised viewport

  // Raised for each enabled camera as the frame takes what it draws: before, so the scene's look
  // (fog) can change for this camera alone, and after, to put it back.
  static inline Event<Camera&> A_PreRender;
  static inline Event<Camera&> A_PostRender;

  // The enabled camera tagged "MainCamera" with the lowest creation id, or nullptr.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  Matrix4x4 worldToCameraMatrix() const;  // view space looks down -Z
  Matrix4x4 projectionMatrix() const;
  // Screen points are pixels from the bottom-left; z is the distance from the camera.
  Ray ScreenPointToRay(Vector3 screenPoint) const;
  Ray ViewportPointToRay(Vector3 viewportPoint) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
  Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  uint64_t creationOrder() const { return creation_; }

 private:
  uint64_t creation_ = 0;
};

class MeshFilter final : public Component {
 public:
  Handle<Mesh> sharedMesh;
  // The filter's own copy, made from the shared mesh on first access.
  Mesh* mesh();
  void SetMesh(Mesh* m) { sharedMesh = m; ownMesh_ = m; }

 private:
  Handle<Mesh> ownMesh_;
};

class Renderer : public Component {
 public:
  bool forceRenderingOff = false;
  bool receiveShadows = true;
  bool castShadows = true;

  // The first shared material, or nullptr.
  Material* sharedMaterial() const;
  void SetSharedMaterial(Material* m);
  std::vector<Material*> sharedMaterials() const;
  int materialCount() const { return static_cast<int>(materials_.size()); }
  Material* sharedMaterialAt(int i) const { return materials_[static_cast<std::size_t>(i)].get(); }
  // A slot that holds the renderer's own copy (material()) and is given the same copy stays its own.
  void SetSharedMaterials(std::span<Material* const> materials);
  // The renderer's own copy of its first material, made once on first access and used for drawing
  // from then on; later accesses return the same copy. Never called, nothing is copied.
  Material* material();
  std::vector<Material*> materials();
  void SetMaterial(Material* m);  // assigns and takes it as the renderer's own

  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  // World bounds of what is drawn; empty (zero size at the position) without a mesh.
  Bounds bounds() const;
  // Drawn by some camera in the last rendered frame.
  bool isVisible() const { return visibleFrame_ != 0 && visibleFrame_ == lastRenderedFrame(); }

  virtual Mesh* drawnMesh() const;
  // What a renderer without a material draws with (none: the error shader).
  virtual const Material* fallbackMaterial() const { return nullptr; }
  void MarkVisible(uint64_t frame) const { visibleFrame_ = frame; }
  static uint64_t lastRenderedFrame();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Renderer() = default;

 private:
  std::vector<Handle<Material>> materials_;
  std::vector<bool> owned_;
  MaterialPropertyBlock block_;
  mutable uint64_t visibleFrame_ = 0;
};

class MeshRenderer final : public Renderer {};

// A renderer whose mesh follows a tree of bones: each vertex moves rigidly with the bone its mesh
// names for it (Mesh::boneIndices), from the bind pose (bindposes[b] takes the mesh's space to bone
// b's space at bind time). The posed copy is made on the CPU, in this renderer's space, once per
// frame and again at drawing, so `bounds` is the posed model's world box and both backends draw
// (and the null backend records) the posed mesh under the shared mesh's name. Swapping
// `sharedMesh` swaps the body at once; a bone index past `bones`, or a bone that is gone, leaves
// its vertices in the bind pose.
class SkinnedMeshRenderer final : public Renderer {
 public:
  Handle<Mesh> sharedMesh;
  std::vector<Handle<Transform>> bones;
  std::vector<Matrix4x4> bindposes;
  Handle<Transform> rootBone;  // informative: the top of the bone tree

  Mesh* drawnMesh() const override;
  // Bind poses from the bones as they stand now, relative to this renderer.
  void RecalculateBindposes();

  SkinnedMeshRenderer() = default;
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other);
  void OnDestroy() override;

 private:
  mutable Handle<Mesh> posed_;
  mutable uint64_t posedKey_ = 0;
  mutable uint64_t posedSource_ = 0;  // the shared mesh's slot and revision it was made from
  mutable std::vector<Vector3> vertices_, normals_;
  mutable std::vector<Matrix4x4> skin_;
};

// Strips that face the main camera (with none, they lie flat): a line through its points, a trail
// behind its moving object. Colour and width run from the start to the end (a trail starts at its
// newest point); the strip's vertex colours carry the colour, times the material's "_Color". With
// no material they draw with the engine's line material (unlit, alpha-blended, "Quillrun/Line").
// Built once per frame (and again at drawing) in the renderer's space, so `bounds` holds them.
class LineRenderer final : public Renderer {
 public:
  Color startColor = Color::white, endColor = Color::white;
  float startWidth = 0.1f, endWidth = 0.1f;
  bool useWorldSpace = true;  // points in world space, else in this object's space

  int positionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int count);
  void SetPositions(std::span<const Vector3> positions);
  void SetPosition(int index, Vector3 position);  // out of range: ignored
  Vector3 GetPosition(int index) const;           // out of range: zero

  Mesh* drawnMesh() const override;
  const Material* fallbackMaterial() const override;
  LineRenderer() = default;
  LineRenderer(const LineRenderer& other);
  void OnDestroy() override;

 private:
  std::vector<Vector3> positions_;
  mutable Handle<Mesh> mesh_;
  mutable uint64_t meshKey_ = 0;
  mutable std::vector<Vector3> scratch_;
};

// Leaves a point where its object is whenever it has moved `minVertexDistance` (in LateUpdate);
// each point lives `time` seconds of the engine clock. Not emitting, it adds none and lets the
// rest fade out.
class TrailRenderer final : public Renderer {
 public:
  float time = 0.5f;
  float minVertexDistance = 0.1f;
  bool emitting = true;
  Color startColor = Color::white, endColor = Color(1, 1, 1, 0);
  float startWidth = 0.1f, endWidth = 0.0f;

  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;  // 0 is the oldest; out of range: zero
  void Clear() { points_.clear(); }

  void OnEnable() override;
  void LateUpdate() override;
  Mesh* drawnMesh() const override;
  const Material* fallbackMaterial() const override;
  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer& other);
  void OnDestroy() override;

 private:
  struct Point {
    Vector3 position;  // world
    float born = 0;    // engine time
  };
  std::vector<Point> points_;
  mutable Handle<Mesh> mesh_;
  mutable uint64_t meshKey_ = 0;
  mutable std::vector<Vector3> scratch_;
};

class Light final : public Component {
 public:
  LightType type = LightType::Directional;
  Color color = Color::white;
  float intensity = 1.0f;
  float range = 10.0f;       // point and spot
  float spotAngle = 30.0f;
  bool shadows = false;

  void OnEnable() override;
  void OnDisable() override;
};

// ---- [Effects] -----------------------------------------------------------------------------------
// CPU particle systems. Each system simulates on the engine clock in Update (scaled, or unscaled
// when asked), draws from its own generator (never the global Random, so effects cannot move a
// seeded run), and is drawn as camera-facing quads: one instanced call per system and camera, with
// the particles' colours as the instanced "_Color". The frame record lists every drawn system.
//
//   auto* ps = go->AddComponent<ParticleSystem>();      // starts at its first update (playOnAwake)
//   ps->main.loop = false;
//   ps->emission.rateOverTime = 0;
//   ps->emission.SetBursts({{0.0f, 12}});                // 12 particles at once, every play
//   ps->main.startColor = Color::red;
//   ps->Play();                                           // with the systems below it
//
// Child systems (systems on objects below this one) follow Play, Stop, Pause, Clear and Simulate
// when `withChildren` is set. Enabling an object (again) restarts its systems that play on awake,
// from time 0 at their first update; Play starts at once.

// A value drawn between two constants (both the same: a constant).
struct ParticleRange {
  float min = 0, max = 0;
  ParticleRange() = default;
  ParticleRange(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads as one
  ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  float constant() const { return max; }
  bool operator==(const ParticleRange&) const = default;
};

struct ParticleBurst {
  float time = 0;            // seconds into the system's cycle
  int count = 1;             // particles per cycle
  int cycles = 1;            // 0: every repeatInterval for as long as the system emits
  float repeatInterval = 0.01f;
  float probability = 1;     // chance each cycle fires, drawn from the system's generator
};

#define QR_PARTICLE_SPACE(X) X(Local, 0) X(World, 1)
QR_ENUM(ParticleSystemSimulationSpace, int32_t, QR_PARTICLE_SPACE)
// Hierarchy: the transform's world scale scales positions, shape and size; Local: only its own
// local scale; Shape: only the emitter's shape.
#define QR_PARTICLE_SCALING(X) X(Hierarchy, 0) X(Local, 1) X(Shape, 2)
QR_ENUM(ParticleSystemScalingMode, int32_t, QR_PARTICLE_SCALING)
#define QR_PARTICLE_SHAPE(X) X(Sphere, 0) X(Hemisphere, 1) X(Cone, 4) X(Box, 5) X(Circle, 10) X(Point, 99)
QR_ENUM(ParticleSystemShapeType, int32_t, QR_PARTICLE_SHAPE)
#define QR_PARTICLE_STOP(X) X(StopEmittingAndClear, 0) X(StopEmitting, 1)
QR_ENUM(ParticleSystemStopBehavior, int32_t, QR_PARTICLE_STOP)

struct Particle {
  Vector3 position;   // in the system's simulation space
  Vector3 velocity;   // per second, same space
  Color startColor;
  Color color;        // the colour drawn now (start colour through the colour-over-lifetime fade)
  float startSize = 1;
  float size = 1;     // drawn size now
  float startLifetime = 1;
  float remainingLifetime = 1;
  float rotation = 0;  // degrees about the view axis
  uint32_t randomSeed = 0;
  float age() const { return startLifetime - remainingLifetime; }
};

class ParticleSystem final : public Component {
 public:
  struct MainModule {
    float duration = 5;         // seconds in one cycle
    bool loop = true;
    bool playOnAwake = true;    // also: plays again every time the object is enabled
    ParticleRange startDelay{0};
    ParticleRange startLifetime{5};
    ParticleRange startSpeed{5};
    ParticleRange startSize{1};
    ParticleRange startRotation{0};  // degrees
    Color startColor = Color::white;
    bool randomBetweenColors = false;  // draw each colour between startColor and startColor2
    Color startColor2 = Color::white;
    float gravityModifier = 0;  // times Physics' (0, -9.81, 0)
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    ParticleSystemScalingMode scalingMode = ParticleSystemScalingMode::Local;
    int maxParticles = 1000;
  };
  struct EmissionModule {
    bool enabled = true;
    ParticleRange rateOverTime{10};  // particles per second
    std::vector<ParticleBurst> bursts;
    int burstCount() const { return static_cast<int>(bursts.size()); }
    ParticleBurst GetBurst(int index) const;  // a default burst out of range
    void SetBurst(int index, const ParticleBurst& burst);  // out of range: ignored
    void SetBursts(std::vector<ParticleBurst> value) { bursts = std::move(value); }
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float radius = 1;
    float angle = 25;            // cone, degrees
    Vector3 scale = Vector3::one;  // box size, or the stretch of the other shapes
    float randomDirectionAmount = 0;
    // Sphere and circle: the outer share of the radius particles start in (1: the whole shape,
    // 0: on its edge only, a ring for the circle).
    float radiusThickness = 1;
  };
  struct VelocityOverLifetimeModule {
    bool enabled = false;
    Vector3 velocity;  // added every step, per second
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
  };
  struct ColorOverLifetimeModule {
    bool enabled = false;
    Color from = Color::white;  // multiplies the start colour at birth...
    Color to = Color::white;    // ...and at death, linearly between
  };
  struct SizeOverLifetimeModule {
    bool enabled = false;
    float from = 1, to = 1;  // multipliers of the start size at birth and at death
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  VelocityOverLifetimeModule velocityOverLifetime;
  ColorOverLifetimeModule colorOverLifetime;
  SizeOverLifetimeModule sizeOverLifetime;
  // What the quads are drawn with; none: the engine's particle material (unlit, alpha-blended).
  Handle<Material> material;
  bool renderingEnabled = true;

  // Seeds the generator on every restart from time 0; with useAutoRandomSeed each system takes a
  // fresh seed of its own when it is created (the sequence restarts with the engine).
  bool useAutoRandomSeed = true;
  uint32_t randomSeed = 0;

  ParticleSystem();
  ParticleSystem(const ParticleSystem& other);

  // Starts (or resumes) playing; a stopped system starts a new cycle from time 0.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Advances by `t` seconds at once (in steps of at most 1/30 s) and leaves the system paused;
  // `restart` first puts it back to time 0 with no particles.
  void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
  // Emits `count` particles now, whatever the emission settings.
  void Emit(int count);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  // Still playing or with live particles; withChildren also counts the systems below.
  bool IsAlive(bool withChildren = true) const;
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }  // seconds into the current cycle
  std::span<const Particle> particles() const { return particles_; }
  // The live particles for an effect that steers them (a UI attractor); their count stays.
  std::span<Particle> MutableParticles() { return particles_; }
  // World position of a particle (the simulation space and scaling applied).
  Vector3 WorldPosition(const Particle& p) const;
  // The drawn size in world units of a particle.
  float WorldSize(const Particle& p) const;
  // World bounds of the live particles (zero size at the object without any).
  Bounds bounds() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class State : uint8_t { Stopped, Playing, Paused };
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);
  void Restart();
  void Step(float dt);
  void EmitOne();
  Vector3 Scale() const;
  Matrix4x4 SimulationToWorld() const;

  std::vector<Particle> particles_;
  RandomStream rng_;
  State state_ = State::Stopped;
  bool emitting_ = false;
  float time_ = 0;           // in the cycle
  float delay_ = 0;          // left before the first cycle starts
  float emitAccumulator_ = 0;
  std::vector<int> burstCyclesDone_;
  std::vector<float> burstNext_;
  bool restartPending_ = false;  // enabled with playOnAwake: restarts at its next step
};

// ---- [Scene look and settings] -------------------------------------------------------------------
struct RenderSettings {
  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;
  static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
  // The sky drawn by cameras that clear to Skybox: this material when set (its shader sees the
  // view ray), else a gradient from skyHorizonColor up to skyTopColor and down to skyGroundColor.
  static inline Handle<Material> skybox;
  static inline Color skyTopColor{0.25f, 0.45f, 0.8f, 1.0f};
  static inline Color skyHorizonColor{0.7f, 0.8f, 0.9f, 1.0f};
  static inline Color skyGroundColor{0.35f, 0.33f, 0.3f, 1.0f};
  // The directional light that lights the scene; the brightest enabled directional light if unset.
  static inline Handle<Light> sun;

  static void Reset();
};

enum class ShadowQuality : int32_t { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution : int32_t { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };

// Process scope: an engine reset puts every field of QualitySettings back to the default written here.
struct QualityValues {
  int vSyncCount = 1;       // 0 off, 1 every refresh, 2 every second refresh
  int antiAliasing = 0;     // MSAA samples: 0, 2, 4, 8
  bool shadows = true;
  int targetFrameRate = -1;  // frames per second; 0 or less is uncapped
  int maxQueuedFrames = 2;   // frames the GPU may run behind the CPU; 0 waits for each frame
  ShadowQuality shadowMode = ShadowQuality::HardOnly;
  int shadowCascades = 2;
  ShadowResolution shadowResolution = ShadowResolution::Low;
  float shadowDistance = 0;  // metres
  bool softParticles = true;
};

struct QualitySettings {
  static inline QualityValues values;
  // Shadows and soft particles are recorded only: the renderer draws no shadow pass and no
  // depth-faded particles.
  static inline int& vSyncCount = values.vSyncCount;
  static inline int& antiAliasing = values.antiAliasing;
  static inline bool& shadows = values.shadows;
  static inline int& targetFrameRate = values.targetFrameRate;
  static inline int& maxQueuedFrames = values.maxQueuedFrames;
  static inline ShadowQuality& shadowMode = values.shadowMode;
  static inline int& shadowCascades = values.shadowCascades;
  static inline ShadowResolution& shadowResolution = values.shadowResolution;
  static inline float& shadowDistance = values.shadowDistance;
  static inline bool& softParticles = values.softParticles;

  static void Reset() { values = QualityValues{}; }
};

// ---- [Immediate drawing] -------------------------------------------------------------------------
// Draws queued for the next rendered frame only.
class Graphics {
 public:
  static void DrawMesh(Mesh* mesh, const Matrix4x4& matrix, Material* material, int layer = 0,
                       Camera* camera = nullptr, int submesh = 0, const MaterialPropertyBlock* properties = nullptr);
  // One draw call for every matrix, whatever their number.
  static void DrawMeshInstanced(Mesh* mesh, int submesh, Material* material, std::span<const Matrix4x4> matrices,
                                const MaterialPropertyBlock* properties = nullptr, int layer = 0);
  // One instanced draw of `submesh` whose arguments the next frame reads from `bufferWithArgs`
  // (five uints from byte `argsOffset`: index count, instance count, index start, base vertex, start
  // instance): args[1] instances, each finding its own data in the material's buffers by
  // gl_InstanceID. Culled by `bounds` (world). Refused without the buffer-fed path, a mesh, a
  // material or an IndirectArguments buffer holding the five. Shadows are recorded only.
  static Status DrawMeshInstancedIndirect(Mesh* mesh, int submesh, Material* material, Bounds bounds,
                                          GraphicsBuffer* bufferWithArgs, int argsOffset = 0,
                                          const MaterialPropertyBlock* properties = nullptr,
                                          bool castShadows = true, bool receiveShadows = true, int layer = 0);
};

// ---- [Screen] ------------------------------------------------------------------------------------
// One display mode the screen offers.
struct Resolution {
  int width = 0, height = 0;
  int refreshRate = 0;  // Hz; 0 when unknown
};

enum class FullScreenMode : int32_t {
  ExclusiveFullScreen = 0,
  FullScreenWindow = 1,
  MaximizedWindow = 2,
  Windowed = 3,
};

class Screen {
 public:
  // The display modes of the screen, as the display reports them (the null renderer reports none).
  static std::vector<Resolution> resolutions();
  // Replaces what the display reports (tests; a device's own list); nullopt goes back to it.
  static void SetResolutionsOverride(std::optional<std::vector<Resolution>> modes);
  static int width();
  static int height();
  static bool fullScreen();  // any mode but Windowed
  static FullScreenMode fullScreenMode();
  static void SetFullScreenMode(FullScreenMode mode);
  // The window follows at once; headless it only records.
  static void SetResolution(int width, int height, bool fullScreen);
  static void SetResolution(int width, int height, FullScreenMode mode);
  // The full screen unless overridden (--safe-area).
  static Rect safeArea();
  static void SetSafeAreaOverride(std::optional<Rect> area);
  static float dpi() { return 96.0f; }
};

// ---- [Post-processing] ---------------------------------------------------------------------------
// A volume's profile holds the effects it changes; an effect it lacks leaves the picture alone.
// Effects draw while both their own switch (`active`) and their `enabled` parameter are on.
struct ColorGrading {
  bool active = true;
  bool enabled = false;
  float postExposure = 0;  // stops: the colour is multiplied by 2^postExposure
  float contrast = 0;      // -100..100
  float saturation = 0;    // -100 (grey) .. 100
  Color colorFilter = Color::white;  // multiplies the picture
};

struct Vignette {
  bool active = true;
  bool enabled = false;
  float intensity = 0;     // 0..1: how dark the corners get
  float smoothness = 0.2f; // 0..1: how soft the edge is
};

// Bright parts bleed light around them: what exceeds `threshold` (in linear brightness) is blurred
// and added back, times `intensity`. Fast mode blurs a smaller copy in fewer taps.
struct Bloom {
  bool active = true;
  bool enabled = false;
  float intensity = 1;
  float threshold = 0.8f;
  bool fastMode = false;
};

// Smears the picture along the camera's motion: GL blends each frame with the ones before it, by
// `shutterAngle` (0..360: 0 none, 360 the longest trail).
struct MotionBlur {
  bool active = true;
  bool enabled = false;
  float shutterAngle = 270;
};

// Darkens creases and contact shadows. Recorded; GL does not draw it (the picture is unchanged).
struct AmbientOcclusion {
  bool active = true;
  bool enabled = false;
  float intensity = 0.5f;
  float radius = 0.25f;
};

// Bends the picture like a lens: positive `intensity` (up to 100) bulges the centre out (barrel),
// negative pinches it in; `scale` zooms the result to hide or show the edges.
struct LensDistortion {
  bool active = true;
  bool enabled = false;
  float intensity = 0;  // -100..100
  float scale = 1;
};

class PostProcessProfile {
 public:
  std::optional<ColorGrading> colorGrading;
  std::optional<Vignette> vignette;
  std::optional<Bloom> bloom;
  std::optional<MotionBlur> motionBlur;
  std::optional<AmbientOcclusion> ambientOcclusion;
  std::optional<LensDistortion> lensDistortion;
  ColorGrading* TryGetColorGrading() { return colorGrading ? &*colorGrading : nullptr; }
  Vignette* TryGetVignette() { return vignette ? &*vignette : nullptr; }
  Bloom* TryGetBloom() { return bloom ? &*bloom : nullptr; }
  MotionBlur* TryGetMotionBlur() { return motionBlur ? &*motionBlur : nullptr; }
  AmbientOcclusion* TryGetAmbientOcclusion() { return ambientOcclusion ? &*ambientOcclusion : nullptr; }
  LensDistortion* TryGetLensDistortion() { return lensDistortion ? &*lensDistortion : nullptr; }
};

// A global volume applies its profile to every camera that draws to the screen; of several
// enabled volumes the one with the highest priority (then the latest enabled) wins.
class PostProcessVolume final : public Component {
 public:
  float priority = 0;
  std::shared_ptr<PostProcessProfile> profile;

  void OnEnable() override;
  void OnDisable() override;
};

// ---- [Frame record] ------------------------------------------------------------------------------
// What a frame drew, recorded by the null backend (and readable under GL too: the driver builds it
// before either backend draws).
struct MaterialSnapshot {
  const Material* source = nullptr;  // valid while the material lives
  std::string name;
  std::string shader;
  std::vector<std::pair<std::string, MaterialValue>> values;  // every declared property, effective
  std::vector<std::string> keywords;
  bool instancing = false;
  int renderQueue = 2000;

  float GetFloat(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  Vector4 GetVector(std::string_view name) const;
  Texture* GetTexture(std::string_view name) const;
  bool HasProperty(std::string_view name) const;
  bool IsKeywordEnabled(std::string_view keyword) const;
};

struct DrawRecord {
  std::string object;  // the renderer's object, "" for Graphics.DrawMesh
  std::string mesh;
  int submesh = 0;
  int layer = 0;
  Matrix4x4 model;
  Bounds worldBounds;
  MaterialSnapshot material;  // with the renderer's property block applied
  CompareFunction zTest = CompareFunction::Less;  // the depth compare it drew with
  bool stencil = false;                           // it compared and wrote the stencil as below
  int stencilRef = 0;
  CompareFunction stencilComp = CompareFunction::Always;
  StencilOp stencilPass = StencilOp::Keep;
  bool colorWrite = true;  // false: it drew into depth or stencil only
};

struct BatchRecord {  // one instanced draw call
  std::string object;  // the particle system's object, "" for other batches
  std::string mesh;
  int submesh = 0;
  int instanceCount = 0;
  std::vector<Matrix4x4> matrices;  // none for an indirect draw: its instances read its buffers
  MaterialSnapshot material;
  // DrawMeshInstancedIndirect: the arguments as the frame read them, the bounds it was culled by,
  // and the buffers bound for the shader's `@buffer` names (with the element counts).
  bool indirect = false;
  std::array<uint32_t, 5> args{};
  Bounds bounds;
  std::vector<std::pair<std::string, int>> buffers;
};

struct CameraRecord {
  std::string object;
  float depth = 0, fieldOfView = 60, nearClip = 0.3f, farClip = 1000;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color background;
  std::string target;  // render texture name, "" for the screen
  int pixelWidth = 0, pixelHeight = 0;
  Matrix4x4 view, projection;
  bool fog = false;  // the scene's fog as this camera drew (its pre-render listeners may switch it)
  std::vector<DrawRecord> draws;
  std::vector<BatchRecord> batches;
  int drawCalls = 0;  // draws + batches (+1 for a drawn sky)
};

// One particle system as the frame saw it (recorded once per frame, whichever cameras drew it).
struct ParticleRecord {
  std::string object;
  int count = 0;
  bool playing = false;
  std::vector<Vector3> positions;  // world
  std::vector<Color> colors;
  std::vector<float> sizes;        // world
  MaterialSnapshot material;
};

struct LightRecord {
  std::string object;
  LightType type = LightType::Directional;
  Color color;
  float intensity = 1, range = 10;
  Vector3 position, direction;
  bool isSun = false;
};

// One UI element as drawn this frame: its screen rect and quads in screen pixels from the
// bottom-left, the texture or font atlas it samples (null: white), and its clip rect.
struct UiQuadRecord {
  Vector2 min, max;  // the screen bounds of the corners
  Vector2 uvMin, uvMax;
  Color color;
  // Screen corners bottom-left, top-left, top-right, bottom-right (uv min.x/min.y, min.x/max.y,
  // max.x/max.y, max.x/min.y): a rotated rect or a slanted glyph is no axis-aligned box.
  Vector2 corners[4];
};
enum class UiSampling : uint8_t { Color = 0, Alpha = 1, Sdf = 2 };  // RGBA texture, R8 coverage, R8 distance
struct UiElementRecord {
  std::string element;  // the object's name
  std::string type;     // the graphic's type ("Image", "Label", ...)
  Rect rect;
  Color color;          // the graphic's colour with tint and group alpha
  Handle<Texture> texture;  // a Texture2D, or a RenderTexture a camera draws into
  std::string atlas;    // the texture's name, "" for white
  UiSampling sampling = UiSampling::Color;
  bool clipped = false;
  Rect clip;
  int canvasOrder = 0;
  uint32_t firstQuad = 0, quadCount = 0;  // into UiDrawList::quads
};
// Consecutive elements that share texture, sampling and clip: one draw call each.
struct UiBatchRecord {
  std::string atlas;
  uint32_t firstElement = 0, elementCount = 0;
  uint32_t firstQuad = 0, quadCount = 0;
};
struct UiDrawList {
  std::vector<UiElementRecord> elements;  // in drawing order, back to front
  std::vector<UiQuadRecord> quads;
  std::vector<UiBatchRecord> batches;
  int elementCount = 0, quadCount = 0, batchCount = 0;  // the live prefix of each vector

  std::span<const UiQuadRecord> QuadsOf(const UiElementRecord& e) const { return {quads.data() + e.firstQuad, e.quadCount}; }
  const UiElementRecord* Find(std::string_view element) const;
  // Forgets the content but keeps the storage, so a steady frame allocates nothing.
  void Clear() { elementCount = quadCount = batchCount = 0; }
  UiElementRecord& AddElement();
  UiQuadRecord& AddQuad();
  // Groups the elements into batches.
  void Batch();
};

// What the winning post-processing volume did to the screen this frame. An effect counts when it
// is active and enabled and would change a pixel.
struct PostProcessRecord {
  std::string volume;  // the volume's object, "" when none applied
  bool colorGrading = false;
  float postExposure = 0, contrast = 0, saturation = 0;
  Color colorFilter = Color::white;
  bool vignette = false;
  float vignetteIntensity = 0, vignetteSmoothness = 0;
  bool bloom = false;
  float bloomIntensity = 0, bloomThreshold = 0;
  bool bloomFastMode = false;
  bool motionBlur = false;
  float motionBlurShutterAngle = 0;
  bool ambientOcclusion = false;
  float ambientOcclusionIntensity = 0, ambientOcclusionRadius = 0;
  bool lensDistortion = false;
  float lensDistortionIntensity = 0, lensDistortionScale = 1;
  bool any() const { return colorGrading || vignette || bloom || motionBlur || ambientOcclusion || lensDistortion; }
};

struct FrameRecord {
  uint64_t frame = 0;
  std::vector<CameraRecord> cameras;  // in drawing order
  std::vector<LightRecord> lights;
  std::vector<ParticleRecord> particles;  // every enabled system with particles, in enabling order
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor;
  float fogDensity = 0, fogStart = 0, fogEnd = 0;
  Color ambient;
  bool skyFromMaterial = false;
  std::string skyMaterial;
  Color skyTop, skyHorizon, skyGround;
  int vSyncCount = 0, antiAliasing = 0, targetFrameRate = -1;
  bool shadows = false;
  int maxQueuedFrames = 2;
  ShadowQuality shadowMode = ShadowQuality::Disable;
  int shadowCascades = 0;
  ShadowResolution shadowResolution = ShadowResolution::Low;
  float shadowDistance = 0;
  bool softParticles = false;
  int width = 0, height = 0;
  bool fullScreen = false;
  FullScreenMode fullScreenMode = FullScreenMode::Windowed;
  int drawCalls = 0;  // cameras' draws plus UI batches
  UiDrawList ui;
  int uiDrawCalls = 0;
  PostProcessRecord postProcess;  // what the screen's post-processing did

  const CameraRecord* FindCamera(std::string_view object) const;
  const DrawRecord* FindDraw(std::string_view object) const;  // first camera that drew it
  const ParticleRecord* FindParticles(std::string_view object) const;
};

// ---- [Driver] ------------------------------------------------------------------------------------
struct RenderOptions {
  bool headless = false;  // null backend, no window
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  std::string title = "Quillrun";
  std::string shaderFolder;  // loaded at start-up when set (content/shaders)
};

class RenderSystem {
 public:
  // Opens the window and GL context, or the null backend when headless is asked. When the window
  // or GL cannot be had (no display, no GL 3.3), logs why and falls back to the null backend:
  // the game runs on, headless. Never fails.
  static RenderBackend Initialize(const RenderOptions& options);
  static void Shutdown();
  static RenderBackend backend();
  static bool headless() { return backend() == RenderBackend::Null; }

  // Draws every enabled camera by depth and the queued immediate draws (the loop's render phase)...
  static void DrawFrame();
  // ...then, at the end of the frame, writes the queued screenshots and presents.
  static void EndFrame();
  static void RenderFrame();  // both, for drivers outside the loop
  // Registers DrawFrame and EndFrame into the loop's render and end-of-frame phases, again after
  // every engine reset (which also resets RenderSettings).
  static void InstallLoopHooks();
  // Pixels of the frame last drawn to the screen (RGBA, rows from the top). Unavailable headless.
  static Result<std::vector<uint8_t>> ReadScreenPixels(int& width, int& height);
  // Writes the next rendered frame to a PNG file, at the end of that frame.
  static void CaptureScreenshot(std::string path);
  // Writes the frame last drawn now.
  static Status SaveScreenshot(const std::string& path);

  // The window's close button (or the OS) asked the program to quit.
  static bool quitRequested();
  static void ClearQuitRequest();
  // Window events are watched as SDL queues them; a program with no input source draining SDL's
  // queue calls this once per frame.
  static void PumpWindowEvents();

  static const FrameRecord& lastFrame();
  // The UI module fills this list each frame before the render phase; the backends draw it over
  // the cameras.
  static UiDrawList& uiDrawList();
  static int lastDrawCalls();

  // Raised when the GL context is lost and the renderer went headless.
  static inline Event<> A_DeviceLost;
  // Test hook: behave as if the GL context had been lost.
  static void SimulateDeviceLoss();
};

}  // namespace engine
