/*
 * Resets one scope; only a Process reset also reinstalls the run hooks.
 */
#include "support/fresh_scopes.h"

#include "run/boot/run_hooks.h"

namespace testsupport {

void FreshScope(engine::Scope scope) {
  engine::ResetScope(scope);
  if (scope == engine::Scope::Process) InstallRunHooks();
}

}  // namespace testsupport
