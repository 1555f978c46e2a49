#pragma once
// Helpers shared by the io sources; not part of the module's interface.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The English description of an errno value, independent of the C locale.
std::string ErrnoText(int err);

// Ordinal order (UTF-16 code units), as the game's string comparisons define it.
void SortOrdinal(std::vector<std::string>& names);

}  // namespace engine
