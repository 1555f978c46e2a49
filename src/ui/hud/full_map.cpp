/*
 * Keeps a grid of fog cells over the generated stage and brightens it along the player's path.
 * OnGenerationComplete fixes the world size and builds the grid; after that FixedUpdate hands the
 * player's position to QueueRevealFog, and RevealFog turns queued cells into pixels and a texture
 * upload. The two share revealedIndices, so travel with no display open costs one index per new
 * cell and is caught up at the next physics step that finds one open. FullMapUi's event supplies
 * that open count.
 */
#include "ui/hud/full_map.h"

#include <algorithm>
#include <cmath>

#include "core/input/my_input_manager.h"
#include "core/run_state/run_state.h"
#include "core/stats/player_stats.h"
#include "core/time/my_time.h"
#include "engine/render/render.h"
#include "progression/challenges_tracker.h"
#include "world/map_generation_controller.h"
#include "world/map_info.h"

void FullMap::Awake() {
  Instance = this;
  generatedToken_ = MapGenerationController::A_GenerationComplete.Add(this, &FullMap::OnGenerationComplete);
  toggleToken_ = FullMapUi::A_Toggle.Add(this, &FullMap::OnMapToggle);
}

void FullMap::OnDestroy() {
  MapGenerationController::A_GenerationComplete.RemoveToken(generatedToken_);
  FullMapUi::A_Toggle.RemoveToken(toggleToken_);
  if (engine::Texture2D* texture = fogTexture.get()) engine::DestroyAsset(texture);
  fogTexture.Reset();
  // Cleared only when it still points here, since another map's Awake may already have taken the
  // handle over.
  if (Instance.get() == this) Instance.Reset();
}

void FullMap::OnMapToggle(bool on) {
  // A count, not a flag, because displays can overlap: with two shown, hiding one leaves 1 and the
  // camera goes on drawing.
  mapsOpen += on ? 1 : -1;
  // The picture is only drawn while someone looks at it.
  if (engine::Camera* camera = mapCamera.get()) camera->SetEnabled(mapsOpen > 0);
}

void FullMap::OnGenerationComplete() {
  engine::Camera* camera = mapCamera.get();
  if (camera) camera->transform().SetParent(nullptr, true);
  worldSize = MapInfo::mapSize.x;
  if (camera) {
    camera->transform().SetPosition({0, 1000, 0});
    // An orthographic size is half the view's height, so half the edge frames the whole square:
    // 640 units give 320.
    camera->orthographicSize = worldSize * 0.5f;
  }
  if (engine::Transform* plane = fogPlane.get()) {
    // Below the camera at 1000 and above the stage, so the fog lies between the two.
    plane->SetPosition({0, 900, 0});
    plane->SetLocalScale({worldSize, worldSize, 1});
  }
  if (engine::Material* material = mapMaterial.get()) material->SetFloat("_WorldSize", worldSize);
  InitFogTexture();
}

void FullMap::InitFogTexture() {
  const std::size_t cells = static_cast<std::size_t>(textureSize) * static_cast<std::size_t>(textureSize);
  // These arrays share one cell numbering and must keep the same length; the later steps index
  // them without further checks.
  fullyRevealed.assign(cells, 0);
  visitedCords.assign(cells, 0);
  pixels.assign(cells, engine::Color32(0, 0, 0, 255));
  if (engine::Texture2D* old = fogTexture.get()) engine::DestroyAsset(old);
  fogTexture.Reset();
  auto made = engine::Texture2D::Create(textureSize, textureSize, engine::TextureFormat::R8, false);
  // The handle stays empty here, and FixedUpdate then stops at its first test.
  if (!made.ok()) return;
  engine::Texture2D* texture = made.value();
  texture->SetName("_FogTex");
  texture->SetFilterMode(engine::FilterMode::Bilinear);
  texture->SetWrapMode(engine::TextureWrapMode::Clamp);
  (void)texture->SetPixels32(pixels);
  texture->Apply(false, false);
  fogTexture = texture;
  if (engine::Material* material = mapMaterial.get()) material->SetTexture("_FogTex", texture);
  revealedIndices.clear();
  revealedIndices.reserve(cells);
}

