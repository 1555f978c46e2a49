#pragma once
// What a StatModifier is worth and how it reads in logs. The record itself lives with the data
// assets; these are the operations the stat model puts on it.
#include <string>

#include "core/data/stat_modifier.h"

// The modification of one copy; stacks do not change it.
float GetModificationAtAmount(const StatModifier& modifier, int amount);
// The modification added `amount` times from 0 (0 below one copy). Summed one copy at a time in
// single precision, so large stacks round as they always have.
float GetModificationTotal(const StatModifier& modifier, int amount);
// "MaxHealth: 25 (Flat)\n".
std::string ToString(const StatModifier& modifier);
