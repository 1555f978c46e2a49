/*
 * Each call is counted and its arguments kept before failWith is looked at, so failed calls are
 * recorded too.
 */
#include "platform/android/android_profile_import.h"

engine::Status AndroidProfileImport::Prepare(const std::string& cloudRoot, const std::string& account,
                                             bool allowImport) {
  ++prepareCalls;
  lastCall = Call{cloudRoot, account, allowImport};
  if (!failWith.empty()) return engine::Status::Fail(failWith);
  return {};
}
