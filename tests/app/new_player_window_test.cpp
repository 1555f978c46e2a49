// A new player's first minutes in the program's own window (offscreen GL), started by the real
// boot with a test run and driven by a scripted keyboard and mouse: leaving a run from the pause,
// restarting it, and the selection frame after each window that closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/game_boot.h"
#include "core/run_state/run_state.h"
#include "core/time/my_time.h"
#include "core/util/my_random.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "fx/transition_ui.h"
#include "interactables/base_interactable.h"
#include "interactables/detect_interactables.h"
#include "player/my_player.h"
#include "progression/saves/save_manager.h"
#include "run/boot/run_hooks.h"
#include "run/boot/window_run.h"
#include "run/run/game_manager.h"
#include "support/data_folder.h"
#include "support/gl_guard.h"
#include "support/png_file.h"
#include "support/real_boot.h"
#include "support/temp_folder.h"
#include "ui/framework/window_manager.h"
#include "ui/hud/hud_markers.h"
#include "ui/hud/pause_ui.h"
#include "ui/hud/ui_manager.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"
#include "ui/menus/main_menu.h"
#include "ui/menus/photosens_warning.h"
#include "ui/menus/selection_arrow.h"
#include "world/map_info.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::KeyCode;

constexpr int kWidth = 640, kHeight = 360;  // small: the software GL of CI draws every frame

class NewPlayerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_EQ(testsupport::BeginRealBootTest(temp.path()), "");
  }
  void TearDown() override {
    testsupport::EndRealBootTest();
    InstallRunHooks();
    MyRandom::random.reset();  // later tests seed it from the tick counter, as the program does
  }

  // One stage for every run of a test: the pixel checks look at the same picture each time, not
  // at whatever a random stage happens to put behind the windows.
  static void Seed() {
    constexpr uint32_t kSeed = 20261229;
    engine::Random::InitState(kSeed);
    MyRandom::random = std::make_unique<engine::SystemRandom>(static_cast<int>(kSeed));
  }

  // The program's boot with a window and a test run on the first map, the devices replaced by a
  // scripted one, until the stage plays.
  void LaunchRun(bool firstStart = false) {
    if (firstStart) fs::remove(SaveManager::GetConfigPath());  // the notice not yet accepted
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.width = kWidth;
    options.height = kHeight;
    options.testRun = true;
    Seed();
    ASSERT_EQ(BootGame(options), 0);
    QR_NEED_OFFSCREEN_GL();
    engine::Engine::SetVirtualRealTime(true);
    device = testsupport::UseScriptedInput();
    ASSERT_EQ(StartGameRun(options), 0);
    ASSERT_TRUE(Until(Playing, 30)) << "the test run's stage did not start playing";
    Frames(30);
    if (firstStart) {
      PhotosensWarning* notice = engine::FindObjectOfType<PhotosensWarning>();
      ASSERT_NE(notice, nullptr);
      ASSERT_TRUE(Until([&] { return notice->btn && notice->btn->gameObject().activeInHierarchy(); }, 4));
      Frames(10);
      noticeShot = Shot("notice.png");
      Click(&notice->btn->gameObject());
      ASSERT_FALSE(notice->window->activeSelf()) << "the notice closes";
    }
  }

  // A plain launch of a first start: the notice over the main menu.
  void LaunchFirstStartMenu() {
    fs::remove(SaveManager::GetConfigPath());
    GameBootOptions options;
    options.contentDir = testsupport::ContentDir();
    options.width = kWidth;
    options.height = kHeight;
    ASSERT_EQ(BootGame(options), 0);
    QR_NEED_OFFSCREEN_GL();
    engine::Engine::SetVirtualRealTime(true);
    device = testsupport::UseScriptedInput();
    int opened = 0;
    const auto token = MainMenu::A_MenuOpened.AddLambda([&] { ++opened; });
    Until([&] { return opened > 0; }, 20);
    MainMenu::A_MenuOpened.RemoveToken(token);
    ASSERT_EQ(opened, 1) << "the main menu did not open";
    ASSERT_TRUE(WindowRun::Start());
  }

  static bool Playing() { return GameManager::Instance && GameManager::Instance->isPlaying; }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) engine::Engine::RunFrame(1.0 / 60);
  }
  static bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) Frames(1);
    return done();
  }

  static engine::Rect ScreenRectOf(const GameObject& go) {
    const auto* rt = go.GetComponent<engine::RectTransform>();
    return rt ? engine::RectTransformUtility::ScreenRect(*rt) : engine::Rect();
  }

  // A mouse click as a person makes one: the pointer moves onto the middle, presses and lets go
  // after `holdFrames` frames (one frame is a quick click).
  void Click(const GameObject* go, int holdFrames = 1) {
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy()) << go->name() << " is not shown";
    device->MoveMouse(ScreenRectOf(*go).center());
    Frames(2);
    device->MouseButton(0, true);
    Frames(holdFrames);
    device->MouseButton(0, false);
    Frames(4);
  }
  // A key tap as a person makes one, held about a tenth of a second.
  void Key(KeyCode key) {
    device->Press(key);
    Frames(6);
    device->Release(key);
    Frames(6);
  }

  static GameObject* Child(GameObject* root, const char* name) {
    engine::Transform* t = root ? root->transform().Find(name) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }

  static DWindowPrompt* OpenPrompt() {
    for (DWindowPrompt* p : engine::FindObjectsOfType<DWindowPrompt>())
      if (!p->finished && p->gameObject().activeInHierarchy()) return p;
    return nullptr;
  }

  std::optional<testsupport::PngImage> Shot(const std::string& name) {
    const std::string png = temp / name;
    engine::RenderSystem::CaptureScreenshot(png);
    Frames(1);
    if (const char* keep = std::getenv("QUILLRUN_KEEP_SCREENSHOT_DIR"))
      fs::copy_file(png, std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    return testsupport::ReadPng(png);
  }

  // The share of a screen rect's pixels (bottom-left origin) in the selection frame's yellow.
  static float YellowShare(const testsupport::PngImage& image, engine::Rect r) {
    int n = 0, all = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
        const uint8_t* p = image.At(x, image.height - 1 - y);
        n += (p[0] > 200 && p[1] > 170 && p[2] < 90) ? 1 : 0;
        ++all;
      }
    return all ? static_cast<float>(n) / all : 0;
  }

  // The share of the rect's rows in the frame's yellow, for each of its columns (bottom-left origin).
  static std::vector<float> YellowColumns(const testsupport::PngImage& image, engine::Rect r) {
    std::vector<float> out;
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
      out.push_back(YellowShare(image, engine::Rect(static_cast<float>(x), r.y, 1, r.height)));
    return out;
  }

  // Where a text in two colours stands on a shot: the mean column of its magenta and of its blue
  // pixels inside a box around a screen point (bottom-left origin), and how many of each. Nothing
  // on the first stage has either colour (the player's clothes are cyan and salmon).
  struct TwoColours {
    float magentaX = 0, blueX = 0;
    int magenta = 0, blue = 0;
  };
  static TwoColours ColoursAround(const testsupport::PngImage& image, engine::Vector2 at, float halfWidth,
                                  float halfHeight) {
    TwoColours c;
    double mx = 0, cx = 0;
    for (int y = std::max(0, static_cast<int>(at.y - halfHeight));
         y < std::min(image.height, static_cast<int>(at.y + halfHeight)); ++y)
      for (int x = std::max(0, static_cast<int>(at.x - halfWidth));
           x < std::min(image.width, static_cast<int>(at.x + halfWidth)); ++x) {
        const uint8_t* p = image.At(x, image.height - 1 - y);
        if (p[0] > 170 && p[1] < 110 && p[2] > 170) {
          ++c.magenta;
          mx += x;
        } else if (p[0] < 90 && p[1] < 90 && p[2] > 190) {
          ++c.blue;
          cx += x;
        }
      }
    if (c.magenta) c.magentaX = static_cast<float>(mx / c.magenta);
    if (c.blue) c.blueX = static_cast<float>(cx / c.blue);
    return c;
  }

  testsupport::TempFolder temp;
  engine::ScriptedInput* device = nullptr;
  std::optional<testsupport::PngImage> noticeShot;  // the first start's notice, framed
};

