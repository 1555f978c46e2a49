// The final fight probe's variants inside a real boot: which one runs when several are switched
// on, and the rim image as an offscreen window draws it, checked against the picture it wrote.
#include "diagnostics/standalone/final_fight_variants.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/data/data_manager.h"
#include "diagnostics/booted_stage.h"
#include "diagnostics/standalone/final_fight_probe.h"
#include "enemies/bosses/final_fight_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_renderer.h"
#include "engine/io/io.h"
#include "player/my_player.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/weapon_inventory.h"
#include "support/gl_guard.h"
#include "support/png_file.h"

namespace {

// The integer after "key=" in `line`, or -1.
int IntAfter(const std::string& line, const std::string& key) {
  const std::size_t at = line.find(key + "=");
  return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 1);
}

class FinalFightVariants : public harnesstest::BootedStageTest {
 protected:
  // Frame by frame until a line starts with `prefix` or `seconds` of real time have passed;
  // meanwhile the boss's renderer and its property block as the rim check found them, taken
  // the frame its camera appears.
  void RunUntil(std::string_view prefix, float seconds) {
    while (Now() < seconds && Count(prefix) == 0) {
      if (windowed) HideStage(true);  // the rim camera draws the boss alone in any case
      engine::Engine::RunFrame(1.0 / 60);
      if (!bossRenderer.get() && engine::GameObject::Find("Final rim camera")) {
        FinalFightController* fight = engine::FindObjectOfType<FinalFightController>();
        Enemy* boss = fight ? fight->boss.get() : nullptr;
        EnemyRenderer* look = boss ? boss->enemyRenderer.get() : nullptr;
        bossRenderer = look ? look->enemyRenderer.get() : nullptr;
        if (bossRenderer.get()) blockFound = bossRenderer->propertyBlock();
      }
    }
  }
  void ExpectRendererBack() const {
    ASSERT_TRUE(bossRenderer.get()) << "the check's camera was seen with the boss's renderer";
    EXPECT_NE(bossRenderer->gameObject().layer(), 31) << "back on its own layer";
    const auto& now = bossRenderer->propertyBlock().values();
    const auto& found = blockFound.values();
    ASSERT_EQ(now.size(), found.size());
    for (std::size_t i = 0; i < now.size(); ++i) {
      EXPECT_EQ(now[i].first, found[i].first);
      EXPECT_EQ(now[i].second.vector, found[i].second.vector) << now[i].first;
    }
    EXPECT_EQ(engine::GameObject::Find("Final rim camera"), nullptr) << "the capture camera is gone";
  }

  engine::Handle<engine::Renderer> bossRenderer;
  engine::MaterialPropertyBlock blockFound;
};

TEST(FinalRimPixels, ChangedAndCyanCountTheirThresholdsExclusively) {
  using engine::Color32;
  struct Case {
    Color32 normal, marked;
    int changed, cyan;
  } cases[] = {
      {{10, 10, 10, 255}, {14, 14, 14, 255}, 0, 0},  // 12 in all: not changed
      {{10, 10, 10, 255}, {15, 14, 14, 255}, 1, 0},  // 13
      {{0, 0, 0, 255}, {10, 30, 31, 255}, 1, 0},     // g only 20 above r: not cyan
      {{0, 0, 0, 255}, {10, 31, 31, 255}, 1, 1},
      {{200, 40, 40, 255}, {40, 200, 40, 255}, 1, 0},  // a change without cyan
      {{10, 80, 80, 255}, {10, 80, 80, 255}, 0, 1},    // cyan in both: unchanged, still counted
  };
  for (const Case& c : cases) {
    const Color32 normal[] = {c.normal}, marked[] = {c.marked};
    const final_fight::RimCounts counts = final_fight::CountRimPixels(normal, marked);
    EXPECT_EQ(counts.changed, c.changed)
        << int(c.marked.r) << "," << int(c.marked.g) << "," << int(c.marked.b);
    EXPECT_EQ(counts.cyan, c.cyan) << int(c.marked.r) << "," << int(c.marked.g) << "," << int(c.marked.b);
  }
}

