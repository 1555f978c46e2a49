#pragma once
// The row of icons above elites, bosses and challenge enemies, with a minimap marker for bosses.
// Pooled by the pool manager; the enemy hangs it over its model at its height + 0.5 m.
#include "engine/core/core.h"

class EnemyStatusSymbols : public engine::Component {
 public:
  engine::Handle<engine::GameObject> elite, boss, challenge;  // the icons
  engine::Handle<engine::GameObject> bossMinimapIcon;
  float size = 0.6f;      // m, one icon's width
  float padding = 0.15f;  // m between icons

  EnemyStatusSymbols() = default;
  EnemyStatusSymbols(const EnemyStatusSymbols& other)
      : engine::Component(other),
        elite(other.elite),
        boss(other.boss),
        challenge(other.challenge),
        bossMinimapIcon(other.bossMinimapIcon),
        size(other.size),
        padding(other.padding) {}

  // Shows the icons of the flags, centred in a row in the order elite, boss, challenge.
  void Set(bool isElite, bool isBoss, bool isChallenge);
  // How many icons show.
  int ActiveCount() const;

  // A template with three coloured icon quads and a minimap marker; the shared one serves stages
  // that bring none of their own.
  static engine::GameObject* CreateTemplate();
  static engine::GameObject* SharedTemplate();
};
