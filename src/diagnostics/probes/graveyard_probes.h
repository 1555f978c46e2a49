#pragma once
// The graveyard's crypt chain in a live run. Three stage-start probes watch the opening crypt: the
// start-up probe reports where the player, the generation and the crypt timer stand and traces
// the player's walk; the exit probe waits for the crypt timer, takes the player out through the
// crypt's exit door and, when the crypt was completed, starts the coffin and boss-room probes; the
// crypt limit probe starts a crypt with 1.5 s left of its challenge's limit.
//
// The coffin probe opens the four coffins in turn, kills their ghosts (or lets the first fight a
// rooted player) and takes each key through the player's interaction detector; the boss entry
// probe goes through the boss crypt into the Ghost King's room and hands over to one Ghost King
// probe, or kills the boss and leaves the room. A parent starts its child on the stage controller
// and waits until it has ended, so a child's failure ends only the child; the parent then ends
// without a further line.
#include "engine/math/math.h"
#include "engine/routines/routines.h"

class Enemy;
class MapGenerationController;
class MyPlayer;
class ProbeRegistry;

class GraveyardProbes {
 public:
  // The three stage-start rows and the members these probes reach by name.
  static void Register(ProbeRegistry& registry);

  static engine::Routine Startup(MapGenerationController& controller);
  static engine::Routine Exit(MapGenerationController& controller);
  static engine::Routine CryptLimit(MapGenerationController& controller);
  static engine::Routine Coffins(MapGenerationController& controller);
  static engine::Routine CoffinGhostCombat(MyPlayer& player, Enemy& ghost);
  static engine::Routine BossEntry(MapGenerationController& controller);

  // Forced kill source texts.
  static constexpr const char* coffinSource = "coffin_probe";
  static constexpr const char* defeatSource = "graveyard_defeat_probe";
};

// Starts `routine` on the controller and waits until it has ended (finished, failed or stopped).
engine::Routine RunChild(MapGenerationController& controller, engine::Routine routine);

class PlayerHealth;
namespace engine {
class Rigidbody;
}
struct DamageContainer;

namespace graveyardprobe {
PlayerHealth* HealthOf(const MyPlayer* player);
engine::Rigidbody* BodyOf(const MyPlayer* player);
// The player's body at `position`, at rest, the moved positions applied at once.
void PlacePlayer(MyPlayer& player, const engine::Vector3& position);
// isInvincible and damageCooldownOverAtTime of the player, written by name.
void SetInvulnerable(MyPlayer& player, bool on);
// SetInvulnerable(false) and the health's own damage cooldown cleared.
void MakeVulnerable(MyPlayer& player);
// A damage record of proc coefficient 0 from `source`, BypassAll, for the enemy's hp + 1.
void ForcedKill(Enemy& enemy, const char* source);
}  // namespace graveyardprobe
