#pragma once
// The full map: the whole stage from above in a picture the map camera draws, under a fog that
// clears where the player has been. It shows while the player holds the map-overlay input in play
// (with the stats panel); the pause window's map page shows the same picture. Every display of the
// picture carries a FullMapUi, so the fog clears while any of them is shown.
//
// The fog is lazy: each physics step queues the cell the player entered (once per stage, moves
// under 1 unit ignored), and only while a map is shown are the queued cells' discs cleared, in one
// upload per step at most. A cell only ever clears; a fully clear cell is never touched again.
#include <cstdint>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/event.h"
#include "engine/math/math.h"

namespace engine {
class Camera;
class Material;
class Texture2D;
}  // namespace engine

// On every display of the map picture: announces when it is shown and hidden.
class FullMapUi : public engine::Component {
 public:
  static inline engine::Event<bool> A_Toggle;  // true when a display is shown

  void OnEnable() override { A_Toggle.Raise(true); }
  void OnDisable() override { A_Toggle.Raise(false); }
};

class FullMap : public engine::Component {
 public:
  static inline engine::Handle<FullMap> Instance;  // the stage's map (stage scope: set by its Awake)

  engine::Handle<engine::Camera> mapCamera;                // orthographic, looking down
  engine::Handle<engine::Material> mapMaterial;            // receives the fog as "_FogTex"
  engine::Handle<engine::GameObject> mapDisplayTransform;  // the hold overlay
  engine::Handle<engine::GameObject> statsWindow;          // shown with the overlay
  engine::Handle<engine::Transform> fogPlane;              // drawn by the map camera alone, over the stage
  float worldSize = 0;       // edge of the square the map covers, centred on the origin; 0 before generation
  int textureSize = 64;      // fog cells per edge
  float revealRadius = 110;  // world units cleared around each visited cell
  engine::Handle<engine::Texture2D> fogTexture;  // R8, bilinear: 0 fog, 255 clear
  std::vector<engine::Color32> pixels;           // the fog's cells, index x + textureSize * y; r carries it
  std::vector<uint8_t> fullyRevealed;            // per cell: 255 reached, never written again
  std::vector<uint8_t> visitedCords;             // per cell: the player has been in it
  std::vector<int> revealedIndices;              // visited cells still to clear, each once
  engine::Vector3 lastPos{0, 0, 0};
  int mapsOpen = 0;  // map displays shown now

  static constexpr float kMinMove = 1;  // world units between recorded visits

  void OnGenerationComplete();
  void OnMapToggle(bool on);
  bool IsMapOpen() const { return mapsOpen > 0; }
  void InitFogTexture();
  void QueueRevealFog(engine::Vector3 worldPos);
  void RevealFog();
  // The radius in cells: the smallest whole number at least revealRadius / worldSize * textureSize.
  int RadiusInCells() const;
  // Uploads of the fog so far (one per step at most).
  int uploads() const { return uploads_; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  uint64_t generatedToken_ = 0, toggleToken_ = 0;
  int uploads_ = 0;
};
