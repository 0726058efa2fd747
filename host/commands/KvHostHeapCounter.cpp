/*
 * Measures the heap in two independent ways: a walk over the blocks of the process's heaps, and a
 * running count of allocation calls. For the count, the first counter object redirects the imports
 * of a fixed list of modules to wrappers that add one and pass the call on. The total is shared by
 * the whole process and grows only while a counter lives; each counter remembers where it stood at
 * its start. Modules to be counted must be loaded before the first counter is made.
 */
#include "commands/KvHostHeapCounter.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::atomic<uint64_t> g_allocations{0};
std::atomic<int> g_counters{0};

// Runs inside every redirected allocation on any thread, so it must not allocate itself. Relaxed
// order is enough, as the total guards no other data.
void countOne() {
  if (g_counters.load(std::memory_order_relaxed) > 0)
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

using MallocFn = void* (*)(size_t);
using CallocFn = void* (*)(size_t, size_t);
using ReallocFn = void* (*)(void*, size_t);
using AlignedMallocFn = void* (*)(size_t, size_t);
using HeapAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T);
using HeapReAllocFn = LPVOID(WINAPI*)(HANDLE, DWORD, LPVOID, SIZE_T);

// The real functions, looked up by patchOnce before any import is redirected, since a wrapper may
// be called as soon as its slot is written.
MallocFn g_malloc;
CallocFn g_calloc;
ReallocFn g_realloc;
AlignedMallocFn g_alignedMalloc;
HeapAllocFn g_heapAlloc;
HeapReAllocFn g_heapReAlloc;

void* countedMalloc(size_t size) {
  countOne();
  return g_malloc(size);
}
void* countedCalloc(size_t count, size_t size) {
  countOne();
  return g_calloc(count, size);
}
// A call counts whether it grows, shrinks or fails, as the wrapper adds one before it knows the
// result.
void* countedRealloc(void* block, size_t size) {
  countOne();
  return g_realloc(block, size);
}
void* countedAlignedMalloc(size_t size, size_t alignment) {
  countOne();
  return g_alignedMalloc(size, alignment);
}
LPVOID WINAPI countedHeapAlloc(HANDLE heap, DWORD flags, SIZE_T size) {
  countOne();
  return g_heapAlloc(heap, flags, size);
}
LPVOID WINAPI countedHeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T size) {
  countOne();
  return g_heapReAlloc(heap, flags, block, size);
}

struct Replacement {
  const char* name;
  void* hook;
};

// Points every import of the named functions in the module's import table at the counting versions.
void patchModule(HMODULE module, const std::vector<Replacement>& replacements) {
  // A loaded module's handle is its base address, and the offsets in its headers count from there.
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (directory.VirtualAddress == 0)
    return;
  for (auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       descriptor->Name != 0; ++descriptor) {
    if (descriptor->OriginalFirstThunk == 0)
      continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    // The two tables run in parallel: the first still holds the names, the second the addresses
    // the loader filled in, so a match in one gives the slot to change in the other.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      for (const Replacement& replacement : replacements) {
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), replacement.name) != 0)
          continue;
        DWORD protection = 0;
        // The slot may lie on a read-only page, so it is made writable just for the store. The
        // last call reuses protection as its output, since VirtualProtect fails without one.
        if (VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection)) {
          slots->u1.Function = reinterpret_cast<ULONGLONG>(replacement.hook);
          VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
        }
      }
    }
  }
}

// A function of a loaded module as the given type, through a plain pointer since FARPROC has no parameters.
template <class Function>
Function procedure(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void patchOnce() {
  static std::once_flag once;
  // Concurrent first counters wait here until the patch is complete.
  std::call_once(once, [] {
    HMODULE crt = GetModuleHandleW(L"msvcrt.dll");
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    g_malloc = procedure<MallocFn>(crt, "malloc");
    g_calloc = procedure<CallocFn>(crt, "calloc");
    g_realloc = procedure<ReallocFn>(crt, "realloc");
    g_alignedMalloc = procedure<AlignedMallocFn>(crt, "_aligned_malloc");
    g_heapAlloc = procedure<HeapAllocFn>(kernel, "HeapAlloc");
    g_heapReAlloc = procedure<HeapReAllocFn>(kernel, "HeapReAlloc");
    // With any function missing nothing is redirected, and as the once flag is then set, there is
    // no later try: counts stay at zero.
    if (!g_malloc || !g_calloc || !g_realloc || !g_alignedMalloc || !g_heapAlloc || !g_heapReAlloc)
      return;
    const std::vector<Replacement> replacements = {
        {"malloc", reinterpret_cast<void*>(&countedMalloc)},
        {"calloc", reinterpret_cast<void*>(&countedCalloc)},
        {"realloc", reinterpret_cast<void*>(&countedRealloc)},
        {"_aligned_malloc", reinterpret_cast<void*>(&countedAlignedMalloc)},
        {"HeapAlloc", reinterpret_cast<void*>(&countedHeapAlloc)},
        {"HeapReAlloc", reinterpret_cast<void*>(&countedHeapReAlloc)},
    };
    // GetModuleHandleW finds only modules already loaded; others are passed over for good.
    // msvcrt.dll is not listed, so a heap call made inside malloc isn't counted a second time.
    for (const wchar_t* name : {L"kvgs.dll", L"kvbase.dll", L"kvdb.dll", L"kvcore.dll", L"KvRaster.dll",
                                L"libstdc++-6.dll", L"libgcc_s_seh-1.dll", L"libwinpthread-1.dll"})
      if (HMODULE module = GetModuleHandleW(name))
        patchModule(module, replacements);
    patchModule(GetModuleHandleW(nullptr), replacements);
  });
}

}  // namespace

uint64_t kvhostHeapBytesInUse() {
  const DWORD count = GetProcessHeaps(0, nullptr);
  // Room for 16 more heaps, in case some are created between the two calls.
  std::vector<HANDLE> heaps(count + 16);
  const DWORD found = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  heaps.resize(std::min<size_t>(found, heaps.size()));
  uint64_t bytes = 0;
  for (HANDLE heap : heaps) {
    // The lock keeps other threads from changing the heap during the walk; a heap that can't be
    // locked adds nothing.
    if (!HeapLock(heap))
      continue;
    PROCESS_HEAP_ENTRY entry{};
    // A zeroed entry starts the walk at the heap's first block. Only the data size of busy blocks
    // is added, not their overhead.
    while (HeapWalk(heap, &entry))
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
        bytes += entry.cbData;
    HeapUnlock(heap);
  }
  return bytes;
}

KvHostAllocationCounter::KvHostAllocationCounter() {
  patchOnce();
  // The total is never reset, so counters may overlap: one started at 120 answers 30 when the
  // total reaches 150.
  m_start = g_allocations.load();
  g_counters.fetch_add(1);
}

// Counting goes on until the last living counter is gone.
KvHostAllocationCounter::~KvHostAllocationCounter() { g_counters.fetch_sub(1); }

uint64_t KvHostAllocationCounter::count() const { return g_allocations.load() - m_start; }
