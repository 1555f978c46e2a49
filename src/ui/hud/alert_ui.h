#pragma once
// The HUD's alert line: one short localized alert at a time, in its colour.
#include <string>

#include "core/util/my_color_utility.h"
#include "engine/core/core.h"
#include "engine/math/math.h"

class AlertUi : public engine::Component {
 public:
  engine::Color bossColor = MyColorUtility::warningRed;  // configured
  float showTime = 3;                                    // seconds an alert stays

  std::string currentAlert;  // key in the "Alerts" table of the alert on screen
  engine::Color currentColor;
  float hideAtTime = 0;      // game time

  void SetAlert(const std::string& key, engine::Color color);
  // The crypt's time has run out.
  void SetAlertTimesUp() { SetAlert("ALERT_TIME_UP", bossColor); }
  bool IsShowing() const { return !currentAlert.empty(); }
  void Update() override;
};