TEST_F(NewPlayerWindowTest, ExitYesFromThePauseReachesTheMainMenuWhichAnswersTheKeyboard) {
  LaunchRun(true);
  if (HasFatalFailure()) return;
  Key(KeyCode::Escape);
  PauseUi* pause = UiManager::Instance->pause.get();
  ASSERT_TRUE(pause && pause->IsPaused());
  Click(Child(pause->main.get(), "PauseExit"));
  DWindowPrompt* prompt = OpenPrompt();
  ASSERT_NE(prompt, nullptr) << "the exit prompt";
  Click(Child(&prompt->gameObject(), "Accept"));
  ASSERT_TRUE(
      Until([] { return engine::FindObjectOfType<MainMenu>() != nullptr && !GameManager::Instance; }, 3))
      << "the main menu within 3 s";
  ASSERT_TRUE(
      Until([] { return TransitionUI::Instance && TransitionUI::Instance->overlayAlpha < 0.05f; }, 3));
  EXPECT_EQ(OpenPrompt(), nullptr) << "the prompt went with the run";
  // The menu answers the keyboard: Down moves onto a menu button and Return opens what it leads to.
  Frames(40);
  Key(KeyCode::DownArrow);
  Key(KeyCode::DownArrow);
  MyButton* hovered = ButtonManager::GetCurrentButton();
  ASSERT_NE(hovered, nullptr) << "Down hovers a menu button";
  EXPECT_TRUE(hovered->gameObject().activeInHierarchy());
  EXPECT_NE(engine::RenderSystem::lastFrame().ui.Find("SelectionArrow"), nullptr) << "and frames it";
}

// The first launch: the notice is accepted with Return, and then Down and Return alone start the
// road into a run (the character window), with the frame on what the keyboard chose.
TEST_F(NewPlayerWindowTest, AfterTheFirstLaunchNoticeTheKeyboardAloneReachesTheCharacterWindow) {
  LaunchFirstStartMenu();
  if (HasFatalFailure()) return;
  PhotosensWarning* notice = engine::FindObjectOfType<PhotosensWarning>();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(Until([&] { return notice->btn && notice->btn->gameObject().activeInHierarchy(); }, 4));
  Key(KeyCode::Return);
  ASSERT_FALSE(notice->window->activeSelf()) << "Return accepts the notice";
  Frames(40);
  EXPECT_EQ(engine::RenderSystem::lastFrame().ui.Find("SelectionArrow"), nullptr)
      << "no frame left where the notice was";
  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  ASSERT_NE(menu, nullptr);
  // The fun-fact line stands below the title, not over its letters.
  GameObject* factObject = GameObject::Find("Funfact");
  ASSERT_TRUE(factObject && factObject->transform().parent());
  engine::Transform* fact = &factObject->transform();
  engine::Transform* title = fact->parent()->Find("Title");  // both on the main tab
  ASSERT_NE(title, nullptr);
  // Through its swing: the bounds of the turned and pulsing line stay under the title's.
  for (int i = 0; i < 8; ++i) {
    EXPECT_LE(ScreenRectOf(fact->gameObject()).yMax(), ScreenRectOf(title->gameObject()).yMin())
        << "the line's top under the title's bottom";
    Frames(20);
  }
  Key(KeyCode::DownArrow);
  MyButton* hovered = ButtonManager::GetCurrentButton();
  ASSERT_NE(hovered, nullptr) << "Down gives the menu a hovered button";
  EXPECT_TRUE(hovered->gameObject().activeInHierarchy());
  EXPECT_EQ(&hovered->gameObject(), &menu->btnPlay->gameObject()) << "the first one, Play";
  Key(KeyCode::Return);
  Frames(10);
  EXPECT_TRUE(menu->tabCharacters->activeSelf()) << "Return on Play opens the character window";
}

