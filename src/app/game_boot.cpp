#include "app/game_boot.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/state_hash.h"
#include "core/data/data_manager.h"
#include "core/util/my_random.h"
#include "diagnostics/harness/stage_harness.h"
#include "diagnostics/probes/probe_families.h"
#include "diagnostics/standalone/startup_probes.h"
#include "engine/anim/anim.h"
#include "engine/app/app.h"
#include "engine/assets/assets.h"
#include "engine/audio/audio.h"
#include "engine/core/core.h"
#include "engine/core/scope.h"
#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/io/io.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "fx/audio/audio_random.h"
#include "run/boot/always_manager.h"
#include "run/boot/boot_scene.h"
#include "run/boot/platform_startup.h"
#include "run/boot/window_run.h"
#include "run/run/default_run.h"
#include "run/run/map_controller.h"
#include "ui/framework/text_services.h"
#include "world/stage_assets.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnInterrupt(int) {
  g_interrupted = 1;
}

bool BootSucceeded() {
  DataManager* data = DataManager::Instance;
  return AlwaysManager::Instance && data && data->externalRegistrationReady && StageAssets::loaded();
}

}  // namespace

GameBootOptions BootOptionsFrom(const engine::AppOptions& options, std::string contentDir) {
  GameBootOptions boot;
  boot.contentDir = std::move(contentDir);
  boot.headless = options.headless;
  boot.width = options.width;
  boot.height = options.height;
  boot.fullscreen = options.fullscreen;
  boot.screenshot = options.screenshot;
  boot.frames = options.frames;
  boot.dt = options.dt;
  boot.fixedDt = options.fixedDt;
  boot.stateHash = options.stateHash;
  boot.inputScript = options.inputScript;
  if (options.safeArea)
    boot.safeArea = engine::Rect(
        static_cast<float>(options.safeArea->x), static_cast<float>(options.safeArea->y),
        static_cast<float>(options.safeArea->width), static_cast<float>(options.safeArea->height));
  if (options.testRun) {
    boot.testRun = true;
    boot.testMap = options.testRun->map;
    boot.testTier = options.testRun->tier.value_or(0);
    boot.testStage = options.testRun->stage;
    boot.testWeapons = options.testWeapons;
    for (const engine::TestItemOption& item : options.testItems)
      boot.testItems.emplace_back(item.name, item.count);
  }
  return boot;
}

void SeedRandomSources(const engine::AppOptions& options) {
  if (options.seed) {
    engine::Random::InitState(*options.seed);
    // The shared generator too, or it would seed itself from the tick counter at its first use;
    // every run starts it again from the seed.
    MyRandom::seed = *options.seed;
    MyRandom::random = std::make_unique<engine::SystemRandom>(*options.seed);
    // The sounds' own stream, so a seeded run repeats its sound and music picks too.
    AudioRandom::InitState(*options.seed);
  } else {
    engine::Random::InitState(engine::Time::TickCount());
  }
}

int BootGame(const GameBootOptions& options) {
  engine::RenderOptions render;
  render.headless = options.headless;
  render.width = options.width;
  render.height = options.height;
  render.fullScreen = options.fullscreen;
  render.shaderFolder = options.contentDir + "/shaders";
  engine::Resources::SetRoot(options.contentDir + "/resources");
  const bool windowed = engine::RenderSystem::Initialize(render) != engine::RenderBackend::Null;
  if (!options.headless && !windowed)
    std::fprintf(stderr, "quillrun: no window could be opened; running headless.\n");
  engine::RenderSystem::InstallLoopHooks();
  engine::Screen::SetSafeAreaOverride(options.safeArea);
  engine::Input::InstallLoopHook();
  // Sound: OpenAL with a window, the null device headless (and whenever no output opens).
  engine::AudioSystem::Initialize(windowed ? engine::AudioBackend::OpenAL : engine::AudioBackend::Null);
  engine::AudioSystem::InstallLoopHooks();
  if (auto mixer = engine::AudioMixer::Load(options.contentDir + "/audio/mixer.json"))
    engine::AudioSystem::SetMixer(std::move(*mixer));
  else
    engine::Log::Error("{0}", mixer.message());
  engine::Audio::LoadClipFolder(options.contentDir + "/audio");
  if (engine::Status shakes =
          engine::CameraShakePreset::LoadAll(options.contentDir + "/data/camera_shakes.json");
      !shakes)
    engine::Log::Error("{0}", shakes.message());
  if (windowed) {
    // The window's game controllers stand in for the phone's input devices and their vibrators.
    engine::InstallDesktopBridge();
    // The bridge's alert dialogs (a content package that failed to load) open as a modal box.
    engine::InstallDesktopDialogs();
    auto source = engine::CreateSdlInputSource();
    if (source)
      engine::Input::SetSource(std::move(*source));
    else
      engine::Log::Warning("No device input: {0}", source.message());
  }
  // A test's script stands in for the devices: the game reads it as it reads a keyboard or pad.
  if (!options.inputScript.empty()) engine::InputScriptPlayer::Play(options.inputScript);
  auto axes = engine::LoadAxisDefinitions(options.contentDir + "/input/axes.json");
  if (!axes) {
    std::fprintf(stderr, "quillrun: %s\n", axes.message().c_str());
    return 1;
  }
  engine::Input::SetAxes(std::move(*axes));
  engine::Engine::SetVirtualRealTime(!windowed || options.fixedDt);
  if (windowed) engine::InstallSystemUrlOpener();
  // The mods menu's "Import ZIP" reaches the picker stand-in, headless too.
  engine::InstallDesktopModPicker();
  // The version the menus show is content: one line of text.
  if (auto version = engine::FileSystem::Current().ReadTextAtMost(options.contentDir + "/version.txt", 64)) {
    std::string text = *version;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
      text.pop_back();
    engine::Application::SetVersion(std::move(text));
  }
  TextServices::Install(options.contentDir);
  // The launch switches of every stage scene and the probes they start.
  StageProbeHarness::Install();
  // The probe families' factories for the harness's rows.
  ProbeFamilies::Install();
  // The start-up probes, installed after the first scene by their own launch switches.
  StartupProbes::Install();

  RegisterPlatformStartupHooks(options.contentDir);
  RegisterBootScene(options.contentDir);
  if (engine::Status booted = engine::Engine::Boot(kBootScene); !booted) {
    std::fprintf(stderr, "quillrun: %s\n", booted.message().c_str());
    return 1;
  }
  if (!BootSucceeded()) {
    std::fprintf(stderr, "quillrun: the game data failed to load; see the log for the file and record.\n");
    return 1;
  }
  return 0;
}

