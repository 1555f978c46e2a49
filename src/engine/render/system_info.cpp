// The memory figures of the device and of the program, read from the system.
#include <unistd.h>

#include <fstream>

#include "engine/render/render.h"

namespace engine {

Result<int> SystemInfo::systemMemorySize() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages < 0 || pageSize <= 0) return Result<int>::Fail("the system does not report its memory size");
  return static_cast<int>(static_cast<int64_t>(pages) * pageSize / (1024 * 1024));
}

Result<int64_t> SystemInfo::totalReservedMemory() {
  // statm: total program size, then the resident set, in pages.
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return Result<int64_t>::Fail("/proc/self/statm is unreadable");
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return Result<int64_t>::Fail("the system does not report its page size");
  return resident * pageSize;
}

}  // namespace engine
