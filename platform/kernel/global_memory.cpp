/*
 * Emulates moveable and fixed global memory blocks behind handles of the global-memory kind. Each
 * block sits in a shared table as a shared_ptr, so a lookup keeps it alive past a concurrent
 * GlobalFree. The block's own mutex serialises its size, lock count and reallocation. Only
 * moveable blocks count locks, and a counted lock pins the data, so GlobalReAlloc then grows only
 * within the room already there.
 */
#include "platform/kernel/global_memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/kernel/handle_table.h"
#include "platform/kernel/last_error.h"

namespace vx {

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Bytes = std::unique_ptr<uint8_t, FreeDeleter>;

// A block keeps more room than its size so that a stream writing past its end grows in
// amortised steps; GlobalSize reports the size, never the room.
struct GlobalBlock {
  std::mutex mutex;
  bool moveable = false;
  size_t size = 0;
  size_t capacity = 0;
  // Counted only for moveable blocks and capped at kMaxLockCount.
  uint32_t lockCount = 0;
  Bytes data;
};

constexpr uint32_t kMaxLockCount = 255;

// Never destroyed: threads of a host that exits may still use and free their blocks.
HandleTable<GlobalBlock>& Blocks() {
  static auto* table = new HandleTable<GlobalBlock>(HandleKind::GlobalMemory);
  return *table;
}

// Made as the library loads (see fork_safe_mutex.h).
[[maybe_unused]] const HandleTable<GlobalBlock>& g_blocks = Blocks();

Bytes AllocateZeroed(size_t capacity) {
  // Always at least one byte, so a zero-size block still gives GlobalLock a non-null pointer.
  return Bytes(static_cast<uint8_t*>(std::calloc(std::max<size_t>(capacity, 1), 1)));
}

std::shared_ptr<GlobalBlock> FindBlock(HGLOBAL handle) {
  auto block = Blocks().Find(handle);
  if (!block) SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

bool MayMove(const GlobalBlock& block, UINT flags) {
  // A locked block's address was handed out by GlobalLock and must stay put.
  if (block.lockCount > 0) return false;
  return block.moveable || (flags & GMEM_MOVEABLE) != 0;
}

size_t GrownCapacity(const GlobalBlock& block, size_t bytes) {
  size_t amortised = block.capacity + block.capacity / 2;
  // Grows by half the current room, at least to the request and at most to kMaxGlobalBlockBytes
  // unless the request is larger: room 100 asked for 120 gets 150, and asked for 400 gets 400,
  // within the limit.
  return std::clamp(amortised, bytes, std::max(bytes, kMaxGlobalBlockBytes));
}

bool Resize(GlobalBlock& block, size_t bytes, UINT flags) {
  if (bytes <= block.capacity) {
    // Bytes past the size may still hold data from before a shrink, so they are zeroed to keep
    // grown memory zero-filled.
    if (bytes > block.size) std::memset(block.data.get() + block.size, 0, bytes - block.size);
    block.size = bytes;
    return true;
  }
  if (!MayMove(block, flags)) return false;
  size_t capacity = GrownCapacity(block, bytes);
  Bytes moved = AllocateZeroed(capacity);
  if (!moved) return false;
  // Only the live size is copied; calloc has already zeroed the rest of the new room.
  std::memcpy(moved.get(), block.data.get(), block.size);
  block.data = std::move(moved);
  block.capacity = capacity;
  block.size = bytes;
  return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  if (bytes > kMaxGlobalBlockBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto block = std::make_shared<GlobalBlock>();
  block->data = AllocateZeroed(bytes);
  if (!block->data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  block->moveable = (flags & GMEM_MOVEABLE) != 0;
  block->size = bytes;
  // This matches the one byte AllocateZeroed gives a zero-size request.
  block->capacity = std::max<size_t>(bytes, 1);
  HGLOBAL handle = Blocks().Insert(std::move(block));
  // When the table is full, the block is dropped here along with its shared_ptr.
  if (handle == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, size_t bytes, UINT flags) {
  auto block = FindBlock(handle);
  if (!block) return 0;
  if (bytes > kMaxGlobalBlockBytes) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  std::lock_guard lock(block->mutex);
  if (!Resize(*block, bytes, flags)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Success returns the same handle, since only the block's data moves and never its table entry.
  return handle;
}

void* GlobalLock(HGLOBAL handle) {
  auto block = FindBlock(handle);
  if (!block) return nullptr;
  std::lock_guard lock(block->mutex);
  if (block->moveable && block->lockCount < kMaxLockCount) ++block->lockCount;
  return block->data.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  auto block = FindBlock(handle);
  if (!block) return FALSE_;
  std::lock_guard lock(block->mutex);
  if (block->lockCount == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE_;
  }
  // With two locks taken, the first unlock returns TRUE, the second FALSE with ERROR_SUCCESS, and
  // a third FALSE with ERROR_NOT_LOCKED.
  if (--block->lockCount > 0) return TRUE_;
  SetLastError(ERROR_SUCCESS);
  return FALSE_;
}

size_t GlobalSize(HGLOBAL handle) {
  auto block = FindBlock(handle);
  if (!block) return 0;
  std::lock_guard lock(block->mutex);
  return block->size;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (!Blocks().Remove(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    // Failure hands the handle back, and success returns 0.
    return handle;
  }
  return 0;
}

UINT GlobalFlags(HGLOBAL handle) {
  auto block = FindBlock(handle);
  if (!block) return GMEM_INVALID_HANDLE;
  std::lock_guard lock(block->mutex);
  return (block->moveable ? GMEM_MOVEABLE : 0) | (block->lockCount & GMEM_LOCKCOUNT);
}

}  // namespace vx
