#pragma once
// Maps, their stages and each stage's spawn timeline.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/enemy_data.h"
#include "core/data/unlockable_base.h"
#include "core/enums/enemy.h"
#include "core/enums/map.h"
#include "engine/math/math.h"
#include "engine/text/enum.h"

namespace engine {
class GameObject;
class Light;
}  // namespace engine

#define QR_ETIMELINEEVENT(X) X(EAddEnemyCard, 0) X(EMiniBoss, 1) X(ESwarm, 2)
QR_ENUM(ETimelineEvent, int32_t, QR_ETIMELINEEVENT)

struct TimelineEvent {
  ETimelineEvent eTimelineEvent = ETimelineEvent::EAddEnemyCard;
  std::vector<EEnemy> enemies;  // the kinds of a swarm
  float timeMinutes = 0;        // minutes of stage time
  float duration = 0;           // seconds a swarm lasts

  // Whole seconds, exact halves to the even neighbour (2.5 s -> 2, 3.5 s -> 4).
  int GetTimeSeconds() const;
};

struct StageTimeline {
  float stageTime = 600;  // the final swarm starts when the stage timer reaches it
  float checkNewEnemyInterval = 60;
  std::vector<EEnemy> startEnemies;
  std::vector<TimelineEvent> events;  // ascending time
  std::shared_ptr<EnemyData> boss;
  std::vector<EEnemy> minibosses;

  // The final-boss stage always lasts 600 s.
  float GetStageTime(bool isFinalBossStage) const { return isFinalBossStage ? 600.0f : stageTime; }
  // Authoring: orders the events by time (stable).
  void Sort();
};

struct StageData {
  std::string name;
  LocalizedText localizedName;
  LocalizedText localizedDescription;
  MapEdgeFillType mapEdgeFillType = MapEdgeFillType::Island;
  std::string waterMaterial, waterSplashFx, grassMaterial;
  // The water plane's height over the terrain's foot, in the terrain's own height units (scaled
  // with the terrain like its hills).
  float waterHeight = 0;
  int grassPerChunk = 0;
  // The lowest ground height that gets grass blades (the floors of a stage's generator lie at
  // heights of its own).
  float grassYThreshold = 7;
  std::vector<std::string> flatMaterials;
  std::string m_fillMiddle, m_fillTop, m_fillMiddleEdge, m_fillTopEdge, m_stairs, triplanarMaterial;
  std::vector<std::string> tiles;  // the stage's tile templates
  std::string particles;
  std::string skybox;
  float fogIntensity = 0;
  engine::Color fogColor, ambienceColor, lightColor;
  float lightIntensity = 1;
  std::shared_ptr<StageTimeline> stageTimeline;
  bool isWaterDamage = false;
  std::string mapParameters, randomMapObjects, proceduralTerrainData, proceduralNoiseData;
  float proceduralMapScale = 1;
  float farClipPlane = 1000;
  std::vector<std::string> challenges;  // internal names of the stage's challenges

  std::string GetName() const;
  std::string GetDescription() const;
  // Top and one-piece walls take the top material; the rest the middle one.
  const std::string& GetSideMaterial(EFillType fillType, bool useEdgeTextures) const;
  // One of flatMaterials, uniformly with the engine's generator; empty when there are none.
  const std::string& GetTopMaterial() const;
  // Skybox, ambient light, fog (on only with a positive intensity) and the sun's colour and
  // intensity for this stage.
  void ApplyFogAndSky(engine::Light* sunLight) const;
  // A copy of the particles template, or none when the stage has none.
  engine::GameObject* SpawnParticles() const;
};

class MapData : public UnlockableBase {
 public:
  std::optional<std::vector<std::shared_ptr<StageData>>> stages;  // play order
  EMap eMap = EMap::None;
  std::string icon, mapIconBig;
  EMapType mapType = EMapType::Tiles;
  std::shared_ptr<MyAchievement> achievementRequirement;
  int unlockOrder = 0;
  std::vector<std::string> shrines;
  std::string randomObjectsOverride;
  float numShrinesMultiplier = 1;
  float numChestsMultiplier = 1;
  float numShrinesPotsAndOtherMultiplier = 1;
  float stageDuration = 600;
  std::string ambience;
  std::vector<std::string> musicTracks;
  std::string bossTrack;
  bool isWaterDamaging = false;
  std::string finalStageMaterial;

  std::string GetIcon() const override { return icon; }
  const MyAchievement* GetUnlockRequirement() const override { return achievementRequirement.get(); }
  const UnlockableBase* GetUnlockableRequirement() const override { return nullptr; }
  std::string GetUnlockableTypeDisplayString() const override;
  std::string GetInternalName() const override;
};
