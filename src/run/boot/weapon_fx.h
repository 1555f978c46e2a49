#pragma once
// The weapons' muzzles, hits, trails and sounds, from content/data/weapon_fx.json. One record per weapon
// kind (the kind's name as the key), each with what its objects have room for:
//
//   "Revolver": { "muzzle": { "color": "#ffd27a", "clips": ["shot_light"], "volume": 0.5,
//                             "muzzleCooldown": 0.1, "count": 8, "size": 0.35, "forward": 0.9 } },
//   "FireStaff": { "hit": { "color": "#ff8a2a", "count": 10, "size": 0.35, "speed": 4,
//                           "lifetime": 0.3, "timeout": 0.5, "enemyClip": "hit",
//                           "wallClip": "hit_wall", "volume": 0.4 } },
//   "Axe":      { "trail": { "color": "#d8dde8", "time": 0.25 },
//                 "sounds": { "throw": { "clips": ["axe_throw"] }, "loop": { "clips": ["axe_loop"] } } }
//
// A muzzle goes on a projectile weapon's attack (its flash and shot sound at each successful spawn,
// at most once per muzzleCooldown of game time for the kind) or on the ice aura (played each tick).
// A hit goes on the attack of a kind whose shots show their own hit where they strike (every shooting
// kind but the katana, the axe, the flamewalker, the lightning staff, the rockets and the black
// hole, which show none or the hub's default): sparks thrown back from the struck point, with the
// enemy clip on an enemy and the wall clip on anything else, back in its pool after `timeout`.
// Trails go on the thrown and shot projectiles that carry one (axe, bananarang, bow). The standing
// sounds by kind: Axe "throw" and "loop", DragonsBreath "start" and "loop", Chakram "spawn" and
// "loop" (its volume is the loop's full volume), Aegis "use" and "regen", Whip "loop". Clips name
// files of content/audio; an unknown kind, slot or clip refuses the whole file, naming the kind.
//
// The combat templates are made on first use; WeaponTemplates::dress hands each one here as it is
// made, so every pooled copy carries what its template was dressed with.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/core.h"
#include "engine/text/result.h"

struct WeaponFx {
  // Reads `<contentFolder>/data/weapon_fx.json`, checking clips against `<contentFolder>/audio`.
  static engine::Status Load(const std::string& contentFolder);
  // `clipExists` answers whether a clip of that name ships.
  static engine::Status LoadText(std::string_view text,
                                 const std::function<bool(std::string_view)>& clipExists);
  static bool loaded();
  static void Clear();  // process scope: the boot loads it once; tests clear it
  // Dresses the template `name` ("attacks/<Kind>") with its kind's record; nothing without one.
  static void Dress(std::string_view name, engine::GameObject& made);
};
