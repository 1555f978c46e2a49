#include "ui/hud/alert_ui.h"

#include "core/time/my_time.h"

void AlertUi::SetAlert(const std::string& key, engine::Color color) {
  currentAlert = key;
  currentColor = color;
  hideAtTime = MyTime::time + showTime;
}

void AlertUi::Update() {
  if (IsShowing() && MyTime::time >= hideAtTime) currentAlert.clear();
}
