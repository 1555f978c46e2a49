/*
 * Folds the state of the running game into one 64-bit number and formats it as text for comparing
 * runs. Values are fed to a running hash one after another, so their order is part of the result:
 * moving, adding or dropping one changes the number for the same state. The random source and
 * timers go in first, then the player with its inventory, then the rigid bodies. An absent
 * inventory part adds nothing.
 */
#include "app/state_hash.h"

#include <cstring>
#include <string_view>

#include "core/time/my_time.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "engine/random/random.h"
#include "engine/text/text.h"
#include "player/my_player.h"
#include "player/player_xp.h"
#include "run/inventory/player_inventory.h"
#include "run/inventory/tome_inventory.h"
#include "run/inventory/weapon_inventory.h"

namespace {

// FNV-1a over the values' bytes. Floats go in by their bit patterns, so -0 and 0 differ and the
// hash sees every last bit a computation changed.
class Hasher {
 public:
  // Each byte is mixed in before the multiply, which wraps at 64 bits. Numbers arrive in the
  // machine's own byte order, so hashes compare only between machines that share it.
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  // The parameter widens every integer to eight bytes, so a field's declared size does not affect
  // the hash.
  void Int(int64_t v) { Bytes(&v, sizeof v); }
  void Float(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    Bytes(&bits, sizeof bits);
  }
  void Vec(engine::Vector3 v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Quat(engine::Quaternion q) {
    Float(q.x);
    Float(q.y);
    Float(q.z);
    Float(q.w);
  }
  void Text(std::string_view s) {
    // The length goes in first to keep neighbouring texts apart: "ab" then "c" would otherwise
    // feed the same bytes as "a" then "bc".
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

uint64_t GameStateHash() {
  Hasher h;
  // Where the engine's random source stands: what every later draw of the run depends on.
  const engine::RandomStream::State random = engine::Random::state();
  for (uint32_t word : {random.s0, random.s1, random.s2, random.s3}) h.Int(word);
  h.Int(MyTime::tick);
  for (float t : {MyTime::time, MyTime::stageTimer, MyTime::runTimer, MyTime::finalSwarmTimer,
                  MyTime::difficultyTimer, MyTime::cryptTimer, MyTime::timeScale})
    h.Float(t);

  MyPlayer* player = MyPlayer::Instance.get();
  // The flag marks whether player values follow, so a state without a player is still recorded as
  // such.
  h.Int(player ? 1 : 0);
  if (player) {
    h.Vec(player->transform().position());
    h.Quat(player->transform().rotation());
    if (auto* rb = player->gameObject().GetComponent<engine::Rigidbody>()) {
      h.Vec(rb->velocity());
      h.Vec(rb->angularVelocity());
    }
    if (const PlayerInventory* inv = player->inventory.get()) {
      h.Float(inv->gold());
      h.Int(inv->goldInt());
      h.Int(inv->pendingXp);
      for (int n : {inv->refreshes, inv->skips, inv->banishes, inv->refreshesUsed, inv->skipsUsed, inv->banishesUsed})
        h.Int(n);
      if (inv->playerXp) {
        h.Int(inv->playerXp->xp);
        h.Int(inv->playerXp->level);
        h.Float(inv->playerXp->leftOverXp);
      }
      // Only the weapon kinds are hashed, in the container's own iteration order, so the same
      // weapons visited in another order give another number.
      if (inv->weaponInventory)
        for (const auto& [kind, weapon] : inv->weaponInventory->weapons) h.Int(static_cast<int64_t>(kind));
      if (inv->tomeInventory)
        for (const auto& [tome, modifier] : inv->tomeInventory->tomeUpgrade) {
          h.Int(static_cast<int64_t>(tome));
          h.Float(modifier.modification);
        }
    }
  }

  // Every body, in scene order (creation order in a deterministic run).
  for (engine::Rigidbody* rb : engine::FindObjectsOfType<engine::Rigidbody>()) {
    h.Text(rb->gameObject().name());
    h.Vec(rb->position());
    h.Quat(rb->rotation());
    h.Vec(rb->velocity());
    h.Vec(rb->angularVelocity());
    h.Int(rb->isKinematic() ? 1 : 0);
  }
  return h.value();
}

// Fills the digits from the right, taking the lowest four bits each time, so leading zeros stay:
// 0x2f becomes fourteen zeros followed by "2f".
std::string FormatStateHash(uint64_t hash) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
  return out;
}
