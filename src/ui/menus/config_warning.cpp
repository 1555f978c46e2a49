/*
 * Reports a failed load of the saved data and carries out the player's answer through the save
 * manager. Create builds the widgets under an inactive holder and activates it last, so Awake
 * finds a complete window and can rewire the back button. A failure passes through ShowWarning to
 * ShowNow, which stores the path that ResetFile later works on, fills the text and then redoes the
 * layout. Retry and backup act at once, while reset and continuing without saving first ask
 * through a DynamicWindows prompt. Callbacks hold handles, not pointers, because the window may be
 * gone when they run.
 */
#include "ui/menus/config_warning.h"

#include "engine/io/io.h"
#include "engine/log/log.h"
#include "progression/saves/save_manager.h"
#include "ui/framework/my_button.h"
#include "ui/framework/tooltip.h"
#include "ui/menus/always_ui.h"
#include "ui/menus/dynamic_windows.h"

namespace {

constexpr std::string_view kTable = "MainMenuOther";

// Null while there is no UI root or it has no prompt window; ResetFile and IgnoreWarning then do
// nothing and the warning stays open.
DynamicWindows* PromptHost() {
  AlwaysUi* root = AlwaysUi::Instance;
  return root ? root->dynamicWindows.get() : nullptr;
}

}  // namespace

// Arguments are filled into the table entry only. The fallback is returned exactly as given, so a
// caller that needs a value in it must put it there, as ShowNow does with the error detail.
std::string ConfigWarning::Localized(std::string_view key, const LocalizationUtility::Arguments& args,
                                     const std::string& fallback) {
  std::optional<std::string> entry = LocalizationUtility::TryGetEntry(kTable, key);
  if (!entry) return fallback;
  std::string text = LocalizationUtility::FillArguments(*entry, args);
  if (text.empty() || text.starts_with("Missing localization")) return fallback;
  return text;
}

void ConfigWarning::Awake() {
  // A second window destroys its own object and leaves the live one registered.
  if (ConfigWarning* live = Instance.get(); live && live != this) {
    engine::Destroy(&gameObject());
    return;
  }
  Instance = this;
  // The window's back button leads to the continue-without-saving prompt, never just away.
  engine::Handle<ConfigWarning> self = this;
  // The overlay holding the buttons is already hidden when Create wakes the window, so the search
  // has to take in inactive children.
  for (engine::Button* button : gameObject().GetComponentsInChildren<engine::Button>(true)) {
    if (button->gameObject().name() != "B_Back") continue;
    // Create wired this button to HideWarning; without the removal a click would close the window
    // as well as open the prompt.
    button->RemoveAllListeners();
    button->AddListener([self] {
      if (ConfigWarning* w = self.get()) w->IgnoreWarning();
    });
  }
}

void ConfigWarning::OnDestroy() {
  // A rejected duplicate is destroyed too, and must not clear the handle to the live window.
  if (Instance.get() == this) Instance = nullptr;
}

bool ConfigWarning::visible() const {
  const engine::GameObject* o = overlay.get();
  return o && o->activeSelf();
}

void ConfigWarning::ShowWarning(const std::string& e, const std::string& filePath) {
  // An inactive window cannot wait a frame; it shows the failure at once instead of losing it.
  if (!StartRoutine(Show(e, filePath))) ShowNow(e, filePath);
}

// The strings are taken by value because the routine resumes a frame later, when references to the
// caller's strings could already dangle.
engine::Routine ConfigWarning::Show(std::string e, std::string filePath) {
  co_await engine::NextFrame();
  ShowNow(e, filePath);
}

// The order matters: the overlay is activated, the text set, the box sized to that text, and the
// surrounding layout rebuilt last. Each widget is looked up through its handle and skipped when
// missing, so the path, reason and count are recorded even without a usable overlay.
void ConfigWarning::ShowNow(const std::string& e, const std::string& filePath) {
  configFilePath = filePath;
  reason = e;
  ++timesShown;
  if (engine::GameObject* o = overlay.get()) o->SetActive(true);
  // One block with the reason and the path serves both ways: as the "error" argument of the table
  // text, or appended to the fallback sentence.
  const std::string detail = "\n\n<color=red><size=85%>" + e + "\n" + filePath + "</size></color>";
  if (engine::Label* label = t_warning.get())
    label->SetText(Localized("CONFIG_ERROR_MSG", {{"error", detail}}, "Could not load saved data." + detail));
  if (TextSizer* sizer = textSizer.get()) {
    sizer->Refresh();
    sizer->Recalculate();
    // Inside a layout group the box's height is what it asks for, so it asks for the sized one.
    auto* box = sizer->GetComponent<engine::RectTransform>();
    // The sizer has just set the box's height, so this reading must come after Recalculate; read
    // earlier, it would be the height for the previous message.
    if (auto* element = sizer->GetComponent<engine::LayoutElement>(); element && box)
      element->SetPreferredHeight(box->rect().height);
  }
  // Runs last so that the panel and the button row move to suit the new preferred height.
  if (engine::RectTransform* root = layoutRoot.get()) UiUtility::RebuildUi(root);
}

