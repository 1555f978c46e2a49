#pragma once
// Tints an enemy's model by its debuffs and shows invulnerability as a cyan rim, through the
// model's property block, so pooled enemies of one kind keep sharing one material.
//
// The tint: echo colours while an echo is active; then only the first entry of the enemy's active
// debuff table decides (a stun gives the stun colours, a freeze the freeze colours, anything else
// keeps what was chosen). It is written only when the specular colour changes.
#include <functional>
#include <string_view>

#include "enemies/debuff_type.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class Enemy;
struct EnemyData;
namespace engine {
class Material;
class Renderer;
}  // namespace engine

class EnemyRenderer : public engine::Component {
 public:
  static constexpr std::string_view freezeColorSpecularHex = "#009A9A", freezeColorAlbedoHex = "#A8FEFF";
  static constexpr std::string_view stunColorSpecularHex = "#918200", stunColorAlbedoHex = "#FFFF88";
  static constexpr std::string_view echoColorSpecularHex = "#00D182", echoColorAlbedoHex = "#94FFCD";
  static constexpr const char* specularColorKey = "_SpecularColor";
  static constexpr const char* albedoColorKey = "_AlbedoColor";
  static constexpr const char* rimColorKey = "_RimColor";
  static constexpr engine::Color untintedSpecular{0, 0, 0, 1};
  static constexpr engine::Color untintedAlbedo{1, 1, 1, 1};

  engine::Handle<Enemy> enemy;
  engine::Handle<engine::Renderer> enemyRenderer;
  engine::Color lastSetSpecularColor{0, 0, 0, 0};

  EnemyRenderer() = default;
  EnemyRenderer(const EnemyRenderer& other)
      : engine::Component(other), enemy(other.enemy), enemyRenderer(other.enemyRenderer) {}

  // At spawn: the kind's look (its shape when the data names one, its material when the enemy
  // shader is loaded; else the template's stays) and an empty property block: no tint, no rim.
  void Set(const EnemyData& enemyData);
  void OnDebuffAdded(EDebuff kind) { RefreshColor(kind); }
  void OnDebuffRemoved(EDebuff kind) { RefreshColor(kind); }
  void RefreshColor(EDebuff kind);
  void GetDebuffColor(engine::Color& specular, engine::Color& albedo) const;
  void SetInvulnerable(bool invulnerable);

  void OnDestroy() override;

 private:
  void Subscribe();
  bool subscribed_ = false;
  engine::Handle<Enemy> subscribedTo_;
};
