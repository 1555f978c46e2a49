#pragma once
// Asking the cache for memory a loop reaches soon. A pass over many objects scattered on the heap
// (a crowd's components) otherwise waits on each one's first touch in turn; asked a few places
// ahead, those waits overlap.
#include <cstddef>

namespace engine {

inline constexpr size_t kCacheLine = 64;

// Every cache line of the first `bytes` bytes at p.
inline void PrefetchBytes(const void* p, size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (size_t at = 0; at < bytes; at += kCacheLine) __builtin_prefetch(c + at);
}

// Every cache line of the object (nothing for null).
template <class T>
inline void PrefetchObject(const T* object) {
  if (object) PrefetchBytes(object, sizeof(T));
}

}  // namespace engine
