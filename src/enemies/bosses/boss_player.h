#pragma once
// The player as the boss arenas see it: where its body is, if there is one.
#include <optional>

#include "core/run_state/run_state.h"
#include "engine/physics/physics.h"

namespace BossPlayer {

// The stage player's body position, else the player root's; none without a player.
inline std::optional<engine::Vector3> Position() {
  engine::Handle<engine::Rigidbody> body = RunState::StagePlayerBody();
  if (!body) body = RunState::PlayerBody();
  if (engine::Rigidbody* b = body.get()) return b->position();
  return RunState::PlayerPosition();
}

}  // namespace BossPlayer
