#pragma once
// The desktop edition's texture atlases in place of the game's textures of the same names. With an
// active generation that holds them, the stored pixels are loaded and verified once; then every
// loaded material is looked through two frames after each scene load and, in slices of at most 64
// materials and 1.5 ms a frame, every 3 s of real time: a texture slot showing one of the known
// textures at its known size, format and levels is pointed at a replacement built from the stored
// pixels with the game texture's sampling settings. Destroying the runtime puts every slot back.
//
// Index: [Runtime]
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/render/render.h"
#include "engine/routines/routines.h"

class AndroidOriginalAtlasRuntime : public engine::Component {
 public:
  static constexpr std::string_view kObjectName = "Original atlas runtime";
  static constexpr std::string_view ProbeExtra = "quillrun_original_atlas_runtime_probe";
  static constexpr int SliceMaterials = 64;
  static constexpr double SliceSeconds = 0.0015;
  static constexpr float ScanInterval = 3.0f;  // real seconds between periodic scans

  // The slice clock in seconds: a monotonic clock unless a test steps it.
  static inline std::function<double()> timestamp;
  QR_SCOPE(Process, timestamp);

  struct Key {
    std::string atlas;
    engine::GraphicsFormat format;
    engine::FilterMode filter;
    engine::TextureWrapMode wrapU, wrapV, wrapW;
    int aniso;
    float bias;
    auto operator<=>(const Key&) const = default;
  };
  struct Binding {
    engine::Handle<engine::Material> material;
    std::string property;
    engine::Handle<engine::Texture> game;
    engine::Handle<engine::Texture2D> replacement;
  };

  std::map<std::string, std::string> raw;  // atlas name -> verified pixels
  std::map<Key, engine::Handle<engine::Texture2D>> replacements;
  std::vector<Binding> bindings;

  static void Install();
  static void RegisterStartupHook();

  void Start() override;
  void OnDestroy() override;
  void OnSceneLoaded(engine::Scene scene, engine::LoadSceneMode mode);

  void Scan();
  void BindMaterial(engine::Material* material, std::map<std::string, int>& counts);
  void PruneBindings();
  void LogCounts(const std::map<std::string, int>& counts);

 private:
  engine::Routine ScanSoon();
  engine::Routine ScanPeriodically();
  static double Now();
  bool subscribed_ = false;
};
