#pragma once
// The three parts of one stat value: value = baseValue x additiveValue x multiplicativeValue.
// The stat model keeps one set per stat; combat keeps a recycled per-hit set that items add to and
// combines it with a weapon's or the player's set through GetFinalValue.
struct StatComponents {
  bool hasModifications = false;
  float baseValue = 0;            // base value plus the flat changes
  float additiveValue = 0;        // 1 plus the additions; 0 in a recycled per-hit set
  float multiplicativeValue = 0;  // product of the multiplications; a fresh set is all 0

  // Ready for a hit: the per-hit set starts its additive part at 0, so adding it to a full set's
  // additive part (which holds the 1) gives 1 plus all additions.
  void Recycle() {
    baseValue = 0;
    additiveValue = 0;
    multiplicativeValue = 1;
    hasModifications = false;
  }
  void AddFlat(float value) {
    baseValue += value;
    hasModifications = true;
  }
  void AddAdditive(float value) {
    additiveValue += value;
    hasModifications = true;
  }
  void AddMultiplier(float value) {
    multiplicativeValue *= value;
    hasModifications = true;
  }
  // Leaves hasModifications alone: the stat model writes computed parts, not modifications.
  void SetValues(float baseValues, float additiveValues, float multiplicativeValues) {
    baseValue = baseValues;
    additiveValue = additiveValues;
    multiplicativeValue = multiplicativeValues;
  }
  float GetFinalValue(const StatComponents& other) const {
    return (baseValue + other.baseValue) * (additiveValue + other.additiveValue) * multiplicativeValue *
           other.multiplicativeValue;
  }
};
