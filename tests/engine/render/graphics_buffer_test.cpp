// Graphics buffers and the indirect instanced draw on the null backend: what a buffer accepts, what
// the draw refuses, and what the frame records of the draw it makes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/loop/loop.h"
#include "engine/render/render.h"

namespace engine {
namespace {

// Checks which buffers can be made and written, which indirect instanced draws are accepted, and
// what the null backend records of them. The fixture brings up a headless renderer, compiles the
// shader below and adds a camera before a test body runs. A draw test queues a call with
// DrawMeshInstancedIndirect, builds the frame with RenderFrame and reads the result through
// IndirectBatches, so the order of queueing, writing arguments and rendering decides what is seen.
const char* kBufferShader = R"(@shader Test/Buffered
@property _Color Color 1 1 1 1
@buffer _Things
@vertex
void main() {
  mat4 m = mat4(texelFetch(_Things, gl_InstanceID * 4), texelFetch(_Things, gl_InstanceID * 4 + 1),
                texelFetch(_Things, gl_InstanceID * 4 + 2), texelFetch(_Things, gl_InstanceID * 4 + 3));
  gl_Position = qr_ViewProj * (m * vec4(qr_Vertex, 1.0));
}
@fragment
out vec4 qr_FragColor;
void main() { qr_FragColor = _Color; }
)";

class GraphicsBufferTest : public ::testing::Test {
 protected:
  // A fatal failure here, such as a shader that does not compile, makes gtest skip the test body,
  // so tests may use shader without checking it.
  void SetUp() override {
    Engine::Reset();
    RenderOptions o;
    o.headless = true;
    o.width = 320;
    o.height = 180;
    ASSERT_EQ(RenderSystem::Initialize(o), RenderBackend::Null);
    auto s = Shader::Compile(kBufferShader, "buffered.shader");
    ASSERT_TRUE(s) << s.message();
    shader = *s;
    GameObject* cam = GameObject::Create("Main Camera");
    // The camera looks along +Z from z = -10, so bounds around the origin are in view and bounds
    // around z = -40 are behind it.
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
  }
  void TearDown() override {
    Engine::Reset();
    RenderSystem::Shutdown();
  }
  // Five 32-bit values, 20 bytes in all: index count, instance count, first index, base vertex,
  // and a fifth that stays 0 in these tests.
  GraphicsBuffer* Args(std::array<uint32_t, 5> values) {
    auto made = GraphicsBuffer::Create(GraphicsBufferTarget::IndirectArguments, 5, 4);
    EXPECT_TRUE(made) << made.message();
    EXPECT_TRUE((*made)->SetData(std::span<const uint32_t>(values)));
    return *made;
  }
  // One 64-byte element is one matrix, which the shader reads as four texels: instance 2 fetches
  // texels 8 to 11. A batch record reports n for the buffer, so different sizes tell two buffers
  // apart.
  GraphicsBuffer* Matrices(int n) {
    auto made = GraphicsBuffer::Create(GraphicsBufferTarget::Structured, n, 64);
    EXPECT_TRUE(made) << made.message();
    std::vector<Matrix4x4> m;
    for (int i = 0; i < n; ++i) m.push_back(Matrix4x4::Translate({static_cast<float>(i), 0, 0}));
    EXPECT_TRUE((*made)->SetData(std::span<const Matrix4x4>(m)));
    return *made;
  }
  // The pointers lead into the last frame's record, so the list has to be gathered again after
  // another RenderFrame.
  std::vector<const BatchRecord*> IndirectBatches() const {
    std::vector<const BatchRecord*> out;
    for (const CameraRecord& c : RenderSystem::lastFrame().cameras)
      for (const BatchRecord& b : c.batches)
        if (b.indirect) out.push_back(&b);
    return out;
  }
  Shader* shader = nullptr;
};

TEST_F(GraphicsBufferTest, ABufferTakesWholeElementsThatFitAndIsGoneOnceReleased) {
  struct Case {
    GraphicsBufferTarget target;
    int count, stride;
    bool made;
  };
  // An empty buffer is refused, and so are strides of 6, which is no multiple of 4, and 4096.
  for (const Case c : {Case{GraphicsBufferTarget::Structured, 10, 64, true},
                       Case{GraphicsBufferTarget::Structured, 0, 64, false},
                       Case{GraphicsBufferTarget::Structured, 3, 6, false},
                       Case{GraphicsBufferTarget::Structured, 3, 4096, false},
                       Case{GraphicsBufferTarget::IndirectArguments, 5, 4, true}})
    EXPECT_EQ(static_cast<bool>(GraphicsBuffer::Create(c.target, c.count, c.stride)), c.made)
        << c.count << " x " << c.stride;

  // Four elements of 8 bytes make 32 bytes. SetData counts its start in elements while ReadUInt
  // takes a byte offset: four uints are two elements, and from element 2 they fill bytes 16 to 31.
  GraphicsBuffer* b = *GraphicsBuffer::Create(GraphicsBufferTarget::Structured, 4, 8);
  const uint32_t two[] = {7, 8, 9, 10};
  EXPECT_TRUE(b->SetData(std::span<const uint32_t>(two), 2)) << "elements 2 and 3";
  EXPECT_EQ(b->ReadUInt(16), 7u);
  EXPECT_EQ(b->ReadUInt(28), 10u);
  EXPECT_EQ(b->ReadUInt(0), 0u);
  EXPECT_EQ(b->ReadUInt(32), 0u) << "past the end";
  const uint64_t revision = b->revision();
  // Element 3 starts at byte 24, and 16 more bytes would end at 40, past the 32 available.
  EXPECT_FALSE(b->SetData(std::span<const uint32_t>(two), 3)) << "one element too many";
  const uint32_t half[] = {1};
  EXPECT_FALSE(b->SetData(std::span<const uint32_t>(half))) << "half an element";
  EXPECT_EQ(b->revision(), revision);
  EXPECT_EQ(b->ReadUInt(28), 10u) << "a refused copy changes nothing";
  // The handle is taken before Release because it, unlike the raw pointer, turns false once the
  // buffer is gone.
  Handle<GraphicsBuffer> held = b;
  b->Release();
  EXPECT_FALSE(held);
}

TEST_F(GraphicsBufferTest, AnIndirectDrawIsOneRecordedCallOfItsArgumentsInstancesWithItsBuffers) {
  Mesh* cube = Mesh::GetPrimitive(PrimitiveType::Cube);
  const SubMeshDescriptor sub = cube->GetSubMesh(0);
  Material* material = Material::Create(shader);
  GraphicsBuffer* onMaterial = Matrices(3);
  GraphicsBuffer* onBlock = Matrices(6);
  material->SetBuffer("_Things", onMaterial);
  // Six instances are asked for although the material's buffer has three elements: the record
  // keeps both numbers, since the instance count comes from the arguments alone.
  const std::array<uint32_t, 5> args = {static_cast<uint32_t>(sub.indexCount), 6, 0, 0, 0};
  GraphicsBuffer* arguments = Args(args);
  const Bounds bounds({0, 0, 0}, {20, 4, 20});
  ASSERT_TRUE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, bounds, arguments));
  RenderSystem::RenderFrame();
  auto drawn = IndirectBatches();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->instanceCount, 6);
  EXPECT_EQ(drawn[0]->args, args);
  EXPECT_EQ(drawn[0]->bounds, bounds);
  EXPECT_TRUE(drawn[0]->matrices.empty());
  ASSERT_EQ(drawn[0]->buffers.size(), 1u);
  EXPECT_EQ(drawn[0]->buffers[0], (std::pair<std::string, int>("_Things", 3)));
  EXPECT_EQ(RenderSystem::lastFrame().cameras[0].drawCalls, 2) << "the sky and the one draw";

  // The arguments are read as the frame is built; a property block's buffer wins.
  MaterialPropertyBlock block;
  block.SetBuffer("_Things", onBlock);
  ASSERT_TRUE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, bounds, arguments, 0, &block));
  const uint32_t four = 4;
  // Overwrites element 1, the instance count, after the draw was queued. The frame then records 4
  // instances instead of 6, while the index count in element 0 stays.
  ASSERT_TRUE(arguments->SetData(std::span<const uint32_t>(&four, 1), 1));
  RenderSystem::RenderFrame();
  drawn = IndirectBatches();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->instanceCount, 4);
  EXPECT_EQ(drawn[0]->buffers[0].second, 6);

  // It lasts one frame.
  RenderSystem::RenderFrame();
  EXPECT_TRUE(IndirectBatches().empty());

  // Nothing is drawn out of view, with no instances, with an index range past the mesh, or once
  // the arguments are released.
  struct Case {
    const char* why;
    std::array<uint32_t, 5> args;
    Bounds bounds;
  };
  const uint32_t n = static_cast<uint32_t>(sub.indexCount);
  for (const Case& c :
       {Case{"behind the camera", args, Bounds({0, 0, -40}, {4, 4, 4})},
        Case{"no instances", {n, 0, 0, 0, 0}, bounds}, Case{"indices past the mesh", {n, 2, 6, 0, 0}, bounds},
        Case{"vertices past the mesh", {n, 2, 0, static_cast<uint32_t>(cube->vertexCount()), 0}, bounds}}) {
    // The call succeeds in all four cases, because view and argument contents are judged only when
    // the frame is built. n covers the whole sub-mesh, so starting at index 6 runs past the end,
    // and a base vertex equal to vertexCount moves even index 0 off the mesh.
    ASSERT_TRUE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, c.bounds, Args(c.args)));
    RenderSystem::RenderFrame();
    EXPECT_TRUE(IndirectBatches().empty()) << c.why;
  }
  ASSERT_TRUE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, bounds, arguments));
  // The arguments still hold 4 instances, so the empty frame is due to the release alone.
  arguments->Release();
  RenderSystem::RenderFrame();
  EXPECT_TRUE(IndirectBatches().empty()) << "arguments released";

  // Refused at once: no args buffer, a structured one, too short from its offset.
  GraphicsBuffer* more = Args(args);
  EXPECT_FALSE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, bounds, nullptr));
  EXPECT_FALSE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, bounds, onMaterial));
  EXPECT_FALSE(Graphics::DrawMeshInstancedIndirect(cube, 0, material, bounds, more, 4));
  EXPECT_FALSE(Graphics::DrawMeshInstancedIndirect(cube, 1, material, bounds, more));
  EXPECT_FALSE(Graphics::DrawMeshInstancedIndirect(cube, 0, nullptr, bounds, more));
}

