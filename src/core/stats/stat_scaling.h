#pragma once
// Diminishing-returns curves for items whose effect must level off as stacks or stats grow.
class StatScaling {
 public:
  // input / (input + scaling) x maxValue: half of maxValue when input equals scaling, approaching
  // maxValue as input grows.
  static float HyperbolicScaling(float input, float maxValue, float scaling);
  // (1 - (1 - x / maxInputValue) ^ diminishingEffect) x maxValue with x = inputValue limited to
  // 0 .. maxInputValue: maxValue is reached exactly at maxInputValue.
  static float PowerScaling(float inputValue, float maxInputValue, float maxValue, float diminishingEffect);
};
