#pragma once
// The stage's icon images: enemy debuffs, a few named damage sources, the question-mark
// placeholder and the rank icons. One per scene; a second one destroys its own object.
//
// The images come from the HUD's sprite sheet (`sheetPath`) and the records' own pictures
// (`picturesPath`: weapons, tomes, items and the rest, drawn by scripts/make-menu-icons), both set
// by the program's boot; an icon name neither sheet has draws the question mark.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "enemies/debuff_type.h"

class IconManager : public engine::Component {
 public:
  static inline engine::Handle<IconManager> Instance;
  static inline std::string sheetPath;     // a sprite sheet file (JSON); empty: no images
  static inline std::string picturesPath;  // the records' pictures (JSON); empty: none

  const engine::Sprite* poisonIcon = nullptr;
  const engine::Sprite* burnIcon = nullptr;
  const engine::Sprite* thornsIcon = nullptr;
  const engine::Sprite* echoIcon = nullptr;
  const engine::Sprite* bloodmarkIcon = nullptr;
  const engine::Sprite* zapIcon = nullptr;
  const engine::Sprite* shadowStepIcon = nullptr;
  const engine::Sprite* bullseyeIcon = nullptr;
  const engine::Sprite* questionMark = nullptr;
  std::vector<const engine::Sprite*> rankIcons;
  const engine::Sprite* rankFrameIcon = nullptr;

  // Poison, Burn, Echo and Bloodmark have icons; every other value (Freeze, Stun, Charm, combined
  // flags) has none.
  const engine::Sprite* GetDebuffIcon(EDebuff debuff) const;
  // The named icon of the sheet or of the pictures, else the question mark (null without a sheet).
  const engine::Sprite* GetIcon(std::string_view name) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  void LoadSheet();
  std::shared_ptr<engine::SpriteAsset> sheet_;
  std::shared_ptr<engine::SpriteAsset> pictures_;
};
