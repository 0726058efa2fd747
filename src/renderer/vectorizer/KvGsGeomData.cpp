/*
 * Creates geometry records, packs them into a metafile slot as one array of 8-byte entries, and
 * later reads or releases that package. The array holds the optional list block pointers, then the
 * main record pointers, then the attribute handles; the slot's flags and counts are the only
 * description of this layout, so building and reading must agree on it. A package owns its records
 * and blocks, while the elements behind the handles live in the model's storage and are removed
 * there separately.
 */
#include "renderer/vectorizer/KvGsGeomData.h"

#include <cstring>
#include <new>

#include "kvbase/rx/basics/KvAllocator.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"

namespace {

void* allocateOrThrow(size_t size) {
  // A zero-length request still gets a block of its own, so that "no package" (null) stays distinct from an
  // empty package.
  void* memory = mimalloc_alloc(size ? size : 1);
  if (!memory)
    throw KvError(Kvix::eOutOfMemory);
  return memory;
}

// The array is not filled here: the caller must write all count handles before the record is used
// or released.
KvTrElementHandle* newHandleArray(uint32_t count) {
  return static_cast<KvTrElementHandle*>(allocateOrThrow(sizeof(KvTrElementHandle) * count));
}

// Whether releases may touch the context's storage: not without a context, nor once its model is going away.
bool removesElements(const KvixGsModel3d* context) { return context && !context->isTearingDown(); }

// The allocation of a record: the record (placement-constructed) and, separately, its handle array.
template <class Record>
Record* allocateRecord(uint32_t count) {
  // If the second allocation fails, the handle array is freed first, so a throw leaves nothing
  // behind.
  KvTrElementHandle* handles = newHandleArray(count);
  void* memory = mimalloc_alloc(sizeof(Record));
  if (!memory) {
    mimalloc_free(handles);
    throw KvError(Kvix::eOutOfMemory);
  }
  Record* record = new (memory) Record();
  record->elements.handles = handles;
  record->elements.count = count;
  return record;
}

// Releases and frees the records of one list block, then the block.
void releaseListBlock(KvGsGeomListBlock* block, KvixGsModel3d* context) {
  // Elements are removed before the record is freed, because the record holds the only handles
  // used to find them.
  for (uint32_t i = 0; i < block->count; ++i) {
    block->records[i]->releaseElements(context);
    freeGeomData(block->records[i]);
  }
  mimalloc_free(block->records);
  mimalloc_free(block);
}

// Copies the pointers, so the caller's span may be temporary; the records themselves are shared,
// not copied.
template <class Block>
Block* newListBlock(std::span<KvGsGeomData* const> records) {
  auto* pointers = static_cast<KvGsGeomData**>(allocateOrThrow(sizeof(KvGsGeomData*) * records.size()));
  void* memory = mimalloc_alloc(sizeof(Block));
  if (!memory) {
    mimalloc_free(pointers);
    throw KvError(Kvix::eOutOfMemory);
  }
  Block* block = new (memory) Block();
  if (!records.empty())
    std::memcpy(pointers, records.data(), sizeof(KvGsGeomData*) * records.size());
  block->records = pointers;
  block->count = static_cast<uint32_t>(records.size());
  return block;
}

// Frees the blocks of a package whose building failed half-way.
void freeBlockOnly(KvGsGeomListBlock* block) {
  if (block) {
    mimalloc_free(block->records);
    mimalloc_free(block);
  }
}

}  // namespace

void KvGsGeomData::releaseElements(KvixGsModel3d* context) { releaseElementHandles(elements, context); }

const KvGsGeomElementSet& KvGsGeomData::elementsAtLevel(uint32_t) const { return elements; }

// The coarsest level stands for the record's last one: with levelCount 1 it tests lodAtLevel[1].
// The bound of 3 protects the array, so a larger level simply answers false.
bool KvGsGeomData::useLodAtLevel(uint32_t level) const {
  if (level == static_cast<uint32_t>(KvGsGeomDetailLevel::kCoarsest))
    level = levelCount;
  return level < 3 && lodAtLevel[level] != 0;
}

void KvGsLOD1GeomData::releaseElements(KvixGsModel3d* context) {
  releaseElementHandles(elements, context);
  releaseElementHandles(lodElements, context);
}

// Full detail uses the main elements whatever the flags say, and so does a level with no reduced
// set.
const KvGsGeomElementSet& KvGsLOD1GeomData::elementsAtLevel(uint32_t level) const {
  if (level != static_cast<uint32_t>(KvGsGeomDetailLevel::kFull) && useLodAtLevel(level))
    return lodElements;
  return elements;
}

// Expects lodElements to be empty, since its pointer is overwritten. The allocation comes first,
// so if it throws the record is unchanged.
void KvGsLOD1GeomData::setLodPoint(const KvTrElementHandle& point) {
  lodElements.handles = newHandleArray(1);
  lodElements.handles[0] = point;
  lodElements.count = 1;
  lodAtLevel[static_cast<uint32_t>(KvGsGeomDetailLevel::kReduced)] = 1;
  lodLimits[0] = kNoReducedDetail;
}

KvGsGeomData* newGeomData(uint32_t count) { return allocateRecord<KvGsGeomData>(count); }

KvGsLOD1GeomData* newLodGeomData(uint32_t count) { return allocateRecord<KvGsLOD1GeomData>(count); }

// Frees memory only; releaseElements has to run first if the elements are to leave the storage. A
// levelCount above 0 is what marks the record as a KvGsLOD1GeomData, so a plain record must keep
// it at 0 for the cast to be valid.
void freeGeomData(KvGsGeomData* record) {
  if (!record)
    return;
  mimalloc_free(record->elements.handles);
  if (record->levelCount > 0)
    mimalloc_free(static_cast<KvGsLOD1GeomData*>(record)->lodElements.handles);
  record->~KvGsGeomData();
  mimalloc_free(record);
}