void ConfigWarning::HideWarning() {
  if (engine::GameObject* o = overlay.get()) o->SetActive(false);
}

void ConfigWarning::RefreshFile() {
  engine::Log::Info("Load-failure window: try again ({0})", configFilePath);
  // Hidden before the load, not after it, because a load that fails again reopens this window and
  // a later hide could close it.
  HideWarning();
  if (SaveManager* saves = SaveManager::Instance) saves->Load(false);
}

void ConfigWarning::LoadBackup() {
  engine::Log::Info("Load-failure window: load backup ({0})", configFilePath);
  HideWarning();
  // The argument is what sets this apart from RefreshFile: true asks for the backup, false for the
  // normal files.
  if (SaveManager* saves = SaveManager::Instance) saves->Load(true);
}

// Nothing is deleted here; the work sits in the callback that the prompt runs once the player
// confirms. Until then the warning stays open behind the prompt.
void ConfigWarning::ResetFile() {
  DynamicWindows* host = PromptHost();
  if (!host) return;
  engine::Handle<ConfigWarning> self = this;
  host->NewWindowPrompt(Localized("WARNING", "Warning"),
                        Localized("CONFIG_ERROR_RESET_WARNING", {{"file", configFilePath}},
                                  "Reset this file? This removes the current file."),
                        [self] {
                          ConfigWarning* w = self.get();
                          // The window can be destroyed while the prompt is open, and the
                          // confirmation then does nothing.
                          if (!w) return;
                          // A copy, so the log line, the deletion and the fresh-start entry all
                          // refer to one file even if showing another failure rewrites the field.
                          const std::string path = w->configFilePath;
                          engine::Log::Info("Load-failure window: reset file ({0})", path);
                          engine::FileSystem& fs = engine::FileSystem::Current();
                          // A folder is never removed: the load simply runs again.
                          SaveManager* saves = SaveManager::Instance;
                          // With an empty path, a file already gone or a folder, the deletion and
                          // the fresh-start entry are both skipped and only the load below runs.
                          if (!path.empty() && fs.Exists(path) && !fs.IsDirectory(path)) {
                            // If the deletion fails, its own message replaces the old reason and
                            // no load is started. The window has not been hidden yet, so the
                            // player keeps all four choices.
                            if (engine::Status deleted = fs.Delete(path); !deleted) {
                              w->ShowWarning(deleted.message(), path);
                              return;
                            }
                            // The player chose a fresh file over the backup: the load must not bring the
                            // backup back.
                            if (saves) saves->freshStartPaths.insert(path);
                          }
                          w->HideWarning();
                          if (saves) saves->Load(false);
                        });
}

// Like ResetFile, this only opens a prompt. On confirmation the window closes and LoadNoSave runs
// in place of the ordinary load.
void ConfigWarning::IgnoreWarning() {
  DynamicWindows* host = PromptHost();
  if (!host) return;
  engine::Handle<ConfigWarning> self = this;
  host->NewWindowPrompt(Localized("WARNING", "Warning"),
                        Localized("CONFIG_ERROR_IGNORE_WARNING", "Continue without saving?"), [self] {
                          ConfigWarning* w = self.get();
                          if (!w) return;
                          engine::Log::Info("Load-failure window: continue without saving ({0})",
                                            w->configFilePath);
                          w->HideWarning();
                          if (SaveManager* saves = SaveManager::Instance) saves->LoadNoSave();
                        });
}

// ---- [The drawn window] -------------------------------------------------------------------------

namespace {

class WarningButton : public MyButtonNormal {};

// Builds a fixed-size button without any listener; the caller attaches the action. One image is
// both the button's target graphic and the background that the look component works on.
engine::Button* AddButton(engine::Transform& row, const char* name, const std::string& text) {
  engine::RectTransform* rect = engine::ui::CreateChild(row, name);
  auto* layout = rect->gameObject().AddComponent<engine::LayoutElement>();
  layout->preferredHeight = 80;
  layout->preferredWidth = 300;
  auto* image = rect->gameObject().AddComponent<engine::Image>();
  image->color = engine::Color(0.26f, 0.26f, 0.32f, 1);
  engine::Button* button = rect->gameObject().AddComponent<engine::Button>();
  button->targetGraphic = image;
  WarningButton* look = rect->gameObject().AddComponent<WarningButton>();
  look->background = image;
  // Taken from the image, so the look's resting colour and the colour first drawn cannot drift
  // apart.
  look->defaultColor = image->color;
  engine::Label* label = engine::ui::CreateChild<engine::Label>(rect->transform(), "Text");
  label->rectTransform()->Stretch();
  label->alignment = engine::TextAlignment::Center;
  label->fontSize = 30;
  // The label covers the whole button, so it is kept out of hit testing to let clicks reach the
  // image beneath.
  label->raycastTarget = false;
  label->SetText(text);
  return button;
}

}  // namespace

