// The GL backend: OpenGL 3.3 core through libepoxy in an SDL2 window.
// Index: [Window and context] [Programs] [Meshes] [Textures and targets] [Drawing] [Read-back]
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "engine/log/log.h"
#include "engine/render/render_internal.h"

namespace engine::render {
namespace {

// Vertex inputs shared by every program. Instance data sits in one buffer: a model matrix and
// kMaxInstancedProperties vec4 values per instance.
enum Attrib : GLuint {
  // StagePreamble repeats these locations as literals in its layout qualifiers, while MeshFor uses
  // the names. Changing a number here without changing that text feeds the wrong attribute to the
  // shaders, with no error from GL.
  kPos = 0,
  kNormal = 1,
  kUv0 = 2,
  kUv1 = 3,
  kColor = 4,
  kUv3 = 5,
  // A mat4 attribute takes four consecutive locations, here 8 to 11, so the per-instance values
  // start at 12. GL 3.3 guarantees 16 attribute locations, which leaves 12 to 15, four values, on
  // a minimal driver.
  kInstModel = 8,
  kInstValue = 12
};
// The count must equal the sum 3 + 3 + 2 + 2 + 4 + 3, because it is both the stride of the packed
// vertex (68 bytes) and the step MeshFor takes through its float array. A new attribute changes
// this, the packing loop and the attr offsets together.
constexpr int kVertexFloats = 17;  // position 3, normal 3, uv0 2, uv1 2, colour 4, uv3 3
// Each instance is 64 bytes of matrix followed by 16 bytes per value. UploadInstances writes this
// layout and MeshFor points the attributes at it, so the two must agree.
constexpr GLsizei kInstanceStride = sizeof(float) * (16 + 4 * kMaxInstancedProperties);

// The literal opens with #version because GLSL lets nothing but comments and white space come
// before it, so StagePreamble appends to this text and puts nothing in front. Point lights fade
// with the square of a linear ramp: range 10 at distance 5 gives 0.5, so a quarter of the light.
// Linear fog from 10 to 50 at distance 30 gives f = 20 / 40 = 0.5, an even mix. The max calls keep
// a zero range, zero distance or equal fog start and end from dividing by zero.
const char* kCommonPreamble = R"(#version 330 core
uniform mat4 qr_View;
uniform mat4 qr_Proj;
uniform mat4 qr_ViewProj;
uniform mat4 qr_InverseViewProj;
uniform vec3 qr_CameraPos;
uniform vec3 qr_SunDirection;   // towards the sun
uniform vec3 qr_SunColor;       // colour x intensity; black without a sun
uniform vec3 qr_Ambient;
uniform int qr_FogMode;         // 0 off, 1 linear, 2 exp, 3 exp2
uniform vec3 qr_FogColor;
uniform vec3 qr_FogParams;      // density, start, end
uniform int qr_PointLightCount;
uniform vec4 qr_PointLightPos[4];    // xyz position, w range
uniform vec3 qr_PointLightColor[4];
uniform float qr_Time;

vec3 QR_Lighting(vec3 worldPos, vec3 normal, vec3 albedo) {
  vec3 n = normalize(normal);
  vec3 light = qr_Ambient + qr_SunColor * max(dot(n, qr_SunDirection), 0.0);
  for (int i = 0; i < qr_PointLightCount; ++i) {
    vec3 d = qr_PointLightPos[i].xyz - worldPos;
    float dist = length(d);
    float range = max(qr_PointLightPos[i].w, 0.0001);
    float atten = clamp(1.0 - dist / range, 0.0, 1.0);
    light += qr_PointLightColor[i] * max(dot(n, d / max(dist, 0.0001)), 0.0) * atten * atten;
  }
  return albedo * light;
}

vec3 QR_ApplyFog(vec3 color, vec3 worldPos) {
  if (qr_FogMode == 0) return color;
  float dist = length(worldPos - qr_CameraPos);
  float f;
  if (qr_FogMode == 1) f = (qr_FogParams.z - dist) / max(qr_FogParams.z - qr_FogParams.y, 0.0001);
  else if (qr_FogMode == 2) f = exp(-qr_FogParams.x * dist);
  else f = exp(-(qr_FogParams.x * dist) * (qr_FogParams.x * dist));
  return mix(qr_FogColor, color, clamp(f, 0.0, 1.0));
}
)";

// ---- [Programs] ----------------------------------------------------------------------------------
struct Program {
  // Zero until a link succeeds, and zero again after a failed build. Callers test ok before using
  // it.
  GLuint id = 0;
  bool ok = false;
  // The shader revision this was built from. ProgramFor rebuilds when the shader has moved on.
  uint64_t shaderRevision = 0;
  // Locations of declared properties (textures: the sampler; scaleOffset: name_ST).
  std::vector<GLint> property, propertyST;
  // Runs parallel to property and propertyST, one entry per declared property, so index i means
  // the same property in all three. Entries that are not textures hold -1 here.
  std::vector<int> textureUnit;
  std::vector<GLint> buffer;  // the samplerBuffer of each `@buffer`, on units after the textures
  // Equals the number of texture properties: with three textures on units 0 to 2, the first buffer
  // goes to unit 3.
  int firstBufferUnit = 0;
  // GL ignores a uniform call on location -1, so a uniform the GLSL compiler dropped needs no test
  // where it is set.
  GLint model = -1, view = -1, proj = -1, viewProj = -1, invViewProj = -1, cameraPos = -1, sunDir = -1,
        sunColor = -1, ambient = -1, fogMode = -1, fogColor = -1, fogParams = -1, plCount = -1, plPos = -1,
        plColor = -1, time = -1;
};

// Builds the text placed before a shader's own source. Both stages of one program must get the
// same instanced flag and keywords, or the flat outputs of the vertex stage would not match the
// inputs the fragment stage declares.
std::string StagePreamble(const Shader& s, bool vertex, bool instanced, const std::vector<std::string>& keywords) {
  std::string out = kCommonPreamble;
  for (const std::string& k : keywords) out += "#define " + k + " 1\n";
  if (instanced) out += "#define INSTANCING_ON 1\n";
  if (vertex) {
    out +=
        "layout(location = 0) in vec3 qr_Vertex;\n"
        "layout(location = 1) in vec3 qr_Normal;\n"
        "layout(location = 2) in vec2 qr_UV0;\n"
        "layout(location = 3) in vec2 qr_UV1;\n"
        "layout(location = 4) in vec4 qr_Color;\n"
        "layout(location = 5) in vec3 qr_UV3;\n";
    // QR_MODEL hides where the matrix comes from, so one shader source serves both the
    // per-instance attribute and the plain uniform.
    if (instanced) out += "layout(location = 8) in mat4 qr_InstanceModel;\n#define QR_MODEL qr_InstanceModel\n";
    else out += "uniform mat4 qr_Model;\n#define QR_MODEL qr_Model\n";
    // For a translate-rotate-scale model the inverse transpose is M * S^-2: dividing by the squared
    // column lengths is exact there and far cheaper per vertex than a 3x3 inverse.
    out +=
        "vec3 QR_NormalToWorld(vec3 n) {\n"
        "  mat3 m = mat3(QR_MODEL);\n"
        "  vec3 s2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));\n"
        "  return normalize(m * (n / s2));\n"
        "}\n";
  }
  // Declared in both stages, so either one may read a buffer. Both declarations name the same
  // uniform, with one location in the linked program.
  for (const std::string& b : s.buffers()) out += "uniform samplerBuffer " + b + ";\n";
  std::string setup;
  // Counts instanced non-texture properties in declaration order, and the count becomes the
  // attribute location. With an instanced float, a texture and an instanced colour, the float gets
  // 12, the texture takes no slot and the colour gets 13. The values in a draw item must follow
  // the same order.
  int slot = 0;
  for (const ShaderProperty& p : s.properties()) {
    const char* type = p.type == ShaderPropertyType::Float ? "float" : "vec4";
    if (p.type == ShaderPropertyType::Texture) {
      out += "uniform sampler2D " + p.name + ";\nuniform vec4 " + p.name + "_ST;\n";
      continue;
    }
    if (instanced && p.instanced) {
      // Instance values travel as vec4 whatever their type, and a float uses just the x part. That
      // keeps one fixed layout for the instance buffer across all shaders.
      std::string swz = p.type == ShaderPropertyType::Float ? ".x" : "";
      if (vertex) {
        out += Format("layout(location = {0}) in vec4 qr_inst{1};\nflat out {2} qr_pass{1};\n", 12 + slot, p.name, type);
        // The macro lets the shader use the property's plain name. In the vertex stage it reads
        // the attribute; in the fragment stage the same name expands to the flat input passed on
        // from there.
        out += Format("#define {0} (qr_inst{0}{1})\n", p.name, swz);
        // Collects the copies from attribute to flat output. They run where the vertex shader
        // invokes QR_SETUP_INSTANCE, and a fragment shader that reads an instanced property
        // depends on that.
        setup += Format(" qr_pass{0} = qr_inst{0}{1};", p.name, swz);
      } else {
        out += Format("flat in {0} qr_pass{1};\n#define {1} qr_pass{1}\n", type, p.name);
      }
      // Advanced in both stages alike, though the number is used in the vertex stage alone.
      ++slot;
    } else {
      out += Format("uniform {0} {1};\n", type, p.name);
    }
  }
  // Defined even with nothing to copy, where it expands to an empty block, so a shader can invoke
  // it with or without instancing.
  if (vertex) out += "#define QR_SETUP_INSTANCE() {" + setup + " }\n";
  return out;
}

// Returns the stage for the caller to delete, or 0 with the reason in log. On success log is left
// as it was.
GLuint CompileStage(GLenum type, const std::string& src, const std::string& name, std::string& log) {
  GLuint id = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(id, 1, &p, nullptr);
  glCompileShader(id);
  GLint ok = 0;
  glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // A longer message is cut to fit. GL sets n to the length written without the terminator, so
    // the string_view below holds exactly the text.
    char buf[2048];
    GLsizei n = 0;
    glGetShaderInfoLog(id, sizeof(buf), &n, buf);
    log = Format("{0} {1} stage: {2}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", std::string_view(buf, static_cast<std::size_t>(n)));
    glDeleteShader(id);
    return 0;
  }
  return id;
}

