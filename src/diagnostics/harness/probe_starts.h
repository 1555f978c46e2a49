#pragma once
// The probe routines the harness starts, in the orders it starts them: the stage-start probes of
// the creation step, then the dispatcher's weapon probes, the probes after its state report, those
// after the item pools and the standalone probes. Each row says when it starts; the probe families
// register a factory under the row's routine name, and a row without a factory starts nothing.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/enums/weapon.h"
#include "engine/routines/routines.h"

class MapGenerationController;
class MyPlayer;

enum class ProbeStartPoint : uint8_t {
  StageStart,   // creation step, after generation started; no player yet
  Weapons,      // dispatcher, before the boss destination and state report
  AfterReport,  // dispatcher, after the health line
  AfterPools,   // dispatcher, after the item pool checks
  Standalone,   // dispatcher: the final fight and gameplay input probes
};

// What a factory is given: the stage controller, the player (none for stage-start probes), for
// ProbeWeapon the weapon kind, and for the final fight whether its pylons are physical.
struct ProbeArgs {
  MapGenerationController* controller = nullptr;
  MyPlayer* player = nullptr;
  EWeapon weapon = EWeapon::None;
  bool physicalPylons = false;  // androidPylonPhysicsProbe
};

using ProbeFactory = std::function<engine::Routine(const ProbeArgs&)>;

struct ProbeStart {
  ProbeStartPoint point = ProbeStartPoint::Weapons;
  std::string_view routine;  // "ProbeWeapon", "ProbeBurn", "AndroidFinalFightProbe.Begin", ...
  EWeapon weapon = EWeapon::None;
  bool (*when)(const MapGenerationController&) = nullptr;
};

class ProbeStarts {
 public:
  static std::span<const ProbeStart> Table();

  // Later registrations of a name replace earlier ones.
  static void Register(std::string_view routine, ProbeFactory factory);
  static void Unregister(std::string_view routine);
  static void Clear();
  static const ProbeFactory* Find(std::string_view routine);

  // Starts on the controller, in table order, every row of `point` whose switch asks for it and
  // that has a factory. `beforeRow` runs before each row that starts (the graveyard loggers go
  // before the graveyard start-up probe). Returns how many started.
  static int Start(MapGenerationController& controller, ProbeStartPoint point, MyPlayer* player,
                   const std::function<void(const ProbeStart&)>& beforeRow = {});
};