void FullMap::QueueRevealFog(engine::Vector3 worldPos) {
  // Measured from the last accepted position, not the last step, so slow movement adds up: steps
  // of 0.3 in a line pass on the fourth, at 1.2.
  if (engine::Vector3::Distance(worldPos, lastPos) < kMinMove) return;
  lastPos = worldPos;
  if (worldSize <= 0 || visitedCords.empty()) return;
  const float half = worldSize / 2;
  if (worldPos.x < -half || worldPos.x > half || worldPos.z < -half || worldPos.z > half) return;
  auto cell = [&](float v) {
    // With a 640-unit world and 64 cells, v = -320 gives 0, v = 5 gives 32, and v = 320 gives 64,
    // which the clamp brings to 63.
    const int c = static_cast<int>((v + half) / worldSize * static_cast<float>(textureSize));
    return std::clamp(c, 0, textureSize - 1);  // the far edge belongs to the last cell
  };
  const int index = cell(worldPos.x) + textureSize * cell(worldPos.z);
  if (visitedCords[static_cast<std::size_t>(index)]) return;
  // Marked when queued rather than when drawn, which keeps a cell from being queued twice while
  // the map is closed.
  visitedCords[static_cast<std::size_t>(index)] = 1;
  revealedIndices.push_back(index);
}

int FullMap::RadiusInCells() const {
  if (worldSize <= 0) return 0;
  // Rounding up keeps the disc from falling short of revealRadius: 110 / 600 * 64 = 11.7 becomes
  // 12.
  return static_cast<int>(std::ceil(revealRadius / worldSize * static_cast<float>(textureSize)));
}

void FullMap::RevealFog() {
  if (revealedIndices.empty()) return;
  const int r = RadiusInCells();
  bool changed = false;
  for (const int i : revealedIndices) {
    // Undoes the packing in QueueRevealFog: with 64 cells per edge, index 2085 is x 37, y 32.
    const int cx = i % textureSize, cy = i / textureSize;
    for (int dy = -r; dy <= r; ++dy) {
      const int y = cy + dy;
      if (y < 0 || y >= textureSize) continue;
      for (int dx = -r; dx <= r; ++dx) {
        const int x = cx + dx;
        // Without the x limits a disc at the right edge would spill into the next row's first
        // cells, as x = 64 in row y is index 0 of row y + 1.
        if (x < 0 || x >= textureSize || dx * dx + dy * dy > r * r) continue;
        const std::size_t at = static_cast<std::size_t>(x + textureSize * y);
        if (fullyRevealed[at]) continue;
        const float t =
            r == 0 ? 0.0f
                   : std::clamp(std::sqrt(static_cast<float>(dx * dx + dy * dy)) / static_cast<float>(r),
                                0.0f, 1.0f);
        // The fifth power holds the fade near the rim: t = 0.5 gives a value of 247, t = 0.8 gives
        // 171 and t = 1 gives 0.
        const float l = t * t * t * t * t;
        // The snap to 255 covers t up to about 0.39; truncation alone would leave nearly all those
        // cells at 254 or less, and they would never count as fully revealed.
        const uint8_t v = l < 0.01f ? 255 : static_cast<uint8_t>((1 - l) * 255);
        // Keeps the brighter value where discs overlap, so a new disc's dim rim cannot darken
        // cleared ground.
        if (v <= pixels[at].r) continue;
        pixels[at] = engine::Color32(v, v, v, 255);
        changed = true;
        if (v == 255) fullyRevealed[at] = 1;
      }
    }
  }
  revealedIndices.clear();
  if (!changed) return;
  if (engine::Texture2D* texture = fogTexture.get()) {
    (void)texture->SetPixels32(pixels);
    texture->Apply(false, false);
    ++uploads_;
  }
}

void FullMap::Update() {
  if (!PlayerStats::HasStats()) return;
  const bool wanted = MyInputManager::GetButton(MyInputManager::MapOverlay) && !MyTime::paused;
  engine::GameObject* display = mapDisplayTransform.get();
  if (!display || wanted == display->activeSelf()) return;
  display->SetActive(wanted);
  if (engine::GameObject* stats = statsWindow.get()) stats->SetActive(wanted);
}

void FullMap::FixedUpdate() {
  if (!fogTexture) return;
  const std::optional<engine::Vector3> player = RunState::StagePlayerPosition();
  // Under this modifier cells are neither queued nor cleared, even with a display open.
  if (!player || ChallengesTracker::HasChallengeModifier("blind")) return;
  QueueRevealFog(*player);
  if (mapsOpen > 0) RevealFog();
}
