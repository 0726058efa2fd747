#include "commands/KvPickHitBlocks.h"

#include <mutex>
#include <vector>

namespace {

struct KeptBlock {
  void* block;
  size_t bytes;
};

// The kept blocks. The store lives as long as the process: a list of hits that a static object holds may hand its
// blocks back while the process ends, after any static store would be gone. The process's end returns the blocks.
struct Store {
  std::mutex mutex;
  std::vector<KeptBlock> kept;
  size_t keptBytes = 0;

  Store() { kept.reserve(KvPickHitBlocks::kMostKeptBytes / KvPickHitBlocks::kLeastKeptBytes); }
};

Store& store() {
  static Store* const instance = new Store;
  return *instance;
}

}  // namespace

void* KvPickHitBlocks::take(size_t bytes) {
  Store& blocks = store();
  {
    const std::lock_guard<std::mutex> lock(blocks.mutex);
    // The most recently kept block first: it is the likeliest to be in the processor's cache still.
    for (size_t i = blocks.kept.size(); i-- > 0;) {
      if (blocks.kept[i].bytes != bytes)
        continue;
      void* block = blocks.kept[i].block;
      blocks.kept.erase(blocks.kept.begin() + static_cast<std::ptrdiff_t>(i));
      blocks.keptBytes -= bytes;
      return block;
    }
  }
  return ::operator new(bytes);
}

void KvPickHitBlocks::give(void* block, size_t bytes) {
  if (!block)
    return;
  Store& blocks = store();
  {
    const std::lock_guard<std::mutex> lock(blocks.mutex);
    if (blocks.keptBytes + bytes <= kMostKeptBytes && blocks.kept.size() < blocks.kept.capacity()) {
      blocks.kept.push_back({block, bytes});
      blocks.keptBytes += bytes;
      return;
    }
  }
  ::operator delete(block);
}

size_t KvPickHitBlocks::keptBytes() {
  Store& blocks = store();
  const std::lock_guard<std::mutex> lock(blocks.mutex);
  return blocks.keptBytes;
}
