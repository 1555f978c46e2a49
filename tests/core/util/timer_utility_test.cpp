#include "core/util/timer_utility.h"

#include <gtest/gtest.h>

TEST(TimerUtility, TimerToStringRows) {
  struct Row {
    float seconds;
    const char* text;
  };
  const Row rows[] = {
      {75.456f, "1:15<size=75%>.45</size>"},  // hundredths are cut, not rounded
      {3725.0f, "2:05<size=75%>.00</size>"},  // whole hours are dropped
      {0.0f, "0:00<size=75%>.00</size>"},
      {59.9996f, "1:00<size=75%>.00</size>"},  // rounded to the millisecond first
      {9.05f, "0:09<size=75%>.05</size>"},
      {600.5f, "10:00<size=75%>.50</size>"},
  };
  for (const Row& row : rows) EXPECT_EQ(TimerUtility::TimerToString(row.seconds), row.text) << row.seconds;
}
