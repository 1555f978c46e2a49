#pragma once
// Installs a queued profile archive into an account folder before the saves are first read.
// No archive can be queued yet, so Prepare has nothing to install; it keeps a record of its calls
// so the save manager's use of it can be checked.
#include <string>

#include "engine/core/result.h"

struct AndroidProfileImportCall {
  std::string cloudRoot;
  std::string account;
  bool allowImport = false;
};

class AndroidProfileImport {
 public:
  using Call = AndroidProfileImportCall;

  // Runs before anything is read from `cloudRoot`/`account`. allowImport is false when the player
  // is loading backups, so a queued archive cannot overwrite the files being recovered.
  static engine::Status Prepare(const std::string& cloudRoot, const std::string& account, bool allowImport);

  static inline int prepareCalls = 0;
  static inline Call lastCall;
  // When not empty, Prepare fails with this message (callers' failure paths under test).
  static inline std::string failWith;
};