int StartGameRun(const GameBootOptions& options) {
  // A plain start leaves the runs to the main menu; --test-run names one and enters it through
  // the menu.
  if (options.testRun) {
    std::string error;
    const bool started = WindowRun::Start([&] {
      return StartTestRun(options.testMap, options.testTier, options.testStage, options.testWeapons, error,
                          options.testItems);
    });
    if (!started) {
      std::fprintf(stderr, "quillrun: %s\n",
                   error.empty() ? "the test run could not start; see the log." : error.c_str());
      return error.empty() ? 1 : 2;
    }
  } else {
    WindowRun::Start();
  }
  return 0;
}

int RunGame(const GameBootOptions& options) {
  // From here on a stop request (a closed terminal too) ends the frame loop at its next frame, so
  // the quit save runs; one that comes during the boot is acted on once the loop starts.
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGHUP, OnInterrupt);
  if (int booted = BootGame(options); booted != 0) return booted;
  const bool windowed = !engine::RenderSystem::headless();
  // The first scene prepares the texts and hands over to the main menu (15 s at the most).
  for (int i = 0; i < 60 * 20 && !MapController::IsMainMenu() && !g_interrupted; ++i)
    engine::Engine::RunFrame(options.dt > 0 ? options.dt : 1.0 / 60.0);
  if (!MapController::IsMainMenu() && !g_interrupted)
    engine::Log::Error("The main menu did not load; starting the run from the first scene");
  // A stage that cannot be generated fails the run (the line is in the log too).
  bool generationFailed = false;
  const auto generationWatch = engine::Log::AddListener([&](engine::LogLevel level, std::string_view line) {
    if (level == engine::LogLevel::Error && (line.starts_with("Cannot start the original map") ||
                                             line.starts_with("Could not find a suitable procedural map") ||
                                             line.starts_with("Cannot build the final-boss arena")))
      generationFailed = true;
  });
  if (int started = StartGameRun(options); started != 0) {
    engine::Log::RemoveListener(generationWatch);
    if (options.testRun) {
      engine::Engine::Reset();
      engine::RenderSystem::Shutdown();
    }
    return started;
  }

  const bool wantShot = !options.screenshot.empty() && options.frames > 0;
  int frame = 0;
  using Clock = std::chrono::steady_clock;
  Clock::time_point last = Clock::now();
  while (options.frames < 0 || frame < options.frames) {
    if (g_interrupted || engine::Application::quitRequested() || engine::RenderSystem::quitRequested()) break;
    if (wantShot && frame == options.frames - 1) engine::RenderSystem::CaptureScreenshot(options.screenshot);
    double dt = options.dt;
    if (windowed && !options.fixedDt) {
      Clock::time_point now = Clock::now();
      dt = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    engine::Engine::RunFrame(dt);
    ++frame;
    // The frame-rate cap: the next frame starts no sooner than its share of a second after this
    // one started (runs on the fixed --dt clock go as fast as they can).
    if (windowed && !options.fixedDt) {
      const double wait = engine::FrameCapWait(std::chrono::duration<double>(Clock::now() - last).count(),
                                               engine::QualitySettings::targetFrameRate);
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }

  engine::Log::Info("quillrun stopped after {0} frames", frame);
  if (options.stateHash) std::printf("state-hash %s\n", FormatStateHash(GameStateHash()).c_str());
  engine::Log::RemoveListener(generationWatch);
  engine::Application::Quit();  // the save-on-quit listeners run here
  engine::Engine::Reset();      // tears the root object down in its order
  // The run ends with the program: what it holds (a content map's script session among them) goes
  // now, while the libraries it calls into are still loaded, not in the exit's static teardown.
  engine::ResetScope(engine::Scope::Run);
  engine::RenderSystem::Shutdown();
  engine::AudioSystem::Shutdown();
  if (generationFailed) {
    std::fprintf(stderr, "quillrun: a stage could not be generated; see the log.\n");
    return 1;
  }
  return 0;
}