TEST_F(GraphicsBufferTest, ADeviceSwitchedOffHasNoBuffersOrIndirectDrawsUntilItsRendererEnds) {
  EXPECT_TRUE(SystemInfo::supportsComputeShaders());
  // Made while the device still supports buffers, so that the draw below is refused for the switch
  // and not for missing arguments.
  GraphicsBuffer* arguments = Args({36, 1, 0, 0, 0});
  SystemInfo::SetComputeShadersSupported(false);
  EXPECT_FALSE(SystemInfo::supportsComputeShaders());
  EXPECT_FALSE(GraphicsBuffer::Create(GraphicsBufferTarget::Structured, 1, 64));
  EXPECT_FALSE(Graphics::DrawMeshInstancedIndirect(Mesh::GetPrimitive(PrimitiveType::Cube), 0,
                                                   Material::Create(shader), Bounds(), arguments));
  RenderSystem::Shutdown();
  EXPECT_TRUE(SystemInfo::supportsComputeShaders()) << "the switch ends with its renderer";
}

TEST_F(GraphicsBufferTest, ShadersDeclareBuffersOnceAndMaterialsCopyTheirBindings) {
  EXPECT_EQ(shader->buffers(), std::vector<std::string>{"_Things"});
  EXPECT_FALSE(shader->HasProperty("_Things"));
  // Refused in turn: a buffer declared twice, a name shared by a property and a buffer, and a
  // buffer line without a name.
  for (const char* broken :
       {"@shader T/A\n@buffer _B\n@buffer _B\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
        "@shader T/B\n@property _B Float 1\n@buffer _B\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
        "@shader T/C\n@buffer\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n"})
    EXPECT_FALSE(Shader::Compile(broken, "broken.shader")) << broken;
  Material* material = Material::Create(shader);
  GraphicsBuffer* b = Matrices(2);
  material->SetBuffer("_Things", b);
  // The clone holds the same buffer pointer, not a copy of the contents, so a later write to the
  // buffer concerns both materials.
  EXPECT_EQ(Material::Clone(*material)->GetBuffer("_Things"), b);
  material->SetBuffer("_Things", nullptr);
  EXPECT_EQ(material->GetBuffer("_Things"), nullptr);
}

}  // namespace
}  // namespace engine
