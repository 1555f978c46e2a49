#pragma once
// Render-module private: the asset registry, the frame view handed to backends, and the backend
// interface. Nothing outside src/engine/render includes this (tests of the backends may).
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/render.h"

namespace engine::render {

// ---- Assets ----
// Takes ownership and gives the asset a slot so Handle<T> reaches it.
Object* AdoptAsset(std::unique_ptr<Object> asset);
template <class T>
T* Adopt(std::unique_ptr<T> asset) {
  return static_cast<T*>(AdoptAsset(std::unique_ptr<Object>(asset.release())));
}
// Backends hear of destroyed assets so they can free GPU copies.
using AssetDestroyedListener = std::function<void(const Object&)>;
void SetAssetDestroyedListener(AssetDestroyedListener listener);

Shader* ErrorShader();
Shader* SkyShader();
Texture2D* DefaultTexture(std::string_view name);
// What particle systems without a material of their own are drawn with: unlit, alpha-blended,
// with an instanced "_Color" (the error shader until the particle shader is loaded).
Material* DefaultParticleMaterial();  // "white", "black", "grey"/"gray", "bump"
// What lines and trails without a material draw with: vertex colour x "_Color", alpha-blended.
Material* DefaultLineMaterial();

// ---- Frame view ----
inline constexpr int kMaxInstancedProperties = 4;
inline constexpr int kMaxPointLights = 4;

// One draw call: a single object, or `count` instances of one mesh and material.
struct DrawItem {
  const Mesh* mesh = nullptr;
  int submesh = 0;
  const Material* material = nullptr;
  const Shader* shader = nullptr;               // the material's, or the error shader
  const MaterialPropertyBlock* block = nullptr;  // uniform overrides for the whole call
  const Renderer* renderer = nullptr;           // null for immediate draws and batches
  const ParticleSystem* particles = nullptr;    // the system a particle batch draws
  int layer = 0;
  bool instanced = false;
  int count = 1;
  const Matrix4x4* matrices = nullptr;          // count matrices
  const Vector4* instanceValues = nullptr;      // count * kMaxInstancedProperties, instanced only
  float sortDistance = 0;
  CompareFunction zTest = CompareFunction::Less;  // the shader's, read from the material when it says so
  // DrawMeshInstancedIndirect (`instanced` is set too, `matrices` is one identity): `count` =
  // args[1] instances of the index range args[0] from args[2] with base vertex args[3], each
  // reading the material's buffers by its instance number.
  bool indirect = false;
  std::array<uint32_t, 5> args{};
  Bounds bounds;
};

struct CameraView {
  const Camera* camera = nullptr;
  Matrix4x4 view, projection, viewProjection;
  Vector3 position;
  int x = 0, y = 0, width = 0, height = 0;  // pixels of the target
  RenderTexture* target = nullptr;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color background;
  float nearClip = 0.3f, farClip = 1000;
  bool fog = false;  // the scene's fog switch as this camera saw it
  std::vector<DrawItem> items;  // in drawing order
};

struct LightView {
  LightType type = LightType::Directional;
  Vector3 position, direction;  // direction the light travels
  Color color;                  // colour x intensity
  float range = 10;
};

struct FrameView {
  uint64_t frame = 0;
  float time = 0;             // the engine clock (Time::time) as the frame was built; shaders' qr_Time
  int width = 0, height = 0;  // screen pixels
  std::vector<CameraView> cameras;
  bool hasSun = false;
  LightView sun;
  std::vector<LightView> pointLights;  // nearest-first is not needed: at most kMaxPointLights
  Color ambient;
  bool fog = false;
  FogMode fogMode = FogMode::ExponentialSquared;
  Color fogColor;
  float fogDensity = 0, fogStart = 0, fogEnd = 0;
  const Material* skyMaterial = nullptr;
  Color skyTop, skyHorizon, skyGround;
  const UiDrawList* ui = nullptr;  // drawn over every camera, batch by batch
  PostProcessRecord post;          // applied to the screen after the cameras, before the UI
};

// ---- Backends ----
class Backend {
 public:
  virtual ~Backend() = default;
  virtual RenderBackend kind() const = 0;
  virtual const std::string& deviceName() const = 0;
  virtual void Draw(const FrameView& frame) = 0;
  // Reads the colour of what was just drawn (before the swap), RGBA rows from the top.
  virtual Result<std::vector<uint8_t>> ReadPixels(RenderTexture* source, int x, int y, int w, int h) = 0;
  virtual void Present() = 0;
  virtual void WindowSize(int& w, int& h) const = 0;
  virtual void SetWindow(int w, int h, bool fullScreen) = 0;
  // The display modes of the screen the window is on; none without a display.
  virtual std::vector<Resolution> DisplayModes() const { return {}; }
  virtual bool quitRequested() const = 0;
  virtual void ClearQuitRequest() = 0;
  virtual void PumpEvents() = 0;
  virtual bool deviceLost() const = 0;
  virtual void SimulateLoss() = 0;
  // Presented frames the GPU may still be working on (the queued-frames limit bounds them).
  virtual int framesInFlight() const { return 0; }
  // Samples of the multisample target the screen's cameras drew into last frame; 0 without one.
  virtual int screenSamples() const { return 0; }
};

std::unique_ptr<Backend> CreateNullBackend(int width, int height);
// Fails with a reason a player can read ("no display", "OpenGL 3.3 is not available: ...").
Result<std::unique_ptr<Backend>> CreateGlBackend(const RenderOptions& options);

// PNG bytes of RGBA/RGB/R8 rows given top first.
Result<std::vector<uint8_t>> EncodePng(const uint8_t* pixels, int width, int height, int channels);

// Pixels from the live backend (RGBA rows from the top); unavailable on the null backend.
Result<std::vector<uint8_t>> ReadBackendPixels(RenderTexture* source, int x, int y, int w, int h);

// The frame view last built, for backends and tests.
const FrameView& CurrentFrameView();

// The live backend's frames in flight and screen samples (see Backend), for tests.
int BackendFramesInFlight();
int BackendScreenSamples();

}  // namespace engine::render
