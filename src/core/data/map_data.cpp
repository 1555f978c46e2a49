/*
 * Supplies stage and map names, puts timeline events in order, and applies a stage's look to the
 * scene. Materials and particle templates are stored as names and looked up through DataServices
 * hooks when needed; ApplyFogAndSky writes to the global RenderSettings, so its results last until
 * something else sets them.
 */
#include "core/data/map_data.h"

#include <algorithm>

#include "core/data/data_services.h"
#include "engine/core/core.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/text/text.h"

int TimelineEvent::GetTimeSeconds() const { return engine::Mathf::RoundToInt(timeMinutes * 60.0f); }

// Stable, so events at the same minute keep their authored order.
void StageTimeline::Sort() {
  std::stable_sort(events.begin(), events.end(),
                   [](const TimelineEvent& a, const TimelineEvent& b) { return a.timeMinutes < b.timeMinutes; });
}

std::string StageData::GetName() const {
  return localizedName.IsSet() ? DataServices::Localize(localizedName.table, localizedName.key) : std::string();
}

std::string StageData::GetDescription() const {
  return localizedDescription.IsSet()
             ? DataServices::Localize(localizedDescription.table, localizedDescription.key)
             : std::string();
}

const std::string& StageData::GetSideMaterial(EFillType fillType, bool useEdgeTextures) const {
  if (fillType == EFillType::Top || fillType == EFillType::Both) return useEdgeTextures ? m_fillTopEdge : m_fillTop;
  return useEdgeTextures ? m_fillMiddleEdge : m_fillMiddle;
}

const std::string& StageData::GetTopMaterial() const {
  // The result is a reference, so the empty case needs a string that outlives the call.
  static const std::string kNone;
  if (flatMaterials.empty()) return kNone;
  return flatMaterials[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int32_t>(flatMaterials.size())))];
}

void StageData::ApplyFogAndSky(engine::Light* sunLight) const {
  // With no skybox name or no finder, the skybox set earlier stays in place.
  if (DataServices::findMaterial && !skybox.empty())
    engine::RenderSettings::skybox = DataServices::findMaterial(skybox);
  engine::RenderSettings::ambientLight = ambienceColor;
  if (fogIntensity > 0) {
    engine::RenderSettings::fog = true;
    engine::RenderSettings::fogDensity = fogIntensity;
    engine::RenderSettings::fogColor = fogColor;
  } else {
    // Only the switch is cleared; density and colour keep their last values and are set again by
    // the next stage with fog.
    engine::RenderSettings::fog = false;
  }
  if (sunLight != nullptr) {
    sunLight->color = lightColor;
    sunLight->intensity = lightIntensity;
  }
}

engine::GameObject* StageData::SpawnParticles() const {
  // A stage without particles, a finder that is not installed and an unknown template name all
  // give null, so callers must check the result.
  if (particles.empty() || !DataServices::findTemplate) return nullptr;
  engine::GameObject* original = DataServices::findTemplate(particles);
  return original ? engine::Instantiate(*original) : nullptr;
}

std::string MapData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "MAP", "Map");
}

std::string MapData::GetInternalName() const { return engine::Format("{0}", eMap); }
