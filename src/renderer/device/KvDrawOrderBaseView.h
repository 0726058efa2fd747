// The view layer that keeps the draw order of the shader renderer. For every overlay of the view it keeps an entry
// per root drawable of that overlay, in the order of the view's drawable array, with a mark that says how much of
// the drawable must be rebuilt, and the flat list of renderer items (metafile references) in that same order. Before
// the device vectorizes, an invalid view brings its entries in line with its drawables (syncOverlayEntries): the
// list is cut at the first drawable that no longer matches and everything after the cut is appended again with mark
// 4. After the vectorization the renderer view's draw-order step rebuilds the marked entries and edits the items.
// The view also counts, per graphics model, how many of its root drawables come from it, so that it listens to each
// model's changes exactly while it shows something of it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kvbase/gs/KvGsModel.h"
#include "renderer/device/KvGsBaseTrView.h"

class KvDrawOrderBaseDevice;
class KvDrawOrderBaseVectorizer;
class KvGsNode;

class KvDrawOrderBaseView : public KvGsBaseTrView, private KvGsBaseModelReactor {
 public:
  // How much of a drawable must be rebuilt.
  enum Mark : uint32_t {
    kMarkClean = 0,
    kMarkContentsChanged = 1,
    kMarkRebuild = 2,
    kMarkNew = 4,                   // new or fully invalid
    kMarkContentsChangedQuiet = 8,  // contents changed by a model change of kind 4 only
  };
  // What an entry's drawable is cached as.
  enum EntryKind : uint32_t { kKindUnknown = 0, kKindContainer = 1, kKindOther = 2 };
  // Change flags of a model, or-ed by its notifications (onModelFlag1, onModelFlag2, onModelFlag4).
  enum ModelChange : uint32_t { kModelAdded = 1, kModelErased = 2, kModelModified = 4 };

  struct DrawOrderEntry {
    uint32_t kind = kKindUnknown;
    uint32_t spare = 0;
    KvGiObjectId id0 = nullptr;         // the persistent drawable's id
    const KvGiDrawable* id1 = nullptr;  // the drawable reference, compared as a pointer
    KvGsModel* model = nullptr;
    uint32_t mark = kMarkClean;
    uint32_t start = 0;  // the entry's first item
    uint32_t count = 0;  // its number of items
    uint32_t index = 0;  // the drawable's place in the view's drawable array at the last synchronisation
  };

  // The draw order of one overlay of the view.
  class DrawOrderOverlayData : public KvGsViewOverlayData {
   public:
    void setOverlayId(int overlay) override;

    std::vector<DrawOrderEntry> entries;
    std::vector<uint64_t> items;
    bool inSync = false;
    uint32_t firstChange = 0;   // item position of the last cut
    uint32_t removedCount = 0;  // items that the last cut dropped
    KvDrawOrderBaseView* sharedWith = nullptr;
    bool needsResend = false;
    bool isOverlay0 = true;
    bool cullFlag = true;
  };

  struct ModelCount {
    uint32_t drawables = 0;
    uint32_t changes = 0;
  };

  KvDrawOrderBaseView();
  ~KvDrawOrderBaseView() override;

  bool add(KvGiDrawable* drawable, KvGsModel* model) override;
  bool erase(KvGiDrawable* drawable) override;
  void eraseAll() override;

  // The draw-order data of an overlay, or null when the view has none for it.
  DrawOrderOverlayData* drawOrderData(int overlay) const;
  KvDrawOrderBaseDevice* drawOrderDevice() const;

  virtual void resetOverlayItems();
  // The step after the vectorization; the renderer view supplies its own.
  virtual void updateDrawOrder() {}
  virtual void syncOverlayEntries();
  // The per-update step that lets a borrowed vectorizer turn on the view's lights.
  virtual void turnOnLights();
  // Turns on the lights of every root container of the view for a vectorizer.
  virtual void turnOnContainerLights(KvDrawOrderBaseVectorizer* vectorizer);
  // The renderer's depth normalisation factor; none here.
  virtual double depthScale(bool cached) { return 0.0; }
  // Raises the mark of the first entry of every overlay whose id0 is the id to at least kMarkRebuild.
  virtual bool markDrawableForRebuild(KvGiObjectId id);

  // Hooks through which a renderer view hands item-list edits to the rendition; nothing here.
  virtual void onOverlayItemsSpliced(int overlay, uint32_t position, uint32_t removedCount, const uint64_t* items,
                                     uint32_t insertedCount) {}
  virtual void onOverlayItemsCommitted(int overlay, const uint64_t* items, uint32_t count) {}
  virtual void onOverlayShared(int overlay, KvDrawOrderBaseView* partner) {}

  virtual void attachModelReactor(KvGsModel* model);
  virtual void detachModelReactor(KvGsModel* model);
  virtual bool hasSameOverlayEntries(const KvDrawOrderBaseView* other, const DrawOrderOverlayData* data,
                                     int overlay) const;
  virtual bool canShareOverlay(int overlay, const KvDrawOrderBaseView* other) const;
  virtual void unshareOverlay(int overlay);
  virtual void unshareAllOverlays();

  const std::map<KvGsModel*, ModelCount>& modelCounts() const { return m_modelCounts; }
  // The model reactor this view registers with the models it shows.
  KvGsModelReactor* modelReactor() { return static_cast<KvGsBaseModelReactor*>(this); }

  // The view's secondary flag word; kQuietSync keeps its synchronisation from flagging the device.
  enum SecondaryFlag : uint32_t { kQuietSync = 0x2 };
  uint32_t secondaryFlags() const { return m_secondaryFlags; }
  void setSecondaryFlags(uint32_t flags) { m_secondaryFlags = flags; }

 protected:
  // Model-reactor notifications. The generic ones stay reachable for a derived view that answers some itself.
  using KvGsBaseModelReactor::onAdded;
  using KvGsBaseModelReactor::onErased;
  using KvGsBaseModelReactor::onModified;
  using KvGsBaseModelReactor::onPropertyModified;
  // A root drawable that changed is marked for rebuilding.
  bool onDrawableRebuild(KvGsModel* model, KvGiDrawable* drawable) override;
  bool onModelFlag1(KvGsModel* model, KvGiDrawable* added, KvGiDrawable* parent) override;
  bool onModelFlag2(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) override;
  bool onModelFlag4(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) override;
  // A property whose change rebuilds graphics (KvRxPropDesc::kRebuildsGraphics): the first entry of every overlay
  // whose id0 is the object or its owner is marked for rebuilding.
  bool onPropertyRebuild(KvGsModel* model, KvGiObjectId object, const KvRxPropDesc* property) override;

  // The overlay the device assigns to a model's drawables (0 without a device).
  int overlayOf(const KvGsModel* model) const;
  // The persistent id of a drawable, null for a non-persistent one.
  static KvGiObjectId idOf(const KvGiDrawable* drawable);

 private:
  struct SyncState;
  void syncOverlay(DrawOrderOverlayData& data, int overlay, SyncState& state);
  void cutEntries(DrawOrderOverlayData& data, int overlay, size_t position);
  uint32_t containerMark(const RootDrawable& holder, DrawOrderEntry& entry, SyncState& state);
  void flagDevice(bool quiet);

  std::map<KvGsModel*, ModelCount> m_modelCounts;
  int32_t m_syncedMode = 7;  // no render mode has this value, so the first synchronisation counts as a change
  std::vector<KvGiObjectId> m_syncedFrozenLayers;
  uint32_t m_secondaryFlags = 0;
};
