// Global memory: handles over malloc. A handle carries its slot and a generation, so a handle that was
// freed (or never given) is refused instead of reaching memory that is no longer its own.
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

namespace {

constexpr int globalSlots = 8192;                           // blocks alive at once
constexpr DWORD globalBlockLimitBytes = 64u * 1024 * 1024;  // larger requests are refused

struct GlobalBlock {
  void* memory;
  DWORD bytes;
  uint16_t generation;
  uint16_t locks;
  bool used;
};

}  // namespace

static struct {
  GlobalBlock blocks[globalSlots];
  int searchFrom;
} globalMemory;

// Handle = generation << 16 | (slot + 1); never 0.
static GlobalBlock* blockOf(HGLOBAL handle) {
  uint32_t slot = (handle & 0xFFFF) - 1;
  if (slot >= static_cast<uint32_t>(globalSlots)) return nullptr;
  GlobalBlock& b = globalMemory.blocks[slot];
  if (!b.used || b.generation != static_cast<uint16_t>(handle >> 16)) return nullptr;
  return &b;
}

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  noteActivity();
  if (bytes > globalBlockLimitBytes) return 0;
  for (int n = 0; n < globalSlots; ++n) {
    int slot = (globalMemory.searchFrom + n) % globalSlots;
    GlobalBlock& b = globalMemory.blocks[slot];
    if (b.used) continue;
    size_t size = bytes > 0 ? bytes : 1;
    void* memory = (flags & GMEM_ZEROINIT) != 0 ? std::calloc(1, size) : std::malloc(size);
    if (memory == nullptr) return 0;
    b.memory = memory;
    b.bytes = bytes;
    b.locks = 0;
    b.used = true;
    b.generation = static_cast<uint16_t>(b.generation + 1);
    if (b.generation == 0) b.generation = 1;
    globalMemory.searchFrom = (slot + 1) % globalSlots;
    return (static_cast<HGLOBAL>(b.generation) << 16) | static_cast<HGLOBAL>(slot + 1);
  }
  return 0;
}

void* GlobalLock(HGLOBAL mem) {
  GlobalBlock* b = blockOf(mem);
  if (b == nullptr) return nullptr;
  if (b->locks < 0xFFFF) ++b->locks;
  return b->memory;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  GlobalBlock* b = blockOf(mem);
  if (b == nullptr || b->locks == 0) return FALSE;
  --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  GlobalBlock* b = blockOf(mem);
  if (b == nullptr) return mem;
  std::free(b->memory);
  b->memory = nullptr;
  b->bytes = 0;
  b->locks = 0;
  b->used = false;
  return 0;
}

DWORD GlobalSize(HGLOBAL mem) {
  GlobalBlock* b = blockOf(mem);
  return b != nullptr ? b->bytes : 0;
}

// The lock count of a block, for tests of the lock rules (0 for a bad handle).
int platformGlobalLockCount(HGLOBAL mem) {
  GlobalBlock* b = blockOf(mem);
  return b != nullptr ? b->locks : 0;
}

void resetMemoryForTest() {
  for (GlobalBlock& b : globalMemory.blocks) {
    if (b.used) std::free(b.memory);
    b.memory = nullptr;
    b.used = false;
    b.locks = 0;
  }
}
