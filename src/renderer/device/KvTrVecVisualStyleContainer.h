// The renderer device's copies of the visual styles its views use. Each database style becomes a
// KvTrVisVisualStyle property array registered with the rendition under the address of its entry; views resolve
// their style to that id, and changes in the database reach the rendition as deferred modify and remove calls,
// which the device runs on its update thread. Entries are found by database id or, for styles without one, by
// drawable; the view's and the vectorizers' entry points take the device's visual-style lock, which holds only
// during multithreaded updates.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvString.h"
#include "renderer/device/KvTrVecBasicDbObjContainer.h"
#include "renderer/rendition/KvTrVisVisualStyle.h"

class KvGiVisualStyle;
class KvTrVecVisualStyleContainerEntry;

// Fills a visual style from what its caller holds (the view's own style) and answers it, or null when there is none.
class KvTrVecVisualStyleProvider {
 public:
  virtual const KvGiVisualStyle* visualStyle(KvGiVisualStyle& style) const = 0;

 protected:
  ~KvTrVecVisualStyleProvider() = default;
};

class KvTrVecVisualStyleContainer
    : public KvTrVecBasicDbObjContainer<KvTrVecVisualStyleContainerEntry, KvTrVisVisualStyle> {
 public:
  using VisualStyle = KvTrVecVisualStyleContainerEntry;

  // The renderer id of the style of a database id, loading and registering it first when it is new; the provider,
  // when given, supplies the style instead of the database. -1 when the style cannot be had (no entry is left).
  uint64_t findOrCreateLocked(KvTrVecDevice& device, KvGiObjectId id, const KvTrVecVisualStyleProvider* provider,
                              EntryPtr* out);
  // Loads the style again and queues a modifyVisualStyle when a property changed. False for an unknown style.
  bool modifyLocked(KvTrVecDevice& device, KvGiObjectId id);
  bool modifyForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable);
  // Queues the removal of the drawable's style; true when an entry went.
  bool eraseForDrawableLocked(KvTrVecDevice& device, const KvGiDrawable* drawable);
  // Brings the container into line with the database: styles whose object is gone are removed, the others are
  // loaded again (sending only what changed).
  void syncWithDatabase(KvTrVecDevice& device);

  // Loads a style into an entry: the explicit style when given, else the drawable's, else the one behind the id.
  // False when there is no style.
  static bool loadVisualStyle(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                              const KvGiVisualStyle* style);

 protected:
  EntryPtr createData() override;
  const KvTrVisVisualStyle& definitionOf(const VisualStyle& entry) const override;
  KvSmartPtr<KvGiDrawable> openDrawable(KvTrVecDevice& device, KvGiObjectId id) override;
  uint64_t addToRendition(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                          KvGsLayerNode* node) override;
  void updateInRendition(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id, const KvGiDrawable* drawable,
                         KvGsLayerNode* node) override;
  void removeFromRendition(KvTrVecDevice& device, VisualStyle& entry) override;

 private:
  uint64_t add(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id, const KvGiDrawable* drawable,
               const KvGiVisualStyle* style);
  void modify(KvTrVecDevice& device, VisualStyle& entry, KvGiObjectId id, const KvGiDrawable* drawable,
              const KvGiVisualStyle* style);
};

// One visual style as the renderer keeps it.
class KvTrVecVisualStyleContainerEntry : public KvRxObject {
 public:
  // The address of the entry, once registered with the rendition.
  uint64_t rendererId = kKvTrNoRenditionId;
  KvTrVisVisualStyle properties{1};
  KvString name;
  bool pending = false;
  // The style's own flag (its protocol's flag query), whether it is temporary (given without a drawable and an
  // id), and either of the two, each with whether the last load changed it.
  bool flagA = false;
  bool flagAChanged = false;
  bool temporary = false;
  bool temporaryChanged = false;
  bool either = false;
  bool eitherChanged = false;
};
