#pragma once
// One map of the map list: a toggle of the map group with the map's icon, name and description,
// a lock while its unlock achievement is not done ("??" and the requirement instead), and a "new"
// badge for a map unlocked and not looked at yet, which selecting the map clears.
#include <memory>

#include "core/data/map_data.h"
#include "engine/core/core.h"
#include "engine/localization/localization.h"
#include "engine/ui/ui.h"
#include "ui/framework/selection_group.h"

class MapEntry : public engine::Component {
 public:
  engine::Handle<engine::Image> mapIcon;
  engine::Handle<engine::GameObject> locked;
  engine::Handle<engine::GameObject> notificationIcon;
  engine::Handle<SelectionGroupToggleSingleButton> buttonScript;
  engine::Handle<engine::Label> t_description;
  engine::Handle<engine::Label> t_name;

  const std::shared_ptr<MapData>& mapData() const { return mapData_; }
  void SetMapData(std::shared_ptr<MapData> map) { mapData_ = std::move(map); }

  // Shows the map; none keeps the old look.
  void Set(std::shared_ptr<MapData> map);
  void OnMapSelected(SelectionGroupToggleSingleButton* button, MapData* selectedMap);
  void OnLocaleChanged(const engine::Locale& locale);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<MapData> mapData_;
};