// ---- [Meshes] ------------------------------------------------------------------------------------
struct GpuMesh {
  // The three names are generated together in MeshFor, so a non-zero vao means that the other two
  // exist as well.
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t revision = 0;
  bool wide = false;  // 32-bit indices
};

// A GraphicsBuffer as a buffer texture: one RGBA32F texel per 16 bytes (R32F per 4 bytes when the
// stride is not a multiple of 16).
struct GpuBuffer {
  // The buffer owns the bytes and the texture is a view of them for samplerBuffer reads. Both are
  // created together.
  GLuint buffer = 0, texture = 0;
  uint64_t revision = 0;
};

// One cache entry type for plain and render textures. For a plain texture TextureFor fills id and
// revision; for a render texture Target fills id, the size, the framebuffer and perhaps depth, and
// the size rather than the revision decides when to rebuild.
struct GpuTexture {
  GLuint id = 0;
  uint64_t revision = 0;
  GLuint fbo = 0, depth = 0;  // render textures
  int w = 0, h = 0;
};

// Owns the window, the context and the GL copies of engine assets. Copies are made at first use,
// keyed by the asset's instance slot, rebuilt when its revision differs and dropped through Forget
// when the asset is destroyed. Work that touches GL objects needs this context current, which Draw
// sees to at its start.
class GlBackend final : public Backend {
 public:
  ~GlBackend() override {
    // SDL holds a raw pointer to this object as the callback's argument, so the watch goes before
    // anything it reads is torn down.
    SDL_DelEventWatch(&GlBackend::Watch, this);
    if (context_) {
      // The deletes below act on the current context, so ours is made current first. The tests for
      // zero matter because this destructor also runs after an Open that stopped halfway.
      SDL_GL_MakeCurrent(window_, context_);
      for (auto& [k, p] : programs_)
        if (p.id) glDeleteProgram(p.id);
      for (auto& [k, m] : meshes_) FreeMesh(m);
      for (auto& [k, t] : textures_) FreeTexture(t);
      for (auto& [k, b] : buffers_) FreeBuffer(b);
      if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
      if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
      if (uiProgram_) glDeleteProgram(uiProgram_);
      if (uiVbo_) glDeleteBuffers(1, &uiVbo_);
      if (uiVao_) glDeleteVertexArrays(1, &uiVao_);
      FreeScreenTarget();
      for (GLsync f : fences_) glDeleteSync(f);
      // The context goes before its window, and after the last GL call.
      SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    // The listener captured this, so it is cleared; otherwise an asset destroyed later would call
    // Forget on a dead object.
    if (context_) SetAssetDestroyedListener(nullptr);
    // SDL counts subsystem starts. This gives back the one taken in Open, and a failed start has
    // nothing to give back.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // ---- [Window and context] ----
  Status Open(const RenderOptions& o) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Status::Fail(Format("no display: {0}", SDL_GetError()));
    videoStarted_ = true;
    // SDL reads these attributes when it creates the window and the context, so they must all be
    // set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // The window's own buffer needs a stencil because cameras draw straight into it while
    // anti-aliasing is off, and shaders may use stencil state.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Anti-aliasing draws into a multisample target of our own (see EnsureScreenTarget), so it
    // can change while the window lives; the window's own buffer has one sample.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) return Status::Fail(Format("no window: {0}", SDL_GetError()));
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return Status::Fail(Format("OpenGL 3.3 core is not available: {0}", SDL_GetError()));
    // epoxy reports the version as major times ten plus minor, so 3.3 is 33. It asks the current
    // context, and SDL_GL_CreateContext has just made the new one current.
    if (epoxy_gl_version() < 33) return Status::Fail(Format("OpenGL 3.3 core is not available (got {0})", epoxy_gl_version()));
    SDL_GL_SetSwapInterval(std::clamp(QualitySettings::vSyncCount, 0, 2));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    name_ = Format("{0} ({1})", renderer ? renderer : "OpenGL", version ? version : "?");
    // Decides whether CheckLoss may ask the driver for a reset status. The query belongs to these
    // extensions, not to GL 3.3.
    robust_ = epoxy_has_gl_extension("GL_KHR_robustness") || epoxy_has_gl_extension("GL_ARB_robustness");
    SDL_AddEventWatch(&GlBackend::Watch, this);
    // The buffer's name has to exist before the first MeshFor, which records it in each mesh's
    // vertex array. Later growth replaces the storage and keeps the name, so those vertex arrays
    // stay valid.
    glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    instanceCapacity_ = 256;
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_ * kInstanceStride, nullptr, GL_STREAM_DRAW);
    // The core profile refuses to draw without a vertex array bound, even when no attribute is
    // read. DrawSky binds this one for its three vertices.
    glGenVertexArrays(1, &emptyVao_);
    // Frees the GL copies as soon as their asset goes, so a later asset that got the same slot
    // could not pick up the old entry.
    SetAssetDestroyedListener([this](const Object& o) { Forget(o.instanceSlot()); });
    glFrontFace(GL_CW);  // our triangles are clockwise seen from the front
    // Read once here. EnsureScreenTarget caps the requested sample count with it.
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    return Status::Ok();
  }

  // SDL calls this as an event is added to its queue, before PumpEvents empties that queue, so a
  // quit request is remembered although the event itself is thrown away. SDL ignores the return
  // value of an event watch.
  static int SDLCALL Watch(void* self, SDL_Event* e) {
    auto* b = static_cast<GlBackend*>(self);
    if (e->type == SDL_QUIT) b->quit_ = true;
    // The close button sends a window event of its own, and the ID test keeps a close meant for
    // another SDL window from ending the game.
    if (e->type == SDL_WINDOWEVENT && e->window.windowID == SDL_GetWindowID(b->window_) &&
        e->window.event == SDL_WINDOWEVENT_CLOSE)
      b->quit_ = true;
    return 0;
  }

  RenderBackend kind() const override { return RenderBackend::GL; }
  const std::string& deviceName() const override { return name_; }

