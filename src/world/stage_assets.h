#pragma once
// The stage generator's own data (content/data/stages.json): the tile and wall templates with their
// edges, the tile stages' map parameters and decorations, the noise stages' noise and terrain data,
// and the materials the stages name. Loaded once at boot and checked against the maps: a tile stage
// needs valid map parameters and a noise stage its noise and terrain data.
//
// Template sizes meet under the generator's formulas: a tile is 2 units wide and rises 1 unit per
// level before scaling, and a wall piece is 2 wide and 1 high, standing on the side it closes, so
// with tileWidth 2 and tileHeight 1 a piece `scale` units from the cell centre at level h x scale
// meets the tile at h x scaledTileHeight.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/map_data.h"
#include "core/enums/stat.h"
#include "engine/core/core.h"
#include "engine/core/result.h"
#include "engine/core/scope.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/text/enum.h"

#define QR_EBIASSTRATEGY(X) X(Gaussian, 0) X(Linear, 1)
QR_ENUM(EBiasStrategy, int32_t, QR_EBIASSTRATEGY)
#define QR_EHEIGHTGENERATIONSTRATEGY(X) X(Hein, 0) X(Me, 1)
QR_ENUM(EHeightGenerationStrategy, int32_t, QR_EHEIGHTGENERATIONSTRATEGY)
#define QR_ETILEEDGETYPE(X) X(Flat, 0) X(SlopeRight, 1) X(SlopeLeft, 2)
QR_ENUM(ETileEdgeType, int32_t, QR_ETILEEDGETYPE)

struct MapParameters {
  std::string name;
  float volatility = 0;
  float centerHeightTarget = 0;  // not read by generation
  float slopeStrength = 0;       // not read by generation
  float yOffset = 0;             // not read by generation
  float flatMapBias = 0;
  int size = 2;
  int scale = 1;
  int tileWidth = 2;
  int tileHeight = 1;
  EBiasStrategy biasStrategy = EBiasStrategy::Gaussian;
  EHeightGenerationStrategy heightGenerationStrategy = EHeightGenerationStrategy::Me;
  int scaledTileWidth = 2;
  int scaledTileHeight = 1;

  // The scaled sizes follow the unscaled ones (done whenever the data is edited or loaded).
  void Recompute() {
    scaledTileWidth = tileWidth * scale;
    scaledTileHeight = tileHeight * scale;
  }
};

struct StageTilePrefabs {
  std::vector<std::string> flatTilePrefabs;        // decorations for free flat tiles
  float populateTilesRatio = 0;
  std::vector<std::string> mapSpecificTilesPrefabs;  // only the first is placed
  int numSpecificTiles = 0;
};

// A curve through (t, value) keys, linear between them and flat beyond the ends.
struct HeightCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float t) const;
};

struct NoiseData {
  std::string name;
  float noiseScale = 1;
  int octaves = 1;
  float persistance = 0.5f;
  float lacunarity = 2;
  float blend = 0;
  float blendStrength = 0;
  int seed = 0;  // not read: the stage's seed is used
  engine::Vector2 offset;
};

struct TerrainData {
  std::string name;
  float uniformScale = 1;
  bool useFalloff = false;
  float heightMultiplier = 1;
  HeightCurve heightCurve;
  float minHeight() const { return uniformScale * heightMultiplier * heightCurve.Evaluate(0); }
  float maxHeight() const { return uniformScale * heightMultiplier * heightCurve.Evaluate(1); }
};

struct TileEdge {
  engine::Vector2Int direction;  // tile frame: x local x, y local z
  int offsetHeight = 0;
  ETileEdgeType type = ETileEdgeType::Flat;
};

// A decoration, map-specific tile or marker: a box or other primitive with a colour.
struct PropData {
  std::string name;
  engine::PrimitiveType shape = engine::PrimitiveType::Cube;
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 offset;  // of the visual above the object's origin
  std::string material;
  bool collider = true;
  // What it does besides standing there: "" nothing, "Boulder" rolls (a body of its own), "Cactus"
  // hurts the player who touches it.
  std::string hazard;
  // Goes see-through while it stands between the camera and the player (trees, large rocks): its
  // collider is tagged "CameraFade". Needs the collider.
  bool cameraFade = false;
  // Drawn only while the player is within this many metres (small decorations without a
  // collider); 0: always.
  float showWithin = 0;
};

// One kind of random map object: how many, how big, where it may stand and which templates.
struct RandomMapObject {
  int amount = 1;      // fixed count, or the lower bound when maxAmount is set
  int maxAmount = 0;   // 0: use amount; otherwise the inclusive upper bound
  float checkRadius = 1;
  float scaleMin = 1, scaleMax = 1;
  float maxSlopeAngle = 30;
  float upOffset = 0;
  std::vector<std::string> templates;  // template names; one is picked per object
  engine::Vector3 randomRotationVector;  // 0 none, 1 full turn, per axis
  bool alignWithNormal = false;

  // amount, or a uniform whole number in [amount, maxAmount] from the shared generator.
  int GetAmount() const;
  // The object name of the first template (what the silver and Pumpkin rules look at).
  const std::string& Name() const;
};

// A grind rail template: a spline through its points (local space) with a square section.
struct RailTemplateData {
  std::string name;
  std::vector<engine::Vector3> points;
  float thickness = 0.3f;
  std::string material;
};

// A greed shrine variant: its prompt key and the stat change it applies.
struct GreedShrineData {
  std::string name;
  std::string localizationName;
  EStat stat = EStat::GoldIncreaseMultiplier;
  EStatModifyType modifyType = EStatModifyType::Addition;
  float modification = 0;
};

// The scene values of the stage's placer and interactable spawner.
struct PlacementData {
  RandomMapObject chargeShrineSpawns, greedShrineSpawns;
  int numRails = 0;
  std::vector<std::string> rails;
};

