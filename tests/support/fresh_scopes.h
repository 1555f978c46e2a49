#pragma once
// Tests start from what a fresh process has: the statics of src/ declare their scope
// (engine/core/scope.h), and a fixture asks for the scopes it needs fresh.
#include "engine/core/scope.h"

namespace testsupport {

// Puts `scope` and the scopes inside it back to their declared values (ResetScope). A Process reset
// also empties the hooks the test program's boot installed (test_main.cpp), and a program puts its
// Process hooks back by booting, never by a reset: so the boot's hooks are installed again, and
// every test after it sees the layers above its subsystem as the first test of the program did.
void FreshScope(engine::Scope scope = engine::Scope::Process);

}  // namespace testsupport
