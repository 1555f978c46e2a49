#pragma once
// Remnants of the desktop debug console: its panel, commands and suggestions. Nothing opens,
// toggles or types into it, so its operations are empty; the one thing the game asks of it is
// whether its panel is open (player input and the HUD stop there while it is).
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/core.h"
#include "engine/core/scope.h"

class DebugCommandBase;

class DebugConsole : public engine::Component {
 public:
  static inline engine::Handle<DebugConsole> Instance;
  QR_SCOPE(Process, Instance);  // the console lives on a persistent object of the boot scene

  engine::Handle<engine::GameObject> consoleTransform;  // the console's panel, set in the scene
  // The desktop console's parts; no code uses them.
  engine::Handle<engine::GameObject> outputText, inputField, scrollView, suggestionList, suggestionTemplate;
  int suggestionIndex = 0;
  std::vector<DebugCommandBase*> commandList;
  bool typing = false;
  bool pausedBeforeTyping = false;
  int suggestionCount = 0;

  // The first console becomes Instance; a second one destroys its own object.
  void Awake() override {
    if (!engine::ClaimInstance(Instance, this)) engine::Destroy(&gameObject());
  }
  // The console's panel is set and active in the scene.
  static bool IsActive() {
    DebugConsole* console = Instance.get();
    engine::GameObject* panel = console ? console->consoleTransform.get() : nullptr;
    return panel && panel->activeInHierarchy();
  }

  void OnEnable() override {}
  void Start() override {}
  void Update() override {}
  void CheckToggle() {}
  void CheckInput() {}
  void StartTyping() {}
  void StopTyping() {}
  void Toggle() {}
  void HandleInput() {}
  void AppendMessage(const std::string&) {}
  void TryAutoComplete() {}
  void MoveSelectionIndex(int) {}
  void DoAutoComplete() {}
};

// A console command's description. The constructors ignore their arguments.
class DebugCommandBase {
 public:
  DebugCommandBase() = default;
  DebugCommandBase(const std::string&, const std::string&, const std::string&, std::type_index) {}
  virtual ~DebugCommandBase() = default;

  std::type_index commandType = typeid(void);
  std::string commandId, commandDescription, commandFormat;  // unset: the constructors ignore them
};

// A command with an action taking a T; DebugCommand<> takes none. Invoking does nothing.
template <class T = void>
class DebugCommand : public DebugCommandBase {
 public:
  DebugCommand(const std::string& id, const std::string& description, const std::string& format,
               std::type_index type, std::function<void(T)>)
      : DebugCommandBase(id, description, format, type) {}
  std::function<void(T)> command;
  void Invoke(T) {}
};

template <>
class DebugCommand<void> : public DebugCommandBase {
 public:
  DebugCommand(const std::string& id, const std::string& description, const std::string& format,
               std::type_index type, std::function<void()>)
      : DebugCommandBase(id, description, format, type) {}
  std::function<void()> command;
  void Invoke() {}
};

// The console's commands.
class CommandImplementation {
 public:
  static inline int helpAttempts = 0;
  QR_SCOPE(Process, helpAttempts);
  static void GetSeed() {}
  static void SetSeedCrypt(int) {}
  static void SetResetTime(float) {}
  static void Help() {}
};

// The values commands would set.
class CommandUtility {
 public:
  static void SetValue(const std::string&, float) {}
  static float GetValue(const std::string&) { return 0; }
};

// One line of the suggestion list: its text and highlight.
class CommandSuggestion : public engine::Component {
 public:
  engine::Handle<engine::GameObject> text, highlight;
  void SetCommand(DebugCommandBase*) {}
  void Select(bool) {}
  std::string FindSettingValue(DebugCommandBase*) { return {}; }
};
