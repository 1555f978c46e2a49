#pragma once
// Grass around the player: the ground is cut into square chunks; each chunk within reach of the
// camera's chunk gets a fixed number of blades scattered onto flat, high enough "Ground" by rays,
// kept while the chunk stays in reach, and every blade is drawn from one list of matrices.
//
// Drawing: where the device has the buffer-fed instanced path (SystemInfo::supportsComputeShaders)
// all blades go in one indirect instanced draw; elsewhere they are merged into batch meshes of the
// blade mesh (each under 65,536 vertices) drawn with the "GrassBatched" shader.
#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"
#include "engine/render/render.h"

struct GrassInstance {
  engine::Vector3 position;
  float rotationY = 0;  // degrees
};

struct GrassData {
  engine::Matrix4x4 transform;  // 64 bytes: the GPU buffer's element
};

class GrassChunkManager : public engine::Component {
 public:
  engine::Handle<engine::Mesh> grassMesh;
  engine::Handle<engine::Material> grassMaterial;
  int grassPerChunk = 500;
  int chunkSize = 16;
  int renderDistance = 3;
  float yThreshold = 7;
  int layerMask = ~0;
  bool testWithoutPlayer = false;  // the menu's grass: stays where it is placed
  int currentGrassPerChunk = 500;
  engine::Vector2Int currentChunk;
  std::map<std::pair<int, int>, std::vector<GrassInstance>> precomputedGrassPositions;
  std::vector<GrassData> allGrassDataList;
  engine::Handle<engine::GraphicsBuffer> allGrassBuffer;  // allGrassDataList on the GPU, "_GrassBuffer"
  engine::Handle<engine::GraphicsBuffer> argsBuffer;      // the five indirect draw arguments
  std::array<uint32_t, 5> args{};  // index count, instance count, index start, base vertex, 0
  std::vector<engine::Matrix4x4> fallbackMatrices;
  std::vector<engine::Handle<engine::Mesh>> fallbackMeshes;
  bool fallbackDirty = true;
  bool fallbackMeshErrorLogged = false;
  engine::Handle<engine::Material> fallbackMaterial;
  engine::Handle<engine::Material> fallbackSourceMaterial;
  int androidGrassDrawChecks = 0;  // the grass probe's count of diagnostic lines still to log

  // The saved "grass_quality" when the save manager's settings exist (the run layer installs it).
  static inline std::function<std::optional<int>()> savedGrassQuality;
  // The settings' announcement of a changed setting (CurrentSettings::A_SettingUpdated, installed by
  // the run layer): "grass_quality" with a whole number rebuilds the grass at that quality.
  static inline engine::Event<const std::string&, const std::any&, const std::any&>* settingUpdated = nullptr;
  void OnSettingUpdated(const std::string& name, const std::any& oldValue, const std::any& value);

  void Set(engine::Material* material, int perChunk);
  void UpdateGrassQuality(int quality);
  // Drops the chunks out of reach of currentChunk, scatters the empty ones in its square and
  // rebuilds the blade lists.
  void UpdateChunks();
  void ScatterChunk(engine::Vector2Int chunk);
  void RebuildBuffers();
  void RebuildFallbackMeshes();
  int BladeCount() const { return static_cast<int>(allGrassDataList.size()); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Draw();
  void DrawFallback();
  void SetPlayerProperties(engine::Material& m) const;
  static bool HasBufferPath();
  void ReleaseBuffer(engine::Handle<engine::GraphicsBuffer>& buffer);
  void EnsureArgsBuffer();
  engine::MaterialPropertyBlock block_;  // binds "_GrassBuffer" for the indirect draw
  engine::Event<const std::string&, const std::any&, const std::any&>* subscribedTo_ = nullptr;
  bool hasChunk_ = false;
};
