#pragma once
// Asking the cache for memory a loop reaches soon. A pass over many objects scattered on the heap
// (a crowd's components) otherwise waits on each one's first touch in turn; asked a few places
// ahead, those waits overlap.
#include <cstddef>

namespace engine {

inline constexpr size_t kCacheLine = 64;

// Every cache line of the object (nothing for null).
template <class T>
inline void PrefetchObject(const T* object) {
  if (!object) return;
  const char* p = reinterpret_cast<const char*>(object);
  for (size_t at = 0; at < sizeof(T); at += kCacheLine) __builtin_prefetch(p + at);
}

}  // namespace engine
