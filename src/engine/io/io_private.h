#pragma once
// Helpers shared by the io sources; not part of the module's interface.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The English description of an errno value, independent of the C locale.
std::string ErrnoText(int err);

// Ordinal order as the game's string comparisons define it: by UTF-16 code units, which for UTF-8
// text differs from byte order only where characters above U+FFFF meet U+E000..U+FFFF.
bool OrdinalLess(std::string_view a, std::string_view b);
void SortOrdinal(std::vector<std::string>& names);

}  // namespace engine
