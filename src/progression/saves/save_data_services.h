#pragma once
// Hands the data assets what they read from the saved progression and lifetime statistics (shop
// levels, character ranks, statistic values). The hooks read the save manager's current models at
// the moment they are asked, so they can be installed before the saves load; before then they answer
// a fresh profile's values.
void InstallSaveDataServices();
