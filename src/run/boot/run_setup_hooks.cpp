#include "run/boot/run_setup_hooks.h"

#include <filesystem>
#include <memory>

#include "engine/log/log.h"
#include "engine/render/render.h"
#include "player/player_renderer.h"
#include "ui/hud/icon_manager.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/ranks.h"
#include "ui/menus/run_setup_windows.h"

namespace {

void SetLayerBelow(engine::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (int i = 0; i < t.childCount(); ++i) SetLayerBelow(*t.GetChild(i), layer);
}

// The character window's preview drawn by the player's own renderer: the same model, skin, hat and
// animator as in a run, moved onto the preview's layer after every rebuild.
class PlayerPreviewModel : public PreviewModel {
 public:
  engine::Handle<PlayerRenderer> renderer;

  void SetCharacter(std::shared_ptr<const CharacterData> data) override {
    character = data;
    idle = false;
    PlayerRenderer* r = renderer.get();
    if (!r) return;
    r->SetCharacter(std::move(data), nullptr, engine::Vector3::zero);
    skin = r->skinData;
    hat = r->currentHat;
    Relayer();
  }
  void SetIdle() override {
    idle = true;
    if (PlayerRenderer* r = renderer.get()) r->SetIdle();
  }
  void SetSkin(std::shared_ptr<const SkinData> s) override {
    skin = s;
    if (PlayerRenderer* r = renderer.get()) r->SetSkin(std::move(s));
  }
  void SetHat(std::shared_ptr<const HatData> h) override {
    hat = h;
    if (PlayerRenderer* r = renderer.get()) r->SetHat(std::move(h));
    Relayer();
  }
  void SetMaterial(engine::Material* material) override {
    if (PlayerRenderer* r = renderer.get()) r->SetMaterial(material);
  }
  bool HasModel() const override {
    const PlayerRenderer* r = renderer.get();
    return r && r->HasRenderer();
  }
  std::vector<engine::Renderer*> Parts() const override {
    std::vector<engine::Renderer*> out;
    const PlayerRenderer* r = renderer.get();
    if (!r || !r->HasRenderer()) return out;
    for (engine::Renderer* part : r->GetComponentsInChildren<engine::Renderer>(true)) out.push_back(part);
    return out;
  }

 private:
  void Relayer() { SetLayerBelow(transform(), gameObject().layer()); }
};

// The menus' picture sheet sits beside the icon manager's, loaded once on first use.
const engine::SpriteAsset* MenuSheet() {
  static std::unique_ptr<engine::SpriteAsset> sheet;
  static std::string loadedFrom;
  if (IconManager::sheetPath.empty()) return nullptr;
  const std::string path = (std::filesystem::path(IconManager::sheetPath).parent_path() / "menu_icons.json").string();
  if (loadedFrom == path) return sheet.get();
  loadedFrom = path;
  sheet.reset();
  if (auto loaded = engine::SpriteAsset::Load(path)) sheet = std::move(*loaded);
  else engine::Log::Error("The menu icons failed to load: {0}", loaded.message());
  return sheet.get();
}

}  // namespace

void InstallRunSetupHooks() {
  MenuIcons::current = []() -> const MenuIcons* {
    static MenuIcons icons;
    IconManager* manager = IconManager::Instance.get();
    icons.sheet = MenuSheet();
    icons.questionMark = manager ? manager->questionMark : nullptr;
    icons.rankFrameIcon = manager ? manager->rankFrameIcon : nullptr;
    icons.rankIcons = manager ? manager->rankIcons : std::vector<const engine::Sprite*>{};
    return manager || icons.sheet ? &icons : nullptr;
  };
  MenuParticles::findParticleSystem = [](engine::GameObject& g) -> engine::Component* {
    return g.GetComponent<engine::ParticleSystem>();
  };
  RunSetupWindows::addPlayerRenderer = [](engine::GameObject& holder) -> PreviewModel* {
    PlayerRenderer* renderer = holder.AddComponent<PlayerRenderer>();
    PlayerPreviewModel* model = holder.AddComponent<PlayerPreviewModel>();
    model->renderer = renderer;
    return model;
  };
}

void RemoveRunSetupHooks() {
  MenuIcons::current = nullptr;
  MenuParticles::findParticleSystem = nullptr;
  RunSetupWindows::addPlayerRenderer = nullptr;
}

bool RunSetupHooksInstalled() {
  return static_cast<bool>(MenuIcons::current) && static_cast<bool>(MenuParticles::findParticleSystem) &&
         static_cast<bool>(RunSetupWindows::addPlayerRenderer);
}
