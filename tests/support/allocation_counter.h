#pragma once
// Replaces the global allocator with one that counts heap allocations while g_counting is set.
// Include this from exactly one test file of an executable: it defines the replacement operators,
// which cannot be inline, so a second include in the same executable fails to link.
#include <cstdlib>
#include <new>

namespace testsupport {

inline bool g_counting = false;
inline long g_allocations = 0;

namespace allocation_detail {
// Kept out of line so the compiler never pairs an inlined malloc with an inlined free.
[[gnu::noinline]] inline void* Grab(std::size_t size) { return std::malloc(size ? size : 1); }
[[gnu::noinline]] inline void Release(void* p) { std::free(p); }
}  // namespace allocation_detail

}  // namespace testsupport

void* operator new(std::size_t size) {
  if (testsupport::g_counting) ++testsupport::g_allocations;
  if (void* p = testsupport::allocation_detail::Grab(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (testsupport::g_counting) ++testsupport::g_allocations;
  std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
// The nothrow forms (std::stable_sort's buffer uses them) must come from the same heap as the
// deletes below, or a sanitizer sees new paired with free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (testsupport::g_counting) ++testsupport::g_allocations;
  return testsupport::allocation_detail::Grab(size);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  if (testsupport::g_counting) ++testsupport::g_allocations;
  std::size_t a = static_cast<std::size_t>(align);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { testsupport::allocation_detail::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  testsupport::allocation_detail::Release(p);
}
void operator delete(void* p) noexcept { testsupport::allocation_detail::Release(p); }
void operator delete(void* p, std::size_t) noexcept { testsupport::allocation_detail::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { testsupport::allocation_detail::Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  testsupport::allocation_detail::Release(p);
}