// Until the handles are assigned near the end, ShowNow would find nothing to fill, so the holder
// stays inactive throughout. The button names are part of the contract: Awake recognises the back
// button by "B_Back" alone.
ConfigWarning* ConfigWarning::Create(engine::Transform& parent) {
  engine::RectTransform* holder = engine::ui::CreateChild(parent, "ConfigWarning");
  holder->Stretch();
  holder->gameObject().SetActive(false);  // wakes once its parts are set
  ConfigWarning* w = holder->gameObject().AddComponent<ConfigWarning>();

  engine::RectTransform* cover = engine::ui::CreateChild(holder->transform(), "Overlay");
  cover->Stretch();
  cover->gameObject().AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.85f);

  engine::RectTransform* panel = engine::ui::CreateChild(cover->transform(), "Panel");
  // With 40 of padding on each side, 1400 leaves 1320 for the content, the width given to the
  // message box and its sizer. The height of 200 is only a start, as the fitter below sets it from
  // the content.
  panel->sizeDelta = {1400, 200};
  panel->gameObject().AddComponent<engine::Image>()->color = engine::Color(0.08f, 0.08f, 0.1f, 1);
  auto* column = panel->gameObject().AddComponent<engine::VerticalLayoutGroup>();
  column->padding = {40, 40, 40, 40};
  column->spacing = 30;
  column->childForceExpandWidth = true;
  // Rows keep the heights they ask for; stretching them would undo the height ShowNow sets on the
  // message box.
  column->childForceExpandHeight = false;
  auto* fitter = panel->gameObject().AddComponent<engine::ContentSizeFitter>();
  fitter->verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;

  engine::RectTransform* box = engine::ui::CreateChild(panel->transform(), "MessageBox");
  box->sizeDelta = {1320, 120};
  auto* boxLayout = box->gameObject().AddComponent<engine::LayoutElement>();
  engine::Label* message = engine::ui::CreateChild<engine::Label>(box->transform(), "Message");
  message->rectTransform()->Stretch();
  message->fontSize = 34;
  message->alignment = engine::TextAlignment::Center;
  message->enableWordWrapping = true;
  message->raycastTarget = false;
  TextSizer* sizer = box->gameObject().AddComponent<TextSizer>();
  sizer->Text = message;
  // The label is stretched over the box and follows it, so the sizer changes the box, whose height
  // ShowNow then reads.
  sizer->ResizeTextObject = false;
  sizer->ControlAxes = TextSizer::Mode::Vertical;
  // Minimum and maximum share the width 1320, so only the height varies, from 80 for a short
  // reason to 800 for a very long one.
  sizer->MinSize = {1320, 80};
  sizer->MaxSize = {1320, 800};
  boxLayout->minHeight = 80;

  engine::RectTransform* row = engine::ui::CreateChild(panel->transform(), "Buttons");
  row->gameObject().AddComponent<engine::LayoutElement>()->preferredHeight = 80;
  auto* buttons = row->gameObject().AddComponent<engine::HorizontalLayoutGroup>();
  // Four buttons of 300 and three gaps of 26 take 1278 of the 1320 available; the expansion shares
  // out the remaining 42. A fifth button or longer gaps would not fit at these widths.
  buttons->spacing = 26;
  buttons->childForceExpandWidth = true;
  engine::Handle<ConfigWarning> self = w;
  // The handle and the method pointer are captured by value, since the listeners outlive this
  // function.
  auto wire = [self](engine::Button* b, void (ConfigWarning::*action)()) {
    b->AddListener([self, action] {
      if (ConfigWarning* c = self.get()) (c->*action)();
    });
  };
  wire(AddButton(row->transform(), "B_Retry", Localized("CONFIG_ERROR_RETRY", "Try again")),
       &ConfigWarning::RefreshFile);
  wire(AddButton(row->transform(), "B_LoadBackup", Localized("CONFIG_ERROR_LOAD_BACKUP", "Load backups")),
       &ConfigWarning::LoadBackup);
  wire(AddButton(row->transform(), "B_Reset", Localized("CONFIG_ERROR_RESET", "Reset file")),
       &ConfigWarning::ResetFile);
  // Closes the window as a plain back button would; the window rewires it when it wakes.
  wire(AddButton(row->transform(), "B_Back", Localized("CONFIG_ERROR_CONTINUE", "Continue without saving")),
       &ConfigWarning::HideWarning);

  // Hidden before the holder is activated, so the empty window never shows on waking.
  cover->gameObject().SetActive(false);
  w->overlay = &cover->gameObject();
  w->t_warning = message;
  w->textSizer = sizer;
  w->layoutRoot = panel;
  // Awake can run from here on, with every handle set and the back button in place to be rewired.
  holder->gameObject().SetActive(true);
  return w;
}
