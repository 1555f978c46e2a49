#pragma once
// Render-module private: the live component lists and the screen state.
#include <optional>
#include <vector>

#include "engine/render/render_internal.h"

namespace engine::render {

struct Registries {
  std::vector<Camera*> cameras;
  std::vector<Renderer*> renderers;
  std::vector<Light*> lights;
  std::vector<PostProcessVolume*> volumes;  // enabled, in the order they were enabled
  std::vector<ParticleSystem*> particleSystems;  // enabled, in enabling order
  uint64_t nextCameraId = 0;
  uint64_t renderedFrame = 0;
  uint64_t drawEpoch = 0;  // moves at the start of every drawn frame (skinned meshes pose again)
  int screenWidth = 1280;
  int screenHeight = 720;
  bool fullScreen = false;
  FullScreenMode fullScreenMode = FullScreenMode::Windowed;  // fullScreen is any mode but Windowed
  std::optional<Rect> safeArea;
  std::optional<std::vector<Resolution>> resolutions;  // overrides the display's modes
};

Registries& Live();
// Tells the live backend about a new window size.
void ApplyResolution(int width, int height, bool fullScreen);
// The live backend's display modes.
std::vector<Resolution> BackendDisplayModes();

}  // namespace engine::render