  // Gives the size in pixels, which on a high-DPI display can be larger than the size in window
  // units that SetWindow takes. Viewports need the pixels.
  void WindowSize(int& w, int& h) const override { SDL_GL_GetDrawableSize(window_, &w, &h); }
  void SetWindow(int w, int h, bool fullScreen) override {
    // Full screen is left first, because a size set on a full-screen window does not change what
    // is on the screen. Desktop full screen uses the display's own size, so w and h are not used
    // then.
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullScreen) SDL_SetWindowSize(window_, w, h);
  }
  std::vector<Resolution> DisplayModes() const override {
    std::vector<Resolution> out;
    // SDL returns a negative index when it can't tell the display; the first display stands in for
    // it. A failed mode count is negative too and leaves the list empty.
    const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    const int n = SDL_GetNumDisplayModes(display < 0 ? 0 : display);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode mode;
      // One size can appear several times with different refresh rates, as SDL lists each as a
      // mode of its own.
      if (SDL_GetDisplayMode(display < 0 ? 0 : display, i, &mode) == 0) out.push_back({mode.w, mode.h, mode.refresh_rate});
    }
    return out;
  }
  bool quitRequested() const override { return quit_; }
  void ClearQuitRequest() override { quit_ = false; }
  // Gathers the system's events, which runs Watch for each, then drops them so the queue can't
  // fill up. Code that polls SDL for events afterwards would find none of these.
  void PumpEvents() override {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  bool deviceLost() const override { return lost_; }
  // Takes effect in CheckLoss at the end of the next Draw, so that frame is still drawn in full.
  void SimulateLoss() override { simulatedLoss_ = true; }

  // The swap, then the queued-frames limit: a fence marks the end of each presented frame, and the
  // CPU waits for the oldest ones while more than QualitySettings::maxQueuedFrames are pending (0
  // waits for the frame just presented).
  void Present() override {
    if (lost_) return;
    SDL_GL_SwapWindow(window_);
    // glFenceSync can return null on failure. Then no fence is queued and this frame is left out
    // of the count.
    if (GLsync f = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back(f);
    // With a limit of 2, the third present makes three fences, and the CPU waits on the oldest. A
    // negative setting counts as 0, which waits for every frame.
    const std::size_t limit = static_cast<std::size_t>(std::max(0, QualitySettings::maxQueuedFrames));
    while (fences_.size() > limit) {
      // At most a second per frame: a hung driver must not hang the game for good.
      glClientWaitSync(fences_.front(), GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
      glDeleteSync(fences_.front());
      fences_.pop_front();
    }
  }
  int framesInFlight() const override { return static_cast<int>(fences_.size()); }
  int screenSamples() const override { return screenSamples_; }

  // ---- [Drawing] ----
  void Draw(const FrameView& frame) override {
    // A frame runs in a fixed order: cameras, multisample resolve, post-processing, UI, loss
    // check. Post comes before the UI so that text and controls are not bent, graded or blurred.
    if (lost_) return;
    if (SDL_GL_MakeCurrent(window_, context_) != 0) return MarkLost(SDL_GetError());
    // 2 presents every second refresh; a driver that refuses it keeps its last interval.
    const int interval = std::clamp(QualitySettings::vSyncCount, 0, 2);
    // Compared with the last request rather than asked of the driver each frame. The value
    // recorded is the wanted one even if the driver fell back, so a refusal is not retried every
    // frame.
    if (interval != swapInterval_) {
      if (SDL_GL_SetSwapInterval(interval) != 0 && interval == 2) SDL_GL_SetSwapInterval(1);
      swapInterval_ = interval;
    }
    // SetFrameUniforms and DrawSky read the frame through this pointer, so it must be set before
    // the first camera. It points at the caller's object and is meant for use within this call
    // alone.
    frame_ = &frame;
    // Comes before the cameras because it decides screenFbo_. With anti-aliasing off that is 0,
    // which GL takes as the window's own buffer.
    EnsureScreenTarget(frame.width, frame.height);
    bool drewScreen = false;
    for (const CameraView& cam : frame.cameras) {
      DrawCamera(cam);
      // Tells whether a camera drew to the screen. With texture cameras alone, the resolve below
      // would copy a multisample picture that this frame did not draw.
      drewScreen = drewScreen || !cam.target;
    }
    // The multisample target resolves onto the window's buffer; post and UI draw there.
    if (screenFbo_ && drewScreen) {
      // The scissor box clips blits too, so one left enabled would cut the resolved picture.
      glDisable(GL_SCISSOR_TEST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, screenFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // Resolving a multisample source needs equal source and target sizes, which is why both
      // rectangles use the stored size of the target.
      glBlitFramebuffer(0, 0, screenW_, screenH_, 0, 0, screenW_, screenH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (frame.post.any()) DrawPostProcess(frame.post, frame.width, frame.height, frame.frame);
    if (frame.ui) DrawUi(*frame.ui, frame.width, frame.height);
    CheckLoss();
  }

  // The rectangle is handed to GL as it is, so y counts from the bottom edge, while the rows
  // returned run from the top. For the screen, call it after Draw and before Present, since the
  // swap leaves the back buffer undefined.
  Result<std::vector<uint8_t>> ReadPixels(RenderTexture* source, int x, int y, int w, int h) override {
    if (lost_) return Error{1, "the graphics device was lost"};
    if (w <= 0 || h <= 0) return Error{1, "empty read-back rectangle"};
    if (source) {
      // Target makes the GL texture if the render texture has not been drawn to yet; its pixels
      // are then undefined.
      GpuTexture& t = Target(*source);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
      glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
      glReadBuffer(GL_BACK);  // before the swap: the back buffer holds the frame just drawn
    }
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; callers get them top first.
    std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With five rows, 0 trades with 4 and 1 with 3, and the middle
    // row stays, so odd heights need no special case.
    for (int r = 0; r < h / 2; ++r) {
      uint8_t* a = &px[static_cast<std::size_t>(r) * row];
      uint8_t* b = &px[static_cast<std::size_t>(h - 1 - r) * row];
      std::memcpy(tmp.data(), a, row);
      std::memcpy(a, b, row);
      std::memcpy(b, tmp.data(), row);
    }
    if (glGetError() != GL_NO_ERROR) return Error{1, "glReadPixels failed"};
    return px;
  }

 private:
  // Logs the first loss and ignores later reasons. Nothing in this class clears the flag, so from
  // then on Draw and Present return at once and ReadPixels reports an error; a new backend is
  // needed to draw again.
  void MarkLost(const char* why) {
    if (!lost_) Log::Error("GL context lost: {0}", why ? why : "unknown");
    lost_ = true;
  }

  // Checks the causes in order of certainty and ends at the first that means loss. Other GL errors
  // are warned about and do not stop drawing.
  void CheckLoss() {
    if (simulatedLoss_) return MarkLost("simulated");
    if (robust_ && glGetGraphicsResetStatus() != GL_NO_ERROR) return MarkLost("the driver reset the context");
    GLenum err = glGetError();
    if (err == GL_CONTEXT_LOST) return MarkLost("GL_CONTEXT_LOST");
    // GL can hold more than one error flag, so they are read until none is left; otherwise an old
    // one would show up at a later check. The warning appears once in the backend's life, which
    // keeps a per-frame error from flooding the log.
    while (err != GL_NO_ERROR) {
      if (!warnedError_) Log::Warning("GL error 0x{0:X}", static_cast<unsigned>(err));
      warnedError_ = true;
      err = glGetError();
    }
  }

  // The listener passes a slot without a type, so all the asset maps are tried. A slot that has no
  // GL copy is simply not found.
  void Forget(uint32_t slot) {
    if (auto it = meshes_.find(slot); it != meshes_.end()) {
      FreeMesh(it->second);
      meshes_.erase(it);
    }
    if (auto it = textures_.find(slot); it != textures_.end()) {
      FreeTexture(it->second);
      textures_.erase(it);
    }
    if (auto it = buffers_.find(slot); it != buffers_.end()) {
      FreeBuffer(it->second);
      buffers_.erase(it);
    }
  }

  static void FreeBuffer(GpuBuffer& b) {
    if (b.texture) glDeleteTextures(1, &b.texture);
    if (b.buffer) glDeleteBuffers(1, &b.buffer);
    // Back to zeros, so the entry counts as not created and a second call deletes nothing.
    // FreeMesh and FreeTexture follow the same pattern.
    b = GpuBuffer{};
  }

  // Returns the buffer texture for an asset, sending its bytes again when the revision differs.
  // Null gives 0, so the caller's bind clears the unit.
  GLuint BufferTextureFor(const GraphicsBuffer* buffer) {
    if (!buffer) return 0;
    GpuBuffer& g = buffers_[buffer->instanceSlot()];
    if (g.texture && g.revision == buffer->revision()) return g.texture;
    if (!g.texture) {
      glGenBuffers(1, &g.buffer);
      glGenTextures(1, &g.texture);
    }
    glBindBuffer(GL_TEXTURE_BUFFER, g.buffer);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(buffer->data().size()), buffer->data().data(), GL_DYNAMIC_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, g.texture);
    // The format decides how a shader indexes the buffer. A stride of 32 gives two RGBA32F texels
    // per element, so element i starts at texel 2 * i; a stride of 12 gives three R32F texels, so
    // it starts at 3 * i.
    glTexBuffer(GL_TEXTURE_BUFFER, buffer->stride() % 16 == 0 ? GL_RGBA32F : GL_R32F, g.buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    g.revision = buffer->revision();
    return g.texture;
  }

  static void FreeMesh(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
  }
  static void FreeTexture(GpuTexture& t) {
    if (t.id) glDeleteTextures(1, &t.id);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = GpuTexture{};
  }

  Program& ProgramFor(const Shader& shader, const Material* material, bool instanced) {
    // Only the keywords the shader declares pick a variant.
    uint64_t mask = 0;
    // Without a material the mask stays 0, the variant with no keywords. Both loops stop at 62
    // keywords, so later ones have no effect.
    if (material)
      for (std::size_t i = 0; i < shader.keywords().size() && i < 62; ++i)
        if (material->IsKeywordEnabled(shader.keywords()[i])) mask |= 1ull << i;
    // Bit 0 is instancing, the keywords start at bit 1 and the shader's slot sits in the upper
    // half. Slot 5 with keywords 0 and 2 on has mask 5, which shifts to 10, and instancing makes
    // the low half 11.
    uint64_t key = (static_cast<uint64_t>(shader.instanceSlot()) << 32) ^ (mask << 1) ^ (instanced ? 1u : 0u);
    // Callers keep this reference while other programs are added. An unordered_map may rehash
    // then, but its elements stay where they are.
    Program& p = programs_[key];
    if (p.id && p.shaderRevision == shader.revision()) return p;
    if (p.id) glDeleteProgram(p.id);
    // Clears the location lists as well. The code below appends to them, so old entries would
    // shift every property index.
    p = Program{};
    p.shaderRevision = shader.revision();
    std::vector<std::string> keywords;
    for (std::size_t i = 0; i < shader.keywords().size() && i < 62; ++i)
      if (mask & (1ull << i)) keywords.push_back(shader.keywords()[i]);
    std::string log;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, StagePreamble(shader, true, instanced, keywords) + shader.vertexSource(), shader.name(), log);
    // The fragment stage is skipped when the vertex stage failed, so log keeps the first error.
    GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, StagePreamble(shader, false, instanced, keywords) + shader.fragmentSource(), shader.name(), log) : 0;
    if (vs && fs) {
      p.id = glCreateProgram();
      glAttachShader(p.id, vs);
      glAttachShader(p.id, fs);
      // The output's colour number is fixed at link time, so this has to come before
      // glLinkProgram.
      glBindFragDataLocation(p.id, 0, "qr_FragColor");
      glLinkProgram(p.id);
      GLint ok = 0;
      glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
      if (!ok) {
        char buf[2048];
        GLsizei n = 0;
        glGetProgramInfoLog(p.id, sizeof(buf), &n, buf);
        log = Format("{0} link: {1}", shader.name(), std::string_view(buf, static_cast<std::size_t>(n)));
        glDeleteProgram(p.id);
        p.id = 0;
      }
    }
    // A stage attached to a program lives on until the program is deleted; this just gives up our
    // own hold on it. It also covers the case where one stage compiled and the other did not.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!p.id) {
      Log::Error("Shader \"{0}\" failed to build; drawing with the error shader: {1}", shader.name(), log);
      p.ok = false;
      return p;
    }
    p.ok = true;
    // Units are handed out per program: textures first in declaration order, then buffers. Two
    // textures and two buffers use units 0, 1 and 2, 3.
    int unit = 0;
    for (const ShaderProperty& prop : shader.properties()) {
      p.property.push_back(glGetUniformLocation(p.id, prop.name.c_str()));
      p.propertyST.push_back(prop.type == ShaderPropertyType::Texture ? glGetUniformLocation(p.id, (prop.name + "_ST").c_str()) : -1);
      p.textureUnit.push_back(prop.type == ShaderPropertyType::Texture ? unit++ : -1);
    }
    p.firstBufferUnit = unit;
    for (const std::string& b : shader.buffers()) p.buffer.push_back(glGetUniformLocation(p.id, b.c_str()));
    auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.model = loc("qr_Model");
    p.view = loc("qr_View");
    p.proj = loc("qr_Proj");
    p.viewProj = loc("qr_ViewProj");
    p.invViewProj = loc("qr_InverseViewProj");
    p.cameraPos = loc("qr_CameraPos");
    p.sunDir = loc("qr_SunDirection");
    p.sunColor = loc("qr_SunColor");
    p.ambient = loc("qr_Ambient");
    p.fogMode = loc("qr_FogMode");
    p.fogColor = loc("qr_FogColor");
    p.fogParams = loc("qr_FogParams");
    p.plCount = loc("qr_PointLightCount");
    p.plPos = loc("qr_PointLightPos");
    p.plColor = loc("qr_PointLightColor");
    p.time = loc("qr_Time");
    return p;
  }

  GpuMesh& MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes_[mesh.instanceSlot()];
    // A changed mesh is uploaded again as a whole into the same GL objects; a mesh at the same
    // revision costs one lookup.
    if (g.vao && g.revision == mesh.revision()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ibo);
    }
    g.revision = mesh.revision();
    // Interleaved: position 3, normal 3, uv0 2, uv1 2, colour 4, uv3 3.
    const std::size_t n = static_cast<std::size_t>(mesh.vertexCount());
    std::vector<float> data(n * kVertexFloats);
    // Channel 3 has three components and is copied out into a member vector, so its memory is
    // reused from one upload to the next.
    mesh.GetUVs(3, uv3_);
    const auto& v = mesh.vertices();
    const auto& nr = mesh.normals();
    const auto& u0 = mesh.uv(0);
    const auto& u1 = mesh.uv(1);
    const auto& col = mesh.colors();
    for (std::size_t i = 0; i < n; ++i) {
      float* d = &data[i * kVertexFloats];
      d[0] = v[i].x, d[1] = v[i].y, d[2] = v[i].z;
      // A channel may be missing or shorter than the vertex list. Each vertex without data gets a
      // default: normal up, zero uvs, white colour. White matters because shaders commonly
      // multiply by it.
      Vector3 nn = i < nr.size() ? nr[i] : Vector3::up;
      d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
      Vector2 a = i < u0.size() ? u0[i] : Vector2{};
      Vector2 b = i < u1.size() ? u1[i] : Vector2{};
      d[6] = a.x, d[7] = a.y, d[8] = b.x, d[9] = b.y;
      Color c = i < col.size() ? col[i] : Color::white;
      d[10] = c.r, d[11] = c.g, d[12] = c.b, d[13] = c.a;
      Vector3 w = i < uv3_.size() ? uv3_[i] : Vector3::zero;
      d[14] = w.x, d[15] = w.y, d[16] = w.z;
    }
    // Attribute pointers and the index buffer are recorded in the bound vertex array, so it must
    // be bound before any of the setup below.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    auto attr = [](GLuint index, int size, int offset) {
      glEnableVertexAttribArray(index);
      // GL notes which array buffer is bound at the moment of this call. That is why the mesh's
      // buffer is bound before the attr calls and the instance buffer after them.
      glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, kVertexFloats * sizeof(float),
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(offset * sizeof(float))));
    };
    attr(kPos, 3, 0);
    attr(kNormal, 3, 3);
    attr(kUv0, 2, 6);
    attr(kUv1, 2, 8);
    attr(kColor, 4, 10);
    attr(kUv3, 3, 14);
    // Instance attributes read the shared instance buffer; each draw refills it.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint c = 0; c < 4; ++c) {
      glEnableVertexAttribArray(kInstModel + c);
      // One call per matrix column, at byte offsets 0, 16, 32 and 48. The divisor of 1 moves on
      // once per instance instead of once per vertex.
      glVertexAttribPointer(kInstModel + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride, reinterpret_cast<void*>(static_cast<std::uintptr_t>(c * 16)));
      glVertexAttribDivisor(kInstModel + c, 1);
    }
    for (GLuint k = 0; k < static_cast<GLuint>(kMaxInstancedProperties); ++k) {
      glEnableVertexAttribArray(kInstValue + k);
      // The values follow the 64-byte matrix, so value 2 is at byte 96.
      glVertexAttribPointer(kInstValue + k, 4, GL_FLOAT, GL_FALSE, kInstanceStride, reinterpret_cast<void*>(static_cast<std::uintptr_t>(64 + k * 16)));
      glVertexAttribDivisor(kInstValue + k, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    const auto& idx = mesh.indexBuffer();
    g.wide = mesh.indexFormat() == IndexFormat::UInt32;
    if (g.wide) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    } else {
      // The index list is narrowed to 16 bits here. The mesh's format must be UInt32 when an index
      // exceeds 65535, or the index would wrap.
      std::vector<uint16_t> small(idx.begin(), idx.end());
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(), GL_STATIC_DRAW);
    }
    // Unbound at once, so that a later index-buffer bind can't change this mesh's vertex array.
    glBindVertexArray(0);
    return g;
  }


  // ---- [Post-processing] ----
  // The screen's picture is copied into a texture and drawn back through one full-screen pass:
  // lens distortion moves where each pixel samples, bloom adds a blurred copy of the bright parts
  // (made in three small passes before), then the grading, the vignette and the frame blend of the
  // motion blur. Ambient occlusion is recorded only.
  static GLuint LinkFullScreen(const char* fs, const char* name) {
    // Makes one triangle from the vertex number, with no vertex buffer. Numbers 0, 1 and 2 give p
    // = (0,0), (2,0) and (0,2), so corners (-1,-1), (3,-1) and (-1,3). The visible square lies
    // wholly inside, with no seam along a diagonal.
    static const char* vs = R"(#version 330 core
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
    std::string log;
    GLuint v = CompileStage(GL_VERTEX_SHADER, vs, name, log);
    GLuint f = v ? CompileStage(GL_FRAGMENT_SHADER, fs, name, log) : 0;
    if (!v || !f) {
      Log::Error("{0} shader: {1}", name, log);
      if (v) glDeleteShader(v);
      return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      Log::Error("{0} shader: the program does not link", name);
      glDeleteProgram(program);
      return 0;
    }
    return program;
  }

  bool EnsurePostProgram() {
    if (postProgram_) return true;
    // A failed build is remembered, so post-processing is skipped from then on instead of
    // compiling and logging again each frame.
    if (postFailed_) return false;
    // The order of effects matters. Contrast turns around 0.5, so 0.75 with factor 1.2 becomes
    // 0.8. The picture and bloom are sampled at the bent position, but the history at the plain
    // uv, because it already holds a finished, bent picture and would otherwise bend again each
    // frame. The clamp comes before the history blend so that values above 1 don't linger in it.
    static const char* fs = R"(#version 330 core
uniform sampler2D uTex;
uniform sampler2D uBloom;
uniform sampler2D uHistory;
uniform vec2 uScreen;
uniform vec4 uGrade;     // exposure factor, contrast factor, saturation factor, on
uniform vec3 uFilter;    // colour filter
uniform vec3 uVignette;  // on, intensity, smoothness
uniform vec3 uLens;      // on, intensity -1..1, scale
uniform vec2 uBloomOn;   // on, intensity
uniform float uBlend;    // weight of the frames before (motion blur)
out vec4 fragColor;
void main() {
  vec2 uv = gl_FragCoord.xy / uScreen;
  vec2 src = uv;
  if (uLens.x > 0.5) {
    vec2 d = (uv - 0.5) * vec2(uScreen.x / uScreen.y, 1.0);
    float r2 = dot(d, d);
    // Barrel for positive intensity (the middle magnified, the edges squeezed), pincushion for
    // negative; the scale zooms the result.
    float k = 2.0 * uLens.y;
    vec2 bent = (k >= 0.0 ? d / (1.0 + k * r2) : d * (1.0 - k * r2)) / max(uLens.z, 0.01);
    src = bent / vec2(uScreen.x / uScreen.y, 1.0) + 0.5;
  }
  vec3 c = texture(uTex, src).rgb;
  if (uBloomOn.x > 0.5) c += texture(uBloom, src).rgb * uBloomOn.y;
  if (uGrade.w > 0.5) {
    c *= uGrade.x * uFilter;
    c = (c - 0.5) * uGrade.y + 0.5;
    float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = mix(vec3(l), c, uGrade.z);
  }
  if (uVignette.x > 0.5) {
    vec2 d = (uv - 0.5) * vec2(uScreen.x / uScreen.y, 1.0);
    float r = length(d) * 1.2;
    float inner = 0.75 * (1.0 - uVignette.z);
    c *= 1.0 - uVignette.y * smoothstep(inner, inner + max(uVignette.z, 0.01) + 0.25, r);
  }
  c = clamp(c, 0.0, 1.0);
  if (uBlend > 0.0) c = mix(c, texture(uHistory, uv).rgb, uBlend);
  fragColor = vec4(c, 1.0);
})";
    // Bright pass: what exceeds the threshold, softly, into a smaller copy.
    static const char* brightFs = R"(#version 330 core
