// The geometry-data records of the shader renderer's metafiles: a metafile keeps no vertices, only the 8-byte
// handles of the elements that the packager stored in its model's element storage, grouped into one record per
// packed primitive or batch. At the end of a metafile the records are gathered into one geometry package in the
// metafile's pool slot; when the slot goes back, the package removes every element from the storage again.
//
// The field order and widths are what the renderer core and the metafile reader read: keep them.
#pragma once

#include <cfloat>
#include <cstdint>
#include <span>
#include <vector>

#include "kvbase/ge/KvGeVector3d.h"
#include "renderer/storage/KvTrElementHandle.h"

class KvixGsModel3d;
struct KvTrVisMetafileSlot;

// A run of element handles and the element-attribute record that applies to all of them. The handle array is the
// record's own (base-library allocator); the elements it names belong to the model's storage.
struct KvGsGeomElementSet {
  KvTrElementHandle* handles = nullptr;
  uint32_t count = 0;
  uint32_t attributeIndex = kKvTrNone;

  std::span<KvTrElementHandle> span() const { return {handles, count}; }
};

// Detail levels a reader may ask for: 0 is full detail; 4 asks for the coarsest level the record has.
enum class KvGsGeomDetailLevel : uint32_t { kFull = 0, kReduced = 1, kCoarse = 2, kCoarsest = 4 };

class KvGsGeomData {
 public:
  // The first limit that the packager stores: every finite measure selects full detail.
  static constexpr double kNoReducedDetail = DBL_MAX;

  virtual ~KvGsGeomData() = default;
  // Removes the elements from the context's storage (none while the model is being torn down, or without a
  // context) and frees the handle arrays. The record itself stays allocated.
  virtual void releaseElements(KvixGsModel3d* context);
  virtual const KvGsGeomElementSet& elementsAtLevel(uint32_t level) const;
  // Whether the reduced set stands in at the level (0 to 2; 4 means the coarsest level, levelCount).
  virtual bool useLodAtLevel(uint32_t level) const;

  KvGsGeomElementSet elements;
  uint64_t reserved0 = 0;
  // A measure at or above lodLimits[i] selects detail level i + 1; the first levelCount entries count.
  double lodLimits[2] = {0.0, 0.0};
  uint8_t lodAtLevel[3] = {0, 0, 0};
  uint32_t levelCount = 0;
};

// A record with one reduced set: one point element standing for the whole primitive.
class KvGsLOD1GeomData : public KvGsGeomData {
 public:
  void releaseElements(KvixGsModel3d* context) override;
  const KvGsGeomElementSet& elementsAtLevel(uint32_t level) const override;

  // Fills the reduced set with its one handle and marks it drawn at level 1, full detail below the largest double.
  void setLodPoint(const KvTrElementHandle& point);

  KvGsLOD1GeomData() { levelCount = 1; }

  KvGsGeomElementSet lodElements;
};

// A record with room for count handles that the caller writes (throws KvError on exhausted memory). Records are
// freed only by freeGeomData or by releasing the package that holds them.
KvGsGeomData* newGeomData(uint32_t count);
KvGsLOD1GeomData* newLodGeomData(uint32_t count);
// Frees a record and its handle arrays without touching the storage.
void freeGeomData(KvGsGeomData* record);

// Removes the set's elements from the context's storage, unless the context is missing or is being torn down,
// and frees the handle array. A mesh-pair first half (41, 46) takes its second half (42, 47) in the same call.
void releaseElementHandles(KvGsGeomElementSet& set, KvixGsModel3d* context);

// The package blocks that lead the entries when a second or third list was used.
struct KvGsGeomListBlock {
  KvGsGeomData** records = nullptr;
  uint32_t count = 0;
};
struct KvGsGeomDirectedListBlock : KvGsGeomListBlock {
  KvGeVector3d direction;  // views parallel to it draw these records instead of the main ones
};

// Gathers the packager's lists into the slot: entries = [second-list block] [third-list block] main records,
// attribute handles. The slot must carry no package yet; the lists are left as they are (their records now
// belong to the package). Throws KvError on exhausted memory and then leaves the slot unchanged.
void buildGeomPackage(KvTrVisMetafileSlot& slot, std::span<KvGsGeomData* const> mainList,
                      std::span<KvGsGeomData* const> secondList, std::span<KvGsGeomData* const> thirdList,
                      const KvGeVector3d& thirdListDirection, std::span<const KvTrElementHandle> attributeHandles);
// Releases and frees every record and block of the slot's package and removes its attribute records; the slot is
// left without a package. Nothing happens for a slot without one.
void releaseGeomPackage(KvTrVisMetafileSlot& slot);

// What a reader finds in a slot's package.
struct KvGsGeomPackageView {
  KvGsGeomListBlock* secondList = nullptr;
  KvGsGeomDirectedListBlock* thirdList = nullptr;
  std::span<KvGsGeomData* const> mainRecords;
  std::span<const KvTrElementHandle> attributeHandles;
};
KvGsGeomPackageView readGeomPackage(const KvTrVisMetafileSlot& slot);