TEST_F(NewPlayerWindowTest, RestartYesStartsTheRunAgainWithoutThePromptOrTheFrame) {
  LaunchRun();
  if (HasFatalFailure()) return;
  GameManager* first = GameManager::Instance.get();
  Key(KeyCode::Escape);
  PauseUi* pause = UiManager::Instance->pause.get();
  ASSERT_TRUE(pause && pause->IsPaused());
  Click(Child(pause->main.get(), "PauseRestart"));
  DWindowPrompt* prompt = OpenPrompt();
  ASSERT_NE(prompt, nullptr) << "the restart prompt";
  Click(Child(&prompt->gameObject(), "Accept"));
  ASSERT_TRUE(Until([&] { return Playing() && GameManager::Instance.get() != first; }, 20))
      << "the run starts again";
  Frames(60);
  EXPECT_EQ(OpenPrompt(), nullptr) << "the prompt is gone";
  ASSERT_TRUE(UiManager::Instance && UiManager::Instance->pause);
  EXPECT_FALSE(UiManager::Instance->pause->IsPaused());
  EXPECT_FALSE(MyTime::paused) << "the new run plays";
  EXPECT_EQ(engine::RenderSystem::lastFrame().ui.Find("SelectionArrow"), nullptr)
      << "no frame over the new run";
}

TEST_F(NewPlayerWindowTest, TheNoticesFrameGoesWithItAndThePauseSubPagesAnswerEscapeReturnAndQuickClicks) {
  LaunchRun(true);
  if (HasFatalFailure()) return;
  Frames(2);
  EXPECT_EQ(engine::RenderSystem::lastFrame().ui.Find("SelectionArrow"), nullptr)
      << "no frame where the notice was";
  auto shot = Shot("after_notice.png");
  ASSERT_TRUE(shot);
  // The frame's two side bars stood left and right of the notice's button: columns yellow from top
  // to bottom. None of those columns is a yellow bar any more (the stage behind may show a gold
  // chest or coin there, never a full straight bar).
  ASSERT_TRUE(noticeShot);
  for (const engine::Rect side : {engine::Rect(128, 101, 30, 41), engine::Rect(482, 101, 30, 41)}) {
    SCOPED_TRACE(side.x);
    const std::vector<float> before = YellowColumns(*noticeShot, side), after = YellowColumns(*shot, side);
    int bars = 0;
    for (std::size_t x = 0; x < before.size(); ++x) {
      if (before[x] < 0.9f) continue;
      ++bars;
      EXPECT_LT(after[x], 0.5f) << "the frame's bar remains at column " << side.x + static_cast<float>(x);
    }
    EXPECT_GE(bars, 2) << "where the frame stood";
  }

  Key(KeyCode::Escape);
  PauseUi* pause = UiManager::Instance->pause.get();
  ASSERT_TRUE(pause && pause->IsPaused());
  struct Case {
    const char* button;
    GameObject* page;
    const char* back;
    int how;  // 0 Escape, 1 Return, 2 a one-frame click on Back
  };
  // The settings page is the settings window: Return acts on its rows, so it goes back on Escape
  // and on its back button.
  const Case cases[] = {{"PauseSettings", pause->options.get(), "SettingsWindow/Back", 0},
                        {"PauseMap", pause->map.get(), "PauseMapPageBack", 0},
                        {"PauseSettings", pause->options.get(), "SettingsWindow/Back", 2},
                        {"PauseMap", pause->map.get(), "PauseMapPageBack", 1},
                        {"PauseMap", pause->map.get(), "PauseMapPageBack", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.how));
    Click(Child(pause->main.get(), c.button), 1);
    ASSERT_TRUE(c.page->activeInHierarchy()) << "a quick click opens the page";
    if (c.how == 0) Key(KeyCode::Escape);
    if (c.how == 1) Key(KeyCode::Return);
    if (c.how == 2) Click(Child(c.page, c.back), 1);
    EXPECT_FALSE(c.page->activeInHierarchy());
    EXPECT_TRUE(pause->main->activeInHierarchy()) << "back on the main page";
    EXPECT_TRUE(pause->IsPaused()) << "the window stays open";
  }
  Key(KeyCode::Escape);
  EXPECT_FALSE(pause->IsPaused()) << "Escape on the main page resumes";
  Frames(2);
  EXPECT_EQ(engine::RenderSystem::lastFrame().ui.Find("SelectionArrow"), nullptr) << "no frame over the play";
}

