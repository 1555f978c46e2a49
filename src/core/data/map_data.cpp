#include "core/data/map_data.h"

#include <algorithm>

#include "core/data/data_services.h"
#include "engine/text/text.h"

int TimelineEvent::GetTimeSeconds() const { return engine::Mathf::RoundToInt(timeMinutes * 60.0f); }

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

std::string MapData::GetUnlockableTypeDisplayString() const {
  return DataServices::Localize("Unlockables", "MAP", "Map");
}

std::string MapData::GetInternalName() const { return engine::Format("{0}", eMap); }
