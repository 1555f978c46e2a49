/*
 * Fills the function slots through which the character window, the shop, the unlocks window and
 * the menu scenery reach the player's renderer, the run inventory, the audio manager and the icon
 * manager. InstallRunSetupHooks assigns six lambdas that capture nothing and find what they need
 * when called, so they can be set before the managers exist. RemoveRunSetupHooks empties the same
 * six and RunSetupHooksInstalled tests them, so a new hook has to be added in all three places.
 * The preview model and the dummy inventory are adapters that these lambdas hand out under the
 * menus' own base types.
 */
#include "run/boot/run_setup_hooks.h"

#include <filesystem>
#include <memory>

#include "core/stats/player_stats_new.h"
#include "engine/log/log.h"
#include "engine/render/render.h"
#include "fx/audio/audio_manager.h"
#include "fx/audio/random_sfx.h"
#include "fx/world_animation.h"
#include "player/player_renderer.h"
#include "run/inventory/player_inventory.h"
#include "ui/hud/icon_manager.h"
#include "ui/menus/character_menu.h"
#include "ui/menus/menu_scenery.h"
#include "ui/menus/ranks.h"
#include "ui/menus/run_setup_windows.h"
#include "ui/menus/shop_window.h"
#include "ui/menus/unlocks_ui.h"

namespace {

// Sets t's own object first, then every descendant depth first, so parts nested at any depth end
// on the same layer.
void SetLayerBelow(engine::Transform& t, int layer) {
  t.gameObject().SetLayer(layer);
  for (int i = 0; i < t.childCount(); ++i) SetLayerBelow(*t.GetChild(i), layer);
}

// The character window's preview drawn by the player's own renderer: the same model, skin, hat and
// animator as in a run, moved onto the preview's layer after every rebuild.
class PlayerPreviewModel : public PreviewModel {
 public:
  // Tested for null in each method, so a call without a live renderer does no more than record the
  // choice.
  engine::Handle<PlayerRenderer> renderer;

  // The choice is recorded before the renderer is tested. Skin and hat are read back after the
  // build, so without a renderer they keep their former values.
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
  // The holder's own layer is the reference. A later change of it reaches the parts only at the
  // next SetCharacter or SetHat.
  void Relayer() { SetLayerBelow(transform(), gameObject().layer()); }
};

// The menus' picture sheet sits beside the icon manager's, loaded once on first use.
const engine::SpriteAsset* MenuSheet() {
  static std::unique_ptr<engine::SpriteAsset> sheet;
  static std::string loadedFrom;
  // Nothing is remembered here, so a call made before the path is known does not stop a later one
  // from loading.
  if (IconManager::sheetPath.empty()) return nullptr;
  // A sheetPath of "art/ui/icons.json" gives "art/ui/menu_icons.json".
  const std::string path = (std::filesystem::path(IconManager::sheetPath).parent_path() / "menu_icons.json").string();
  if (loadedFrom == path) return sheet.get();
  // Remembered before the load is tried: a failure is logged once, and later calls answer null
  // without reading the disk again until the path changes.
  loadedFrom = path;
  // Dropping the former sheet first makes a failed load answer null, not the old folder's
  // pictures.
  sheet.reset();
  if (auto loaded = engine::SpriteAsset::Load(path)) sheet = std::move(*loaded);
  else engine::Log::Error("The menu icons failed to load: {0}", loaded.message());
  return sheet.get();
}

// The unlocks window's character block: a run inventory of its own (without the shop's upgrades),
// cleaned up when the block lets it go.
class DummyRunInventory : public StartingStatsInventory {
 public:
  explicit DummyRunInventory(std::shared_ptr<CharacterData> character)
      : inventory_(std::make_unique<PlayerInventory>(std::move(character), true)) {}
  // Runs while the inventory is still whole; the member's own destruction follows it.
  ~DummyRunInventory() override { inventory_->Cleanup(); }
  // Without player stats the stat's base value is the answer.
  float GetRawStat(EStat stat) const override {
    return inventory_->playerStats ? inventory_->playerStats->GetRawStat(stat) : PlayerStatsNew::GetBaseValue(stat);
  }

 private:
  std::unique_ptr<PlayerInventory> inventory_;
};

}  // namespace

void InstallRunSetupHooks() {
  UnlocksExtraInformation::makeDummyInventory =
      [](std::shared_ptr<CharacterData> character) -> std::unique_ptr<StartingStatsInventory> {
    return std::make_unique<DummyRunInventory>(std::move(character));
  };
  ShopWindow::playPurchaseSfx = [] {
    // A purchase is silent when there is no audio manager or it has no purchase sound.
    if (AudioManager* audio = AudioManager::Instance.get())
      if (RandomSfx* sfx = audio->purchaseSfx.get()) sfx->Play(0, 1);
  };
  MenuIcons::current = []() -> const MenuIcons* {
    // One object is refilled at each call and its address handed out, so a pointer kept from an
    // earlier call shows the newest values.
    static MenuIcons icons;
    IconManager* manager = IconManager::Instance.get();
    icons.sheet = MenuSheet();
    icons.questionMark = manager ? manager->questionMark : nullptr;
    icons.rankFrameIcon = manager ? manager->rankFrameIcon : nullptr;
    icons.rankIcons = manager ? manager->rankIcons : std::vector<const engine::Sprite*>{};
    // Null only when both sources are missing. With the sheet alone, the rank icons are empty and
    // the other two icons null.
    return manager || icons.sheet ? &icons : nullptr;
  };
  MenuParticles::findParticleSystem = [](engine::GameObject& g) -> engine::Component* {
    return g.GetComponent<engine::ParticleSystem>();
  };
  RunSetupWindows::addPlayerRenderer = [](engine::GameObject& holder) -> PreviewModel* {
    PlayerRenderer* renderer = holder.AddComponent<PlayerRenderer>();
    PlayerPreviewModel* model = holder.AddComponent<PlayerPreviewModel>();
    // Without this link the model's methods would find no renderer and show nothing.
    model->renderer = renderer;
    return model;
  };
  RunSetupWindows::addPreviewSwing = [](engine::GameObject& swing, engine::Transform& camera,
                                        engine::Transform& model) {
    auto* spin = swing.AddComponent<SpinAroundCharacter>();
    spin->camera = &camera;
    spin->target = &model;
    // Where the preview's camera stood: 4.2 m in front of the model, looking at its chest.
    spin->distanceFromTarget = 4.2f;
    spin->cameraHeight = 1.1f;
    spin->targetOffset = {0, 0.95f, 0};
    spin->rotationSpeed = 4;  // a sweep from one side to the other in half a minute
  };
}

void RemoveRunSetupHooks() {
  UnlocksExtraInformation::makeDummyInventory = nullptr;
  ShopWindow::playPurchaseSfx = nullptr;
  MenuIcons::current = nullptr;
  MenuParticles::findParticleSystem = nullptr;
  RunSetupWindows::addPlayerRenderer = nullptr;
  RunSetupWindows::addPreviewSwing = nullptr;
}

bool RunSetupHooksInstalled() {
  return static_cast<bool>(MenuIcons::current) && static_cast<bool>(MenuParticles::findParticleSystem) &&
         static_cast<bool>(RunSetupWindows::addPlayerRenderer) &&
         static_cast<bool>(RunSetupWindows::addPreviewSwing) &&
         static_cast<bool>(UnlocksExtraInformation::makeDummyInventory) &&
         static_cast<bool>(ShopWindow::playPurchaseSfx);
}