// The crypt's piece templates, in the piece's own axes: its start frame stands at its entry and
// faces into it, its end frame at its exit facing out.
struct CryptFrame {
  engine::Vector3 position;
  float yaw = 0;  // degrees about up; 0 faces +z
};
struct CryptBox {
  engine::Vector3 center;
  engine::Vector3 size{1, 1, 1};
  engine::Vector3 rotation;  // Euler degrees
  std::string material;      // empty: the crypt's material
};
// What a piece carries besides its floor, by the class the code builds: "RsgStart" (the player's
// entry), "CryptDetectStart" (the timer's trigger box), "DungeonPressurePlate" (the plate's box and
// its blocker), "DungeonSnekSpawner" (the snake's box and the chest template), "InteractableCryptLeave"
// (the exit door) or "Template" (a stage template by name: pots, chests).
struct CryptFeature {
  std::string kind;
  engine::Vector3 position;
  float yaw = 0;
  engine::Vector3 size{1, 1, 1};
  std::string name;  // the template of a "Template" feature, the chest of a "DungeonSnekSpawner"
  std::optional<CryptBox> blocker;  // a plate's blocker
};
struct CryptPieceData {
  std::string name;
  bool mirror = false, reverse = false;
  int traverseTime = 0;  // s
  CryptFrame start, end;
  std::optional<engine::Vector3> lowestPoint;
  std::vector<CryptBox> boxes;  // floors and walls: the piece's one floor mesh
  std::vector<CryptFeature> features;
};
struct CryptData {
  std::string material;
  std::string start, end;
  std::vector<std::string> middle;
  std::map<std::string, CryptPieceData, std::less<>> pieces;
  const CryptPieceData* Find(std::string_view name) const {
    auto it = pieces.find(name);
    return it == pieces.end() ? nullptr : &it->second;
  }
};

class StageAssets {
 public:
  // The crypt's pieces; none when the file has no crypt.
  static const CryptData* Crypt();
  // Reads `folder`/data/stages.json and checks every stage of `maps` against it. Replaces what was
  // loaded before only when the whole file is valid.
  static engine::Status Load(const std::string& contentFolder, const std::vector<std::shared_ptr<MapData>>& maps);
  // Parses and checks a document (the loader's rules; tests feed broken ones).
  static engine::Status LoadText(std::string_view text, const std::vector<std::shared_ptr<MapData>>& maps);
  static bool loaded() { return Data() != nullptr; }

  static const MapParameters* FindMapParameters(std::string_view name);
  static const NoiseData* FindNoise(std::string_view name);
  static const TerrainData* FindTerrain(std::string_view name);
  static const StageTilePrefabs* FindTilePrefabs(std::string_view stageName);
  static const PropData* FindProp(std::string_view name);
  // A named list of random map objects (a stage's randomMapObjects, a map's randomObjectsOverride).
  static const std::vector<RandomMapObject>* FindRandomObjects(std::string_view name);
  static const PlacementData& Placement();
  static const RailTemplateData* FindRail(std::string_view name);
  static const GreedShrineData* FindGreedShrine(std::string_view name);
  // A rail template (a Rail with its render collider on the "Rail" layer); none for an unknown name.
  static engine::GameObject* RailTemplate(std::string_view name);
  // Materials are made on first request and kept until an engine reset.
  static engine::Material* FindMaterial(std::string_view name);
  // The grass blade: three upright quads crossed at 60 degrees, 0.6 m wide and 0.5 m tall, standing
  // on its origin (made on first request, kept until an engine reset).
  static engine::Mesh* GrassQuads();

  // The generator's templates, built on first request (again after an engine reset).
  enum class Piece { FlatTile, SlopeTile, CeilingTile, Stairs, WallFlat, WallLeftUp, WallLeftDown, WallLeftCross };
  static engine::GameObject* Template(Piece piece);
  // A prop template by name; none for an unknown name.
  static engine::GameObject* PropTemplate(std::string_view name);
  // Dresses a new prop template whose data fades or sleeps (the fade and range components lie
  // above this layer; the run layer installs it at boot): the template, the object holding its
  // renderer and collider, and the data.
  static inline std::function<void(engine::GameObject& prop, engine::GameObject& visual,
                                   const PropData& data)>
      dressProp;
  QR_SCOPE(Process, dressProp);
  // A plain marker template (boss spawners, portals, crypt pieces) with a coloured primitive.
  static engine::GameObject* MarkerTemplate(std::string_view name, engine::Color color, engine::Vector3 size);

  // Content maps' named copies of the records above. A copy is added under a name of its own (a
  // name already taken, loaded or added, is refused) and is found by the Find calls like loaded
  // data; its map removes it again when the map's package fails. Process scope: copies live as
  // long as their map, until Clear. A material copy stays its caller's to destroy.
  enum class Copy { MapParameters, Noise, Terrain, RandomObjects, Material };
  static engine::Status AddMapParameters(const MapParameters& parameters);  // under parameters.name
  static engine::Status AddNoise(const NoiseData& noise);                   // under noise.name
  static engine::Status AddTerrain(const TerrainData& terrain);             // under terrain.name
  static engine::Status AddRandomObjects(const std::string& name, std::vector<RandomMapObject> objects);
  static engine::Status AddMaterial(const std::string& name, engine::Material* material);
  static void RemoveCopy(Copy kind, std::string_view name);
  static int CopyCount();

  // Test hook: back to nothing loaded.
  static void Clear();

  struct Document;

 private:
  static const Document* Data();
};

// Engine meshes for static colliders: the triangle list of a mesh.
std::shared_ptr<const engine::TriangleMesh> ToTriangleMesh(const engine::Mesh& mesh);
