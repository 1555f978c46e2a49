#pragma once
// Small parts of the menus: the version label, the credits list scrolled by holding the stick,
// the about text, the main menu's fun fact and the two link buttons.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

class VersionNumber : public engine::Component {
 public:
  engine::Handle<engine::Label> t_version;
  void Refresh();
  void Start() override { Refresh(); }
};

// Holding the stick scrolls one step at once, the next after 0.3 s, then ever faster (each wait
// 0.6 of the last, down to 0.01 s) with steps growing by 1.5 % each; a new direction starts over.
class CreditsWindow : public engine::Component {
 public:
  engine::Handle<engine::ScrollRect> scrollRect;
  int holdingDir = 0;
  float nextUpdateTime = 0;
  float cooldownTimer = 0.3f;
  float multiplier = 1;

  void ResetCooldown();
  void Update() override;
};

class AboutText : public engine::Component {
 public:
  engine::Handle<engine::Label> text;
  void SetText(std::string_view header, std::string_view body);
};

class Funfact : public engine::Component {
 public:
  engine::Handle<engine::Label> t_text;
  std::vector<std::string> facts;  // the 26 jokes, filled when the component is made

  Funfact();
  std::string GetRandomFact() const;
  void Start() override;
  void Update() override;
};

struct Links {
  static inline std::string discord = "https://discord.gg/quillrun";
  static inline std::string youtube = "https://www.youtube.com/@quillrungame";
};

class LinkButton : public engine::Component {
 public:
  void Discord();
  void Youtube();
};