// A damage number shown over the player, as the hits it takes are, in a colour nothing else
// has: while it swells it stays under a twentieth of the screen's height, and once it has settled
// (0.8 s) its glyphs are 2.5-5 % of it, not the tenth they used to be. Then texts in the world
// are read from both their sides.
TEST_F(NewPlayerWindowTest,
       ADamageNumberIsAFewPercentOfTheScreenTallAndWorldTextsReadTheRightWayFromEitherSide) {
  LaunchRun();
  if (HasFatalFailure()) return;
  ASSERT_NE(MyPlayer::Instance.get(), nullptr);
  const engine::Vector3 at = MyPlayer::Instance->transform().position() + engine::Vector3::up;
  DamageNumbers* number = RunState::TakeDamageNumber();
  ASSERT_NE(number, nullptr);
  number->SetDamage("88", engine::Color(1, 0, 1, 1), at, 24);
  // The share of the screen's height between the number's first and last magenta row.
  auto height = [&](const char* name) -> float {
    auto shot = Shot(name);
    if (!shot) return -1;
    int top = -1, bottom = -1;
    for (int y = 0; y < shot->height; ++y)
      for (int x = 0; x < shot->width; ++x) {
        const uint8_t* p = shot->At(x, y);
        if (p[0] > 150 && p[2] > 150 && p[1] < 90) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    return top < 0 ? -1 : static_cast<float>(bottom - top + 1) / static_cast<float>(shot->height);
  };
  Frames(8);
  const float swelling = height("damage_number_swell.png");
  EXPECT_GT(swelling, 0) << "the number is on screen";
  EXPECT_LT(swelling, 0.056f) << "while it swells";
  Frames(39);
  const float settled = height("damage_number_settled.png");
  EXPECT_GT(settled, 0.025f);
  EXPECT_LT(settled, 0.05f);
  number->DestroySelf();

  // World-space texts in two colours, magenta first: a damage number and an interactable's prompt,
  // each seen from one side and then from the other, read magenta left of blue on the screen; a
  // number shown behind the camera (as one flying past it ends up) draws nothing instead of its text
  // upside down.
  MyPlayer* player = MyPlayer::Instance.get();
  player->isInvincible = true;
  auto* detector = player->GetComponent<DetectInteractables>();
  ASSERT_NE(detector, nullptr);
  const char* twoColours = "<color=#FF00FF>88</color> <color=#0000FF>88</color>";
  auto screenPoint = [](engine::Vector3 world) {
    const engine::Vector3 p = engine::Camera::main()->WorldToScreenPoint(world);
    return engine::Vector2(p.x, p.y);
  };
  // The player stands `back` metres from the point on the given side, facing it.
  auto standFacing = [&](engine::Vector3 point, engine::Vector3 dir, float back, float pitch) {
    engine::Vector3 feet = point - dir * back;
    feet.y = std::max(point.y, player->transform().position().y);
    player->TeleportPlayerImmediate(feet, dir, dir, pitch);
    Frames(10);
  };

  // The number at a point ahead, from the front and from behind it.
  engine::Vector3 dir = player->transform().forward();
  dir.y = 0;
  dir = dir.normalized();
  const engine::Vector3 ground = player->transform().position() + dir * 6;
  const engine::Vector3 spot = ground + engine::Vector3::up * 1.5f;
  for (int s = 0; s < 2; ++s) {
    const engine::Vector3 side = s == 0 ? dir : -dir;
    SCOPED_TRACE(s);
    standFacing(ground, side, 6, 0);
    DamageNumbers* shown = RunState::TakeDamageNumber();
    ASSERT_NE(shown, nullptr);
    shown->SetDamage(twoColours, engine::Color::white, spot, 24);
    Frames(6);
    const engine::Vector2 at = screenPoint(shown->transform().position());
    auto shot = Shot(s == 0 ? "number_front.png" : "number_back.png");
    ASSERT_TRUE(shot);
    const TwoColours c = ColoursAround(*shot, at, 80, 40);
    ASSERT_GT(c.magenta, 3);
    ASSERT_GT(c.blue, 3);
    EXPECT_LT(c.magentaX, c.blueX) << "the number reads mirrored";
    shown->DestroySelf();
  }
  // Behind the camera: not drawn at all.
  {
    engine::Transform& camera = engine::Camera::main()->transform();
    auto before = Shot("number_none.png");
    ASSERT_TRUE(before);
    const engine::Vector2 middle{kWidth / 2.0f, kHeight / 2.0f};
    const TwoColours none = ColoursAround(*before, middle, kWidth / 2.0f, kHeight / 2.0f);
    DamageNumbers* shown = RunState::TakeDamageNumber();
    ASSERT_NE(shown, nullptr);
    shown->SetDamage(twoColours, engine::Color::white, camera.position() - camera.forward() * 1.5f, 24);
    for (int i = 0; i < 3; ++i) {
      auto shot = Shot("number_behind.png");
      ASSERT_TRUE(shot);
      const TwoColours c = ColoursAround(*shot, middle, kWidth / 2.0f, kHeight / 2.0f);
      EXPECT_LE(c.magenta + c.blue, none.magenta + none.blue + 2)
          << "frame " << i << ": a number behind the camera shows";
    }
    shown->DestroySelf();
  }

  // The prompt over an interactable near the start, from its two sides: the first one, nearest
  // first, that the detector picks from either side.
  std::vector<BaseInteractable*> near;
  for (BaseInteractable* b : engine::FindObjectsOfType<BaseInteractable>())
    if (b->gameObject().activeInHierarchy() && b->CanInteract()) near.push_back(b);
  const engine::Vector3 start = player->transform().position();
  std::sort(near.begin(), near.end(), [&](BaseInteractable* a, BaseInteractable* b) {
    return (a->transform().position() - start).sqrMagnitude() <
           (b->transform().position() - start).sqrMagnitude();
  });
  auto across = [](BaseInteractable* b) {
    engine::Vector3 d = b->transform().position() - MapInfo::mapCenter;
    d.y = 0;
    return d.sqrMagnitude() < 1e-6f ? engine::Vector3::forward : d.normalized();
  };
  // The player 4 m from it on one side, looking a little up at where its prompt stands.
  auto hovers = [&](BaseInteractable* b, engine::Vector3 side) {
    standFacing(b->transform().position(), side, 4, -15);
    return Until([&] { return detector->currentInteractable.get() == b; }, 1);
  };
  BaseInteractable* target = nullptr;
  for (std::size_t i = 0; i < near.size() && i < 8 && !target; ++i)
    if (hovers(near[i], across(near[i])) && hovers(near[i], -across(near[i]))) target = near[i];
  ASSERT_NE(target, nullptr) << "something near the start to use from either side";
  for (int s = 0; s < 2; ++s) {
    const engine::Vector3 side = s == 0 ? across(target) : -across(target);
    SCOPED_TRACE(s);
    ASSERT_TRUE(hovers(target, side)) << "the prompt shows";
    ASSERT_TRUE(detector->t_interact && detector->uiParent);
    detector->t_interact->SetText(twoColours);
    Frames(30);  // grown to its size
    const engine::Vector2 at = screenPoint(detector->uiParent->position());
    ASSERT_TRUE(at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kHeight) << "the prompt is in view";
    auto shot = Shot(s == 0 ? "prompt_front.png" : "prompt_back.png");
    ASSERT_TRUE(shot);
    const TwoColours c = ColoursAround(*shot, at, 160, 60);
    ASSERT_GT(c.magenta, 3);
    ASSERT_GT(c.blue, 3);
    EXPECT_LT(c.magentaX, c.blueX) << "the prompt reads mirrored";
  }
}

}  // namespace
