#include "diagnostics/probes/interactable_probes.h"

#include "diagnostics/probes/probe_registry.h"

void InteractableProbes::Register(ProbeRegistry&) {}
