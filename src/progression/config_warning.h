#pragma once
// The overlay that tells the player the saved data could not be loaded. This is its model: it
// remembers what it was asked to show (the reason and the failing path); the drawn window and its
// four actions attach to it.
#include <string>

class ConfigWarning {
 public:
  std::string configFilePath;  // the failing path of the last shown failure
  std::string reason;          // the reason of the last shown failure
  bool visible = false;
  int timesShown = 0;

  void ShowWarning(const std::string& e, const std::string& filePath) {
    configFilePath = filePath;
    reason = e;
    visible = true;
    ++timesShown;
  }
  void HideWarning() { visible = false; }
};
