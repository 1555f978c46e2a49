#include "diagnostics/probes/final_fight_start.h"

#include "diagnostics/probes/probe_registry.h"
#include "diagnostics/standalone/final_fight_probe.h"

namespace {

engine::Routine BeginFinalFight(bool physicalPylons) {
  AndroidFinalFightProbe::Begin(physicalPylons);
  co_return;
}

}  // namespace

void RegisterFinalFightStart(ProbeRegistry& registry) {
  registry.Add("AndroidFinalFightProbe.Begin",
               [](const ProbeArgs& args) { return BeginFinalFight(args.physicalPylons); });
}