TEST_F(FinalFightVariants, WithAllThreeSwitchesOnlyTheRimCheckRunsAndPutsTheBossBack) {
  Boot({"--ez", "quillrun_final_fight_probe", "true", "--ez", "quillrun_final_rim_probe", "true", "--ez",
        "quillrun_final_transfer_probe", "true", "--ez", "quillrun_final_weapon_fight_probe", "true"});
  RunUntil("Final rim probe", 45);
  ASSERT_EQ(Count("Final rim probe"), 1);
  const harnesstest::TimedLine rim = With("Final rim probe")[0];
  EXPECT_EQ(rim.level, 'E');
  EXPECT_EQ(rim.text, "Final rim probe INCONCLUSIVE: renderer unavailable")
      << "the null renderer reads nothing";
  ExpectRendererBack();
  // The transfer's theft and the weapon fight's first pylons would come within this time.
  RunSeconds(20);
  EXPECT_EQ(Count("Final transfer probe"), 0);
  EXPECT_EQ(Count("Final weapon fight probe"), 0);
  EXPECT_EQ(Count("Final fight probe: exercising"), 0) << "no threshold fight either";
  EXPECT_FALSE(std::filesystem::exists(engine::CurrentAppFolders().files + "/final-boss-rim.png"));
}

TEST_F(FinalFightVariants, WithoutTheSwordInTheRegistryTheTransferIsInconclusiveAndNothingIsGiven) {
  Boot({"--ez", "quillrun_final_fight_probe", "true", "--ez", "quillrun_final_transfer_probe", "true"});
  // Taken out of the registry just before the dispatcher starts the probe at 12 s.
  while (Now() < 11.5f) engine::Engine::RunFrame(1.0 / 60);
  DataManager& registry = *DataManager::Instance;
  const decltype(registry.weapons) all = registry.weapons;
  decltype(registry.weapons) swordless;
  for (const auto& [kind, data] : all)
    if (kind != EWeapon::HeroSword) swordless.Add(kind, data);
  registry.weapons = swordless;
  RunUntil("Final transfer probe", 45);
  registry.weapons = all;
  ASSERT_EQ(Count("Final transfer probe"), 1);
  const harnesstest::TimedLine line = With("Final transfer probe")[0];
  EXPECT_EQ(line.level, 'E');
  EXPECT_EQ(line.text, "Final transfer probe INCONCLUSIVE: Sword data missing");
  MyPlayer* player = MyPlayer::Instance.get();
  ASSERT_TRUE(player && player->inventory && player->inventory->weaponInventory);
  EXPECT_EQ(player->inventory->weaponInventory->GetWeapon(EWeapon::HeroSword), nullptr)
      << "no Sword was given";
  EXPECT_EQ(Count("Final fight probe: exercising"), 0) << "the variant replaced the threshold fight";
}

TEST_F(FinalFightVariants, TheRimImageShowsTheCyanRimItCountedAndTheBossLooksAsBefore) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  windowed = true;
  options.fixedDt = true;  // the window's frames on the virtual clock, as headless
  options.width = 320;
  options.height = 180;
  Boot({"--ez", "quillrun_final_fight_probe", "true", "--ez", "quillrun_final_rim_probe", "true"});
  QR_NEED_OFFSCREEN_GL();
  RunUntil("Final rim probe", 45);
  ASSERT_EQ(Count("Final rim probe"), 1);
  const std::string line = With("Final rim probe")[0].text;
  ASSERT_TRUE(line.starts_with("Final rim probe PASS: ")) << line;
  const int changed = IntAfter(line, "changedPixels"), cyan = IntAfter(line, "cyanPixels");
  EXPECT_GT(changed, 0) << line;
  EXPECT_GT(cyan, 0) << line;

  const std::string path = engine::CurrentAppFolders().files + "/final-boss-rim.png";
  if (const char* dir = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
    std::filesystem::copy_file(path, std::filesystem::path(dir) / "final-boss-rim.png",
                               std::filesystem::copy_options::overwrite_existing);
  const std::optional<testsupport::PngImage> image = testsupport::ReadPng(path);
  ASSERT_TRUE(image) << path;
  ASSERT_EQ(image->width, 256);
  ASSERT_EQ(image->height, 256);
  int cyanInFile = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x) {
      const uint8_t* p = image->At(x, y);
      cyanInFile += p[1] > p[0] + 20 && p[2] > p[0] + 20;
    }
  EXPECT_EQ(cyanInFile, cyan) << "the file is the rim capture that was counted";
  ExpectRendererBack();
}

}  // namespace