uniform sampler2D uTex;
uniform vec2 uSize;      // of the target
uniform float uThreshold;
out vec4 fragColor;
void main() {
  vec3 c = texture(uTex, gl_FragCoord.xy / uSize).rgb;
  float b = max(c.r, max(c.g, c.b));
  float knee = max(uThreshold * 0.5, 0.0001);
  float soft = clamp(b - uThreshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 0.0001);
  float w = max(soft, b - uThreshold) / max(b, 0.0001);
  fragColor = vec4(c * w, 1.0);
})";
    // Both weight sets add up to about 1, so blurring keeps the brightness: 0.4 + 2 * (0.24 +
    // 0.06) = 1 for the fast set. Changed weights would make bloom brighter or darker with each
    // pass.
    static const char* blurFs = R"(#version 330 core
uniform sampler2D uTex;
uniform vec2 uSize;      // of the target (and the source)
uniform vec2 uStep;      // the taps' spacing along the blur's axis
uniform int uTaps;       // 2 (fast) or 4 taps on each side
out vec4 fragColor;
void main() {
  vec2 uv = gl_FragCoord.xy / uSize;
  float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
  float wf[3] = float[](0.4, 0.24, 0.06);
  vec3 c;
  if (uTaps <= 2) {
    c = texture(uTex, uv).rgb * wf[0];
    for (int i = 1; i <= 2; ++i)
      c += (texture(uTex, uv + uStep * float(i)).rgb + texture(uTex, uv - uStep * float(i)).rgb) * wf[i];
  } else {
    c = texture(uTex, uv).rgb * w[0];
    for (int i = 1; i <= 4; ++i)
      c += (texture(uTex, uv + uStep * float(i)).rgb + texture(uTex, uv - uStep * float(i)).rgb) * w[i];
  }
  fragColor = vec4(c, 1.0);
})";
    // Each program is tried only if the one before it linked, and all three are needed even when
    // bloom is off.
    postProgram_ = LinkFullScreen(fs, "Post-processing");
    brightProgram_ = postProgram_ ? LinkFullScreen(brightFs, "Bloom bright pass") : 0;
    blurProgram_ = brightProgram_ ? LinkFullScreen(blurFs, "Bloom blur") : 0;
    if (!postProgram_ || !brightProgram_ || !blurProgram_) {
      postFailed_ = true;
      return false;
    }
    glGenVertexArrays(1, &postVao_);
    return true;
  }

  // A colour texture of the size with a framebuffer around it (made again when the size changes).
  struct PostTarget {
    // The fbo stays 0 for targets that are filled by copying from the screen and not drawn into.
    GLuint texture = 0, fbo = 0;
    int w = 0, h = 0;
  };
  static void EnsurePostTarget(PostTarget& t, int w, int h, bool framebuffer) {
    // Leaves early without binding anything, so callers bind the texture themselves. After a size
    // change the storage is new and its contents undefined until the caller fills it.
    if (t.texture && t.w == w && t.h == h) return;
    if (!t.texture) glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Blur taps and bent samples fall outside 0 to 1 near the borders. Clamping repeats the edge
    // pixel there; wrapping would bring in colour from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.w = w;
    t.h = h;
    if (framebuffer) {
      if (!t.fbo) glGenFramebuffers(1, &t.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  }

  // The caller sets the program's uniforms and binds its textures first. Framebuffer 0 draws to
  // the window, and the framebuffer given stays bound on return, which DrawPostProcess relies on
  // for its history copy.
  void DrawFullScreen(GLuint program, GLuint fbo, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    glUseProgram(program);
    glBindVertexArray(postVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }

  void DrawBloom(const PostProcessRecord& post, int width, int height) {
    // A quarter-size copy blurred twice each way; fast mode: an eighth-size copy, blurred once
    // with fewer taps. Both reach about 24 pixels of the screen around a bright part.
    const int div = post.bloomFastMode ? 8 : 4;
    // The floor of 1 keeps tiny windows working: a width of 5 divided by 8 would give a texture of
    // size 0.
    const int bw = std::max(1, width / div), bh = std::max(1, height / div);
    EnsurePostTarget(bloom_[0], bw, bh, true);
    EnsurePostTarget(bloom_[1], bw, bh, true);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, post_.texture);
    glUseProgram(brightProgram_);
    glUniform1i(glGetUniformLocation(brightProgram_, "uTex"), 0);
    glUniform2f(glGetUniformLocation(brightProgram_, "uSize"), static_cast<float>(bw), static_cast<float>(bh));
    // The bright pass has a soft knee of half the threshold. With threshold 1, brightness 0.5 or
    // less gives nothing, exactly 1 keeps about an eighth, and well above it the excess over the
    // threshold is kept.
    glUniform1f(glGetUniformLocation(brightProgram_, "uThreshold"), post.bloomThreshold);
    DrawFullScreen(brightProgram_, bloom_[0].fbo, bw, bh);
    glUseProgram(blurProgram_);
    glUniform1i(glGetUniformLocation(blurProgram_, "uTex"), 0);
    glUniform2f(glGetUniformLocation(blurProgram_, "uSize"), static_cast<float>(bw), static_cast<float>(bh));
    glUniform1i(glGetUniformLocation(blurProgram_, "uTaps"), post.bloomFastMode ? 2 : 4);
    const GLint step = glGetUniformLocation(blurProgram_, "uStep");
    // Each pass goes across from bloom_[0] to bloom_[1] and then down back into bloom_[0], so the
    // result ends in bloom_[0] whatever the count. DrawPostProcess samples that one.
    for (int pass = 0; pass < (post.bloomFastMode ? 1 : 2); ++pass) {
      glBindTexture(GL_TEXTURE_2D, bloom_[0].texture);
      // Taps are 1.5 texels apart, so linear filtering averages neighbours between them. The reach
      // in screen pixels is the same for both modes: 4 taps * 1.5 * 4 = 24, and 2 taps * 1.5 * 8 =
      // 24.
      glUniform2f(step, 1.5f / static_cast<float>(bw), 0);
      DrawFullScreen(blurProgram_, bloom_[1].fbo, bw, bh);
      glBindTexture(GL_TEXTURE_2D, bloom_[1].texture);
      glUniform2f(step, 0, 1.5f / static_cast<float>(bh));
      DrawFullScreen(blurProgram_, bloom_[0].fbo, bw, bh);
    }
  }

  void DrawPostProcess(const PostProcessRecord& post, int width, int height, uint64_t frame) {
    if (width <= 0 || height <= 0 || !EnsurePostProgram()) return;
    // The last camera's items leave their own state behind. Depth, blending, culling or a scissor
    // box left on could reject or alter the full-screen triangle.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    EnsurePostTarget(post_, width, height, false);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, post_.texture);
    // A texture can't be sampled while the pass writes the buffer it came from, so the window's
    // picture is copied first.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
    // Runs before the final pass is set up, because it changes the program, the framebuffer and
    // the texture on unit 0. Everything the final pass needs is bound again below.
    if (post.bloom) DrawBloom(post, width, height);
    // The frames before blend in only when the last frame drew them at this size.
    const bool history = post.motionBlur && history_.texture && history_.w == width && history_.h == height &&
                         historyFrame_ + 1 == frame;
    glUseProgram(postProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, post_.texture);
    glActiveTexture(GL_TEXTURE1);
    // When an effect is off its sampler still gets a real texture. The flags uBloomOn and uBlend
    // keep the shader from using it.
    glBindTexture(GL_TEXTURE_2D, post.bloom ? bloom_[0].texture : post_.texture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, history ? history_.texture : post_.texture);
    glUniform1i(glGetUniformLocation(postProgram_, "uTex"), 0);
    glUniform1i(glGetUniformLocation(postProgram_, "uBloom"), 1);
    glUniform1i(glGetUniformLocation(postProgram_, "uHistory"), 2);
    glUniform2f(glGetUniformLocation(postProgram_, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    // The settings become factors here: exposure counts in stops, so 1 doubles the light; contrast
    // 20 gives 1.2; saturation -100 gives 0, which is grey.
    glUniform4f(glGetUniformLocation(postProgram_, "uGrade"), std::exp2(post.postExposure), 1 + post.contrast / 100,
                1 + post.saturation / 100, post.colorGrading ? 1.0f : 0.0f);
    glUniform3f(glGetUniformLocation(postProgram_, "uFilter"), post.colorFilter.r, post.colorFilter.g, post.colorFilter.b);
    glUniform3f(glGetUniformLocation(postProgram_, "uVignette"), post.vignette ? 1.0f : 0.0f, post.vignetteIntensity,
                post.vignetteSmoothness);
    glUniform3f(glGetUniformLocation(postProgram_, "uLens"), post.lensDistortion ? 1.0f : 0.0f,
                post.lensDistortionIntensity / 100, post.lensDistortionScale);
    glUniform2f(glGetUniformLocation(postProgram_, "uBloomOn"), post.bloom ? 1.0f : 0.0f, post.bloomIntensity);
    // A shutter angle of 360 gives the earlier frames half the weight, and 180 gives 0.5 * 180 /
    // 360 = 0.25. The history already contains its own history, so older frames fade by that
    // factor each time: 0.25, then 0.0625.
    glUniform1f(glGetUniformLocation(postProgram_, "uBlend"), history ? 0.5f * post.motionBlurShutterAngle / 360 : 0.0f);
    DrawFullScreen(postProgram_, 0, width, height);
    glActiveTexture(GL_TEXTURE0);
    if (post.motionBlur) {
      // The window's buffer is still bound for reading after the full-screen pass, so this saves
      // the finished picture, before the UI is drawn over it. A new size gets fresh storage here
      // and is blended from the next frame on.
      EnsurePostTarget(history_, width, height, false);
      glBindTexture(GL_TEXTURE_2D, history_.texture);
      glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
      historyFrame_ = frame;
    }
  }

  // ---- [UI] ----
  // The UI list draws over everything, one call per batch: quads expanded to two triangles in one
  // streamed buffer, sampled as colour, coverage or distance field.
  bool EnsureUiProgram() {
    // Built at the first UI that has something to draw. A stage that fails to compile sets
    // uiFailed_, and the UI is then left out without further attempts.
    if (uiProgram_) return true;
    if (uiFailed_) return false;
    // Positions are pixels with the origin at the bottom left: on a screen 800 wide, x = 0 maps to
    // -1, 400 to 0 and 800 to 1.
    static const char* vs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
})";
    // In mode 0 the texture is colour, in mode 1 its red channel is coverage, and otherwise red is
    // a distance with the edge at 0.5. The edge is softened over the change per pixel, but at
    // least 0.02, so magnified glyphs keep a smooth border.
    static const char* fs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uMode;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  if (uMode == 0) fragColor = t * vColor;
  else if (uMode == 1) fragColor = vec4(vColor.rgb, vColor.a * t.r);
  else {
    float w = max(fwidth(t.r), 0.02);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(0.5 - w, 0.5 + w, t.r));
  }
})";
    std::string log;
    GLuint v = CompileStage(GL_VERTEX_SHADER, vs, "UI", log);
    GLuint f = v ? CompileStage(GL_FRAGMENT_SHADER, fs, "UI", log) : 0;
    if (!v || !f) {
      Log::Error("UI shader: {0}", log);
      uiFailed_ = true;
      return false;
    }
    uiProgram_ = glCreateProgram();
    glAttachShader(uiProgram_, v);
    glAttachShader(uiProgram_, f);
    glLinkProgram(uiProgram_);
    glDeleteShader(v);
    glDeleteShader(f);
    uiScreenLoc_ = glGetUniformLocation(uiProgram_, "uScreen");
    uiModeLoc_ = glGetUniformLocation(uiProgram_, "uMode");
    uiTexLoc_ = glGetUniformLocation(uiProgram_, "uTex");
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    // A vertex is eight floats, 32 bytes: position 2, uv 2, colour 4. DrawUi writes them in this
    // order, so the offsets below and its vert lambda change together.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    return true;
  }

  void DrawUi(const UiDrawList& ui, int width, int height) {
    if (ui.batchCount == 0 || !EnsureUiProgram()) return;
    // Keeps its capacity, so a steady UI stops allocating after the first frames.
    uiVertices_.clear();
    for (int i = 0; i < ui.quadCount; ++i) {
      const UiQuadRecord& q = ui.quads[static_cast<std::size_t>(i)];
      const float c[4] = {q.color.r, q.color.g, q.color.b, q.color.a};
      auto vert = [&](float x, float y, float u, float v) {
        uiVertices_.insert(uiVertices_.end(), {x, y, u, v, c[0], c[1], c[2], c[3]});
      };
      // The four corners (rotated or slanted quads keep their shape). Clockwise, as the rest of
      // our triangles; culling is off for UI anyway.
      const Vector2* p = q.corners;
      // The triangles are corners 0, 1, 2 and 0, 2, 3. Corner 0 takes the smallest uv, 1 moves up
      // in v, 2 has the largest of both and 3 moves back down in v; the record must list its
      // corners in that order.
      vert(p[0].x, p[0].y, q.uvMin.x, q.uvMin.y);
      vert(p[1].x, p[1].y, q.uvMin.x, q.uvMax.y);
      vert(p[2].x, p[2].y, q.uvMax.x, q.uvMax.y);
      vert(p[0].x, p[0].y, q.uvMin.x, q.uvMin.y);
      vert(p[2].x, p[2].y, q.uvMax.x, q.uvMax.y);
      vert(p[3].x, p[3].y, q.uvMax.x, q.uvMin.y);
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    // The UI depends on draw order alone. Later batches cover earlier ones, and depth is neither
    // tested nor written.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly. A half-transparent quad over
    // alpha 0 leaves 0.5; with the colour factors it would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    glUniform2f(uiScreenLoc_, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(uiTexLoc_, 0);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVertices_.size() * sizeof(float)), uiVertices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (int b = 0; b < ui.batchCount; ++b) {
      const UiBatchRecord& batch = ui.batches[static_cast<std::size_t>(b)];
      // Texture, sampling mode and clip come from the first element and hold for the whole batch,
      // so elements that differ in any of them must be in separate batches.
      const UiElementRecord& first = ui.elements[batch.firstElement];
      glBindTexture(GL_TEXTURE_2D, TextureFor(first.texture.get(), "white"));
      glActiveTexture(GL_TEXTURE0);
      // The enum's number goes straight to the shader's uMode, so its values must match the order
      // of the modes there.
      glUniform1i(uiModeLoc_, static_cast<int>(first.sampling));
      if (first.clipped) {
        // Negative clip sizes become 0, which draws nothing; glScissor would refuse them with an
        // error and leave the previous box in force.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(first.clip.x)), static_cast<GLint>(std::floor(first.clip.y)),
                  static_cast<GLsizei>(std::ceil(std::max(0.0f, first.clip.width))),
                  static_cast<GLsizei>(std::ceil(std::max(0.0f, first.clip.height))));
      }
      // Every quad became six vertices above, so quad 3 starts at vertex 18.
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstQuad * 6), static_cast<GLsizei>(batch.quadCount * 6));
      if (first.clipped) glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
  }

  // ---- [Textures and targets] ----
  GLuint TextureFor(Texture* tex, const std::string& fallback) {
    // Returns a GL name and does not promise that it is bound, so callers bind it themselves. When
    // it does upload, it binds on whichever unit is active at the time.
    Texture* t = tex ? tex : DefaultTexture(fallback.empty() ? "white" : fallback);
    // Render textures have their own creation path. Anything else is taken to be a Texture2D
    // without a check, so a further texture type needs a branch here.
    if (auto* rt = dynamic_cast<RenderTexture*>(t)) return Target(*rt).id;
    auto* t2 = static_cast<Texture2D*>(t);
    GpuTexture& g = textures_[t2->instanceSlot()];
    // Packs two counters into one number, so that a step of either one changes it: 2 and 5 give
    // 267.
    uint64_t rev = t2->uploadRevision() * 131 + t2->revision();
    if (g.id && g.revision == rev) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.revision = rev;
    glBindTexture(GL_TEXTURE_2D, g.id);
    // Once the CPU copy is gone there is nothing to send. The pixels already in GL stay, and just
    // the sampling parameters below are set again.
    if (t2->isReadable()) {
      GLenum fmt = t2->format() == TextureFormat::RGBA32 ? GL_RGBA : t2->format() == TextureFormat::RGB24 ? GL_RGB : GL_RED;
      GLenum internal = t2->format() == TextureFormat::RGBA32 ? GL_RGBA8 : t2->format() == TextureFormat::RGB24 ? GL_RGB8 : GL_R8;
      // GL expects rows padded to four bytes unless told otherwise. An RGB24 row three pixels wide
      // is 9 bytes, and the default would read it as 12 and shear the picture.
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), t2->width(), t2->height(), 0, fmt, GL_UNSIGNED_BYTE, t2->GetRawTextureData().data());
      if (t2->format() == TextureFormat::R8) {
        // A one-channel texture would read as red. The swizzle makes it grey with alpha 1 in every
        // shader.
        GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
      }
      if (t2->holdsMipChain()) {
        // The levels come with the pixels: each is sent as it is.
        const uint8_t* level = t2->GetRawTextureData().data();
        const std::size_t bpp = static_cast<std::size_t>(t2->bytesPerPixel());
        int w = t2->width(), h = t2->height();
        for (int i = 0; i < t2->mipmapCount(); ++i) {
          // Level 0 was sent above, so here it just moves the pointer on. An 8 x 4 texture goes 8
          // x 4, 4 x 2, 2 x 1, 1 x 1, and no side drops below 1.
          if (i > 0) glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(internal), w, h, 0, fmt, GL_UNSIGNED_BYTE, level);
          level += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * bpp;
          w = std::max(1, w / 2);
          h = std::max(1, h / 2);
        }
        // GL treats a texture as incomplete when levels up to its maximum are missing. Naming the
        // last level supplied lets a short chain be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t2->mipmapCount() - 1);
      } else if (t2->mipChain()) {
        glGenerateMipmap(GL_TEXTURE_2D);
      }
      // Must stay after the last read of the raw data, since the level pointer above points into
      // that copy.
      if (t2->dropCpuCopyPending()) t2->DropCpuCopy();
    }
    bool mips = t2->mipChain();
    // A mipmap filter on a texture without mipmaps makes it incomplete, and it would sample as
    // black, so those filters are chosen just when a chain exists.
    GLint minF = t2->filterMode() == FilterMode::Point ? GL_NEAREST
                 : mips ? (t2->filterMode() == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                        : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t2->filterMode() == FilterMode::Point ? GL_NEAREST : GL_LINEAR);
    auto wrap = [](TextureWrapMode m) -> GLint { return m == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap(t2->wrapModeU()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap(t2->wrapModeV()));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, wrap(t2->wrapModeW()));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, t2->mipMapBias());
    if (t2->anisoLevel() > 1 && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(t2->anisoLevel()));
    return g.id;
  }

  GpuTexture& Target(RenderTexture& rt) {
    GpuTexture& g = textures_[rt.instanceSlot()];
    // A render texture is made again when its size changes, and whatever was drawn in it is lost
    // then.
    if (g.fbo && g.w == rt.width() && g.h == rt.height()) return g;
    FreeTexture(g);
    g.w = rt.width();
    g.h = rt.height();
    glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.w, g.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.id, 0);
    if (rt.depth() > 0) {
      glGenRenderbuffers(1, &g.depth);
      glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
      // With a stencil, so outlines draw into textures as on the screen.
      if (rt.depth() == 16) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, g.w, g.h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, g.w, g.h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depth);
      }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("RenderTexture \"{0}\": the framebuffer is incomplete", rt.name());
    return g;
  }

  // Writes to the program in use, so glUseProgram(p.id) must come first. It runs for every draw,
  // because each program keeps uniform values of its own.
  void SetFrameUniforms(const Program& p, const CameraView& cam) {
    const FrameView& f = *frame_;
    glUniformMatrix4fv(p.view, 1, GL_FALSE, cam.view.data());
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, cam.projection.data());
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, cam.viewProjection.data());
    Matrix4x4 inv = cam.viewProjection.inverse();
    glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, inv.data());
    glUniform3f(p.cameraPos, cam.position.x, cam.position.y, cam.position.z);
    // The shader wants the direction towards the sun, so the light's own direction is negated.
    // Without a sun, up is a harmless unit vector, as the black colour cancels its term.
    Vector3 toSun = f.hasSun ? -f.sun.direction : Vector3::up;
    glUniform3f(p.sunDir, toSun.x, toSun.y, toSun.z);
    Color sc = f.hasSun ? f.sun.color : Color(0, 0, 0, 1);
    glUniform3f(p.sunColor, sc.r, sc.g, sc.b);
    glUniform3f(p.ambient, f.ambient.r, f.ambient.g, f.ambient.b);
    // The mode's number is compared with 1 and 2 in the GLSL preamble, so the enum must keep that
    // numbering. A camera with fog off sends 0.
    glUniform1i(p.fogMode, cam.fog ? static_cast<int>(f.fogMode) : 0);
    glUniform3f(p.fogColor, f.fogColor.r, f.fogColor.g, f.fogColor.b);
    glUniform3f(p.fogParams, f.fogDensity, f.fogStart, f.fogEnd);
    int n = static_cast<int>(f.pointLights.size());
    glUniform1i(p.plCount, n);
    // Room for four lights, 4 floats each for position and range and 3 for colour, the same limit
    // as the shader's arrays. The frame must not hold more than four.
    float pos[16] = {}, col[12] = {};
    for (int i = 0; i < n; ++i) {
      const LightView& l = f.pointLights[static_cast<std::size_t>(i)];
      pos[i * 4] = l.position.x, pos[i * 4 + 1] = l.position.y, pos[i * 4 + 2] = l.position.z, pos[i * 4 + 3] = l.range;
      col[i * 3] = l.color.r, col[i * 3 + 1] = l.color.g, col[i * 3 + 2] = l.color.b;
    }
    if (n > 0) {
      glUniform4fv(p.plPos, n, pos);
      glUniform3fv(p.plColor, n, col);
    }
    glUniform1f(p.time, f.time);
  }

  // Sets each declared property from the first source that has it: the property block, then the
  // material, then the shader's default. The program must be in use.
  void SetMaterialUniforms(const Program& p, const Shader& shader, const Material* m, const MaterialPropertyBlock* block,
                           bool instanced) {
    for (int i = 0; i < shader.GetPropertyCount(); ++i) {
      const ShaderProperty& prop = shader.GetProperty(i);
      // These are attributes in the instanced variant and arrive through UploadInstances.
      if (instanced && prop.instanced) continue;
      // ValueAt goes by index, which fits only when the material belongs to this very shader.
      // Otherwise the defaults apply, with a texture scale of 1 and offset of 0.
      MaterialValue v = m && m->shader() == &shader ? m->ValueAt(i) : MaterialValue{prop.type, prop.defaultValue, {}, {1, 1, 0, 0}};
      if (block)
        if (const MaterialValue* b = block->Find(prop.name)) {
          // The block replaces the value or the texture. A texture's scale and offset still come
          // from the material or the default.
          v.vector = b->vector;
          if (prop.type == ShaderPropertyType::Texture) v.texture = b->texture;
        }
      GLint loc = p.property[static_cast<std::size_t>(i)];
      switch (prop.type) {
        case ShaderPropertyType::Float: glUniform1f(loc, v.vector.x); break;
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector: glUniform4f(loc, v.vector.x, v.vector.y, v.vector.z, v.vector.w); break;
        case ShaderPropertyType::Texture: {
          int unit = p.textureUnit[static_cast<std::size_t>(i)];
          // The unit is selected before TextureFor, because an upload binds on the active unit.
          // This way it disturbs just the unit that is about to be bound anyway, and not a texture
          // set for an earlier property.
          glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
          glBindTexture(GL_TEXTURE_2D, TextureFor(v.texture.get(), prop.defaultTexture));
          glUniform1i(loc, unit);
          glUniform4f(p.propertyST[static_cast<std::size_t>(i)], v.scaleOffset.x, v.scaleOffset.y, v.scaleOffset.z, v.scaleOffset.w);
          break;
        }
      }
    }
    // A buffer unbound reads as zeros.
    for (std::size_t b = 0; b < shader.buffers().size() && b < p.buffer.size(); ++b) {
      const std::string& name = shader.buffers()[b];
      // A buffer in the block wins over one of the same name in the material.
      const GraphicsBuffer* buffer = block ? block->GetBuffer(name) : nullptr;
      if (!buffer && m) buffer = m->GetBuffer(name);
      const int unit = p.firstBufferUnit + static_cast<int>(b);
      const GLuint texture = BufferTextureFor(buffer);
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glBindTexture(GL_TEXTURE_BUFFER, texture);
      glUniform1i(p.buffer[b], unit);
    }
    // Code that binds textures elsewhere, such as an upload in Target, then works on unit 0 again.
    glActiveTexture(GL_TEXTURE0);
  }

  static GLenum GlCompare(CompareFunction f) {
    switch (f) {
      case CompareFunction::Never:
        return GL_NEVER;
      case CompareFunction::Equal:
        return GL_EQUAL;
      case CompareFunction::LessEqual:
        return GL_LEQUAL;
      case CompareFunction::Greater:
        return GL_GREATER;
      case CompareFunction::NotEqual:
        return GL_NOTEQUAL;
      case CompareFunction::GreaterEqual:
        return GL_GEQUAL;
      case CompareFunction::Always:
        return GL_ALWAYS;
      // Any value not listed is treated as the usual less-than test.
      default:
        return GL_LESS;
    }
  }

  // Sets every piece of state that a shader can choose, switching off what it doesn't use, so no
  // draw depends on the one before it.
  void ApplyState(const Shader& s, CompareFunction zTest) {
    glDepthFunc(GlCompare(zTest));
    if (s.stencil()) {
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GlCompare(s.stencilComp()), s.stencilRef(), 0xFF);
      GLenum pass = s.stencilPass() == StencilOp::Replace ? GL_REPLACE
                    : s.stencilPass() == StencilOp::Zero  ? GL_ZERO
                                                          : GL_KEEP;
      // Only a pixel that passes both the stencil and the depth test may change the stencil;
      // failing either keeps the old value.
      glStencilOp(GL_KEEP, GL_KEEP, pass);
      glStencilMask(0xFF);
    } else {
      glDisable(GL_STENCIL_TEST);
    }
    const GLboolean rgb = s.colorWrite() ? GL_TRUE : GL_FALSE;
    glColorMask(rgb, rgb, rgb, s.alphaWrite() ? GL_TRUE : GL_FALSE);
    if (s.blendAlpha()) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (s.blendAdditive()) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else {
      glDisable(GL_BLEND);
    }
    glDepthMask(s.zwrite() ? GL_TRUE : GL_FALSE);
    // The cull value 2 draws both sides, 1 hides front faces and anything else hides back faces.
    // Front means clockwise, as set in Open.
    if (s.cull() == 2) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(s.cull() == 1 ? GL_FRONT : GL_BACK);
    }
  }

  void DrawSky(const CameraView& cam) {
    const FrameView& f = *frame_;
    const Material* skyMat = f.skyMaterial;
    // A missing or unsupported sky shader is replaced by the built-in one. The sky material is
    // kept at this point and cleared further down only if the build fails.
    const Shader* s = skyMat && skyMat->shader() && skyMat->shader()->isSupported() ? skyMat->shader() : SkyShader();
    Program* p = &ProgramFor(*s, skyMat, false);
    if (!p->ok) {
      s = SkyShader();
      skyMat = nullptr;
      p = &ProgramFor(*s, nullptr, false);
      if (!p->ok) return;
    }
    glUseProgram(p->id);
    SetFrameUniforms(*p, cam);
    // The built-in sky takes its colours from the frame rather than from a material, so they are
    // set by name here.
    if (s == SkyShader() && !skyMat) {
      auto set = [&](const char* n, Color c) { glUniform4f(glGetUniformLocation(p->id, n), c.r, c.g, c.b, c.a); };
      set("_SkyColor", f.skyTop);
      set("_HorizonColor", f.skyHorizon);
      set("_GroundColor", f.skyGround);
      glUniform1f(glGetUniformLocation(p->id, "_Exponent"), 1.5f);
    } else {
      SetMaterialUniforms(*p, *s, skyMat, nullptr, false);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // The depth buffer was just cleared to 1. A sky placed at the far plane has depth 1 too, which
    // less-or-equal accepts and less-than would reject. Depth writes are off, so the scene drawn
    // later covers the sky.
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Depth writes go back on for what follows; DrawCamera resets the compare function itself.
    glDepthMask(GL_TRUE);
  }

  // ---- [Anti-aliasing] ----
  // The screen's cameras draw into a multisample colour and depth target of the chosen sample
  // count (clamped to what the driver offers) while anti-aliasing is on; made again when the count
  // or the screen size changes, freed when it is turned off.
  void EnsureScreenTarget(int w, int h) {
    // Runs each frame and normally ends at one of the early returns. A count below 2 is treated as
    // off, so a setting of 1 draws straight to the window.
    int samples = std::min(QualitySettings::antiAliasing, static_cast<int>(maxSamples_));
    if (samples < 2 || w <= 0 || h <= 0) samples = 0;
    if (samples && samples == failedSamples_) return;
    // With anti-aliasing off the size does not matter, because there is no target to fit.
    if (samples == screenSamples_ && (!samples || (w == screenW_ && h == screenH_))) return;
    FreeScreenTarget();
    failedSamples_ = 0;
    if (!samples) return;
    glGenFramebuffers(1, &screenFbo_);
    glGenRenderbuffers(1, &screenColor_);
    glGenRenderbuffers(1, &screenDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, screenColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, screenDepth_);
    // Depth must have the same sample count as colour, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, screenDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      if (!warnedMsaa_) Log::Warning("{0}x anti-aliasing is not available; drawing without it", samples);
      warnedMsaa_ = true;
      // Zeroes screenFbo_, so this frame's cameras already draw to the window's buffer instead.
      FreeScreenTarget();
      failedSamples_ = samples;  // not tried again until the setting changes
      return;
    }
    screenSamples_ = samples;
    screenW_ = w;
    screenH_ = h;
  }

  void FreeScreenTarget() {
    if (screenFbo_) glDeleteFramebuffers(1, &screenFbo_);
    if (screenColor_) glDeleteRenderbuffers(1, &screenColor_);
    if (screenDepth_) glDeleteRenderbuffers(1, &screenDepth_);
    // Zero is also GL's name for the window's framebuffer, so the cameras fall back to it without
    // a special case.
    screenFbo_ = screenColor_ = screenDepth_ = 0;
    screenSamples_ = screenW_ = screenH_ = 0;
  }

  void DrawCamera(const CameraView& cam) {
    if (cam.target) {
      GpuTexture& t = Target(*cam.target);
      glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    } else {
      // Either the multisample target or, when that is 0, the window itself.
      glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
    }
    glViewport(cam.x, cam.y, cam.width, cam.height);
    // glClear ignores the viewport but obeys the scissor box. Without it, the second camera of a
    // split screen would wipe the first one's half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(cam.x, cam.y, cam.width, cam.height);
    // Clears obey the write masks as well. The last item of the camera before may have turned
    // depth writes off, and the depth clear would then do nothing.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Each camera starts with a clear stencil, so one camera's outline masks leave the next alone.
    switch (cam.clearFlags) {
      case CameraClearFlags::Skybox:
        // Colour is not cleared, since the sky is drawn over the whole area next.
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        DrawSky(cam);
        break;
      case CameraClearFlags::SolidColor:
        glClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        glClear(GL_STENCIL_BUFFER_BIT);
        break;
    }
    glDepthFunc(GL_LESS);
    // Items are drawn in the order given, which transparent ones depend on; any sorting has to be
    // done before.
    for (const DrawItem& item : cam.items) DrawOne(cam, item);
    // What the next pass expects: every channel written, no stencil, the usual depth compare.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
  }

  void DrawOne(const CameraView& cam, const DrawItem& item) {
    const Shader* shader = item.shader;
    const Material* mat = item.material;
    // An indirect draw's instances find their data in its buffers: the program reads no instance
    // stream.
    const bool stream = item.instanced && !item.indirect;
    // A pointer, so that it can be moved to the error shader's program below.
    Program* p = &ProgramFor(*shader, mat, stream);
    if (!p->ok) {
      if (item.indirect) return;  // the error shader would draw every instance at the origin
      shader = ErrorShader();
      mat = nullptr;
      // Indirect draws have returned by now, so item.instanced equals stream here, and the
      // instance data uploaded below fits this program.
      p = &ProgramFor(*shader, nullptr, item.instanced);
      if (!p->ok) return;
    }
    SubMeshDescriptor sm = item.mesh->GetSubMesh(item.submesh);
    if (sm.indexCount == 0) return;
    // Comes before the vertex array is bound for drawing, because an upload inside binds its own
    // and leaves none bound.
    GpuMesh& gm = MeshFor(*item.mesh);
    glUseProgram(p->id);
    SetFrameUniforms(*p, cam);
    SetMaterialUniforms(*p, *shader, mat, item.block, stream);
    ApplyState(*shader, item.zTest);
    glBindVertexArray(gm.vao);
    GLenum type = gm.wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The arguments are index count, instance count, first index, base vertex and first instance.
    // They are read on the CPU and passed to a normal instanced call, as GL 3.3 has no indirect
    // draws.
    if (item.indirect) {
      // GL 3.3 has no base instance: gl_InstanceID counts from 0 whatever args[4] says.
      auto start = reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.args[2]) * (gm.wide ? 4u : 2u));
      // Placement is left to the shader, which reads it from the buffers; the identity keeps
      // QR_MODEL harmless if used.
      glUniformMatrix4fv(p->model, 1, GL_FALSE, Matrix4x4::identity.data());
      glDrawElementsInstancedBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(item.args[0]), type, start,
                                        static_cast<GLsizei>(item.args[1]), static_cast<GLint>(item.args[3]));
      glBindVertexArray(0);
      return;
    }
    auto offset = reinterpret_cast<void*>(static_cast<std::uintptr_t>(sm.indexStart) * (gm.wide ? 4u : 2u));
    if (item.instanced) {
      // Safe to do with the mesh's vertex array bound: the array-buffer binding it changes is not
      // part of that state.
      UploadInstances(item);
      glDrawElementsInstancedBaseVertex(GL_TRIANGLES, sm.indexCount, type, offset, item.count, sm.baseVertex);
    } else {
      glUniformMatrix4fv(p->model, 1, GL_FALSE, item.matrices->data());
      glDrawElementsBaseVertex(GL_TRIANGLES, sm.indexCount, type, offset, sm.baseVertex);
    }
    glBindVertexArray(0);
  }

  void UploadInstances(const DrawItem& item) {
    std::size_t n = static_cast<std::size_t>(item.count);
    // Instances are packed here first and sent in one call. The vector keeps its memory between
    // draws.
    staging_.resize(n * (16 + 4 * kMaxInstancedProperties));
    for (std::size_t i = 0; i < n; ++i) {
      float* d = &staging_[i * (16 + 4 * kMaxInstancedProperties)];
      std::memcpy(d, item.matrices[i].data(), 64);
      // The source holds kMaxInstancedProperties values for every instance, even if the shader
      // declares fewer, so the step is the same for all shaders. Without values the space is
      // zeroed, or data from an earlier draw would remain.
      if (item.instanceValues) std::memcpy(d + 16, &item.instanceValues[i * kMaxInstancedProperties], 16 * kMaxInstancedProperties);
      else std::memset(d + 16, 0, 16 * kMaxInstancedProperties);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Doubling keeps regrowth rare: 1000 instances take it from 256 to 512 to 1024. It does not
    // shrink again.
    if (n > instanceCapacity_) {
      while (instanceCapacity_ < n) instanceCapacity_ *= 2;
    }
    // Orphan the old storage so the driver need not wait for draws still reading it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * kInstanceStride), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * kInstanceStride), staging_.data());
  }

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoStarted_ = false;
  bool quit_ = false;
  bool lost_ = false;
  // The start value differs from every allowed interval, so the first Draw asks the driver once.
  int swapInterval_ = -1;  // the interval last asked of the driver
  std::deque<GLsync> fences_;  // one per presented frame the GPU may not have finished
  GLint maxSamples_ = 0;
  // All zero while anti-aliasing is off.
  GLuint screenFbo_ = 0, screenColor_ = 0, screenDepth_ = 0;  // the multisample screen target
  int screenSamples_ = 0, screenW_ = 0, screenH_ = 0;
  int failedSamples_ = 0;  // a count the driver refused
  bool warnedMsaa_ = false;
  bool simulatedLoss_ = false;
  bool robust_ = false;
  bool warnedError_ = false;
  std::string name_;
  const FrameView* frame_ = nullptr;
  std::unordered_map<uint64_t, Program> programs_;
  std::unordered_map<uint32_t, GpuMesh> meshes_;
  std::unordered_map<uint32_t, GpuTexture> textures_;
  std::unordered_map<uint32_t, GpuBuffer> buffers_;
  GLuint instanceVbo_ = 0;
  // Counted in instances, not bytes.
  std::size_t instanceCapacity_ = 0;
  GLuint emptyVao_ = 0;
  GLuint uiProgram_ = 0, uiVao_ = 0, uiVbo_ = 0;
  GLuint postProgram_ = 0, brightProgram_ = 0, blurProgram_ = 0, postVao_ = 0;
  // post_ holds the copy of the screen, history_ the last finished frame for motion blur, and the
  // bloom_ pair the small blurred pictures.
  PostTarget post_, history_, bloom_[2];
  // The number of the frame saved in history_. It counts as usable only in the very next frame.
  uint64_t historyFrame_ = 0;
  bool postFailed_ = false;
  GLint uiScreenLoc_ = -1, uiModeLoc_ = -1, uiTexLoc_ = -1;
  bool uiFailed_ = false;
  std::vector<float> uiVertices_;
  std::vector<float> staging_;
  std::vector<Vector3> uv3_;  // a mesh's uv channel 3 while it is uploaded
};

}  // namespace

Result<std::unique_ptr<Backend>> CreateGlBackend(const RenderOptions& options) {
  auto b = std::make_unique<GlBackend>();
  // On failure the half-opened backend is destroyed on return, and its destructor releases what
  // Open had obtained. The SDL error text was already copied into the status by then.
  Status st = b->Open(options);
  if (!st) return st.error();
  // Converted to the base pointer first, so the return needs just one step into Result.
  std::unique_ptr<Backend> out = std::move(b);
  return out;
}

}  // namespace engine::render
