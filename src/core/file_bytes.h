#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ostravale {

// An allocator that leaves the bytes a vector grows by as they are, where std::allocator sets
// them to zero: a file's buffer is grown to the size seen and then filled by the system's reads,
// so zeros written first would only be written over. A value given (resize(n, 0)) is still set.
template <typename T>
class LeftAsIsAllocator : public std::allocator<T> {
 public:
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = LeftAsIsAllocator<U>;
  };

  LeftAsIsAllocator() = default;
  template <typename U>
  LeftAsIsAllocator(const LeftAsIsAllocator<U>&) noexcept {}

  template <typename U>
  void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(place)) U;
  }
  template <typename U, typename... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    std::allocator_traits<std::allocator<T>>::construct(
        static_cast<std::allocator<T>&>(*this), place, std::forward<Arguments>(arguments)...);
  }
};

// The bytes of one file as a store hands them over and a run holds them.
using FileBytes = std::vector<std::uint8_t, LeftAsIsAllocator<std::uint8_t>>;

}  // namespace ostravale