// The array is freed even when the storage may not be touched. Resetting the set makes a second
// call harmless and lets freeGeomData run afterwards without freeing the array twice.
void releaseElementHandles(KvGsGeomElementSet& set, KvixGsModel3d* context) {
  if (removesElements(context) && set.count > 0)
    kvTrMfRemoveElements(context->elementStorage(), set.span());
  mimalloc_free(set.handles);
  set.handles = nullptr;
  set.count = 0;
}

// The slot must not already hold a package, as its entries are overwritten and its flags only
// added to. A second list, no third list, 3 main records and 2 attribute handles take 1 + 3 + 2 =
// 6 entries, with records from entry 1 and handles from entry 4.
void buildGeomPackage(KvTrVisMetafileSlot& slot, std::span<KvGsGeomData* const> mainList,
                      std::span<KvGsGeomData* const> secondList, std::span<KvGsGeomData* const> thirdList,
                      const KvGeVector3d& thirdListDirection, std::span<const KvTrElementHandle> attributeHandles) {
  static_assert(sizeof(KvTrElementHandle) == sizeof(void*), "package entries are 8 bytes");
  const size_t blocks = (secondList.empty() ? 0 : 1) + (thirdList.empty() ? 0 : 1);
  auto* entries =
      static_cast<uint64_t*>(allocateOrThrow(sizeof(uint64_t) * (blocks + mainList.size() + attributeHandles.size())));
  KvGsGeomListBlock* second = nullptr;
  KvGsGeomDirectedListBlock* third = nullptr;
  try {
    if (!secondList.empty())
      second = newListBlock<KvGsGeomListBlock>(secondList);
    if (!thirdList.empty()) {
      third = newListBlock<KvGsGeomDirectedListBlock>(thirdList);
      third->direction = thirdListDirection;
    }
  } catch (const KvError&) {
    // Only the second block can exist here, since a failing third block cleans up after itself.
    // The records stay with the caller.
    freeBlockOnly(second);
    mimalloc_free(entries);
    throw;
  }
  uint16_t flags = 0;
  size_t next = 0;
  if (second) {
    flags |= KvTrVisMetafileSlot::kSecondListBlock;
    std::memcpy(&entries[next++], &second, sizeof(void*));
  }
  if (third) {
    flags |= KvTrVisMetafileSlot::kThirdListBlock;
    std::memcpy(&entries[next++], &third, sizeof(void*));
  }
  if (!mainList.empty())
    std::memcpy(&entries[next], mainList.data(), sizeof(void*) * mainList.size());
  next += mainList.size();
  if (!attributeHandles.empty())
    std::memcpy(&entries[next], attributeHandles.data(), sizeof(KvTrElementHandle) * attributeHandles.size());
  // The slot is written last, after everything that can throw, so a failed build leaves it as it
  // was.
  slot.entries = entries;
  slot.itemCount = static_cast<uint32_t>(mainList.size());
  slot.attributeCount = static_cast<uint32_t>(attributeHandles.size());
  slot.flags |= flags;
}

// The block pointers are taken in the order they were written, second before third, and each only
// if its flag is set. The view points into the slot's entries and is valid only until they are
// freed.
KvGsGeomPackageView readGeomPackage(const KvTrVisMetafileSlot& slot) {
  KvGsGeomPackageView view;
  if (!slot.entries)
    return view;
  auto* const* entry = static_cast<void* const*>(slot.entries);
  if (slot.flags & KvTrVisMetafileSlot::kSecondListBlock)
    view.secondList = static_cast<KvGsGeomListBlock*>(*entry++);
  if (slot.flags & KvTrVisMetafileSlot::kThirdListBlock)
    view.thirdList = static_cast<KvGsGeomDirectedListBlock*>(*entry++);
  auto* const* records = reinterpret_cast<KvGsGeomData* const*>(entry);
  view.mainRecords = {records, slot.itemCount};
  view.attributeHandles = {reinterpret_cast<const KvTrElementHandle*>(records + slot.itemCount), slot.attributeCount};
  return view;
}

void releaseGeomPackage(KvTrVisMetafileSlot& slot) {
  if (!slot.entries)
    return;
  KvixGsModel3d* context = slot.storageContext;
  const KvGsGeomPackageView package = readGeomPackage(slot);
  if (package.secondList)
    releaseListBlock(package.secondList, context);
  if (package.thirdList)
    releaseListBlock(package.thirdList, context);
  // Cleared because buildGeomPackage only sets these flags; a stale one would make the next read
  // take a record pointer for a block.
  slot.flags &= static_cast<uint16_t>(~(KvTrVisMetafileSlot::kSecondListBlock | KvTrVisMetafileSlot::kThirdListBlock));
  for (KvGsGeomData* record : package.mainRecords) {
    record->releaseElements(context);
    freeGeomData(record);
  }
  if (removesElements(context)) {
    KvTrMfElementStorage& storage = context->elementStorage();
    for (const KvTrElementHandle& handle : package.attributeHandles)
      storage.removeElementAttrib(handle);
  }
  // The entries go last, because the record and attribute spans above still point into them.
  mimalloc_free(slot.entries);
  slot.entries = nullptr;
  slot.itemCount = 0;
  slot.attributeCount = 0;
}

// The device's metafiles pool gives its slots' packages back through here.
void KvTrVisMetafilesPoolClient::releasePackage(Slot& slot) { releaseGeomPackage(slot); }
