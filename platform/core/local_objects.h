// SPDX-License-Identifier: MIT
// Objects in local blocks of their own, owned by a handle: allocated through LocalAlloc (so that
// the allocation counters and the failure hook see them), constructed in place, and destroyed
// and freed when the handle goes. A handle whose allocation failed holds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "platform/core/memory.h"

// A block for `count` objects of type T, with room to align them: the heap aligns to 16 bytes,
// some records to a cache line. Null when the heap cannot satisfy it.
template <typename T>
T* AllocateLocalObjects(size_t count, HLOCAL* block) {
  constexpr size_t slack = alignof(T) > 16 ? alignof(T) : 0;
  *block = count == 0 ? nullptr : LocalAlloc(LMEM_FIXED, count * sizeof(T) + slack);
  if (*block == nullptr) return nullptr;
  auto address = reinterpret_cast<uintptr_t>(LocalLock(*block));
  return reinterpret_cast<T*>((address + alignof(T) - 1) / alignof(T) * alignof(T));
}

// The block of `count` objects of type T, freed with LocalFree.
template <typename T>
struct LocalObjectsDeleter {
  HLOCAL block = nullptr;
  size_t count = 0;
  void operator()(T* objects) const {
    for (size_t i = count; i > 0; --i) objects[i - 1].~T();
    LocalFree(block);
  }
};

template <typename T>
using LocalObjects = std::unique_ptr<T[], LocalObjectsDeleter<T>>;

// `count` objects (at least 1), each made from `arguments`; empty when the block cannot be had.
template <typename T, typename... Arguments>
LocalObjects<T> MakeLocalObjects(size_t count, const Arguments&... arguments) {
  HLOCAL block;
  T* objects = AllocateLocalObjects<T>(count, &block);
  if (objects == nullptr) return LocalObjects<T>(nullptr, LocalObjectsDeleter<T>{});
  for (size_t i = 0; i < count; ++i) new (&objects[i]) T(arguments...);
  return LocalObjects<T>(objects, LocalObjectsDeleter<T>{block, count});
}

// One object in a block of its own. The handle of a derived class's object converts to one of its
// base, which then needs a virtual destructor.
struct LocalObjectDeleter {
  HLOCAL block = nullptr;
  template <typename T>
  void operator()(T* object) const {
    object->~T();
    LocalFree(block);
  }
};

template <typename T>
using LocalObject = std::unique_ptr<T, LocalObjectDeleter>;

// An object made from `arguments`; empty when the block cannot be had.
template <typename T, typename... Arguments>
LocalObject<T> MakeLocalObject(Arguments&&... arguments) {
  HLOCAL block;
  void* place = AllocateLocalObjects<T>(1, &block);
  if (place == nullptr) return LocalObject<T>(nullptr, LocalObjectDeleter{});
  T* object = new (place) T(std::forward<Arguments>(arguments)...);
  return LocalObject<T>(object, LocalObjectDeleter{block});
}

// Bytes of their own: `count` of them, zero (as every block comes).
inline LocalObjects<unsigned char> MakeLocalBytes(size_t count) {
  HLOCAL block = count == 0 ? nullptr : LocalAlloc(LMEM_FIXED, count);
  auto* bytes = block != nullptr ? static_cast<unsigned char*>(LocalLock(block)) : nullptr;
  return LocalObjects<unsigned char>(bytes, LocalObjectsDeleter<unsigned char>{block, count});
}
