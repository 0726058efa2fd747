// The graphics model of the classic pipeline: the framework's cache-node model of one layout, plus what the drawing
// surface needs to decide how much to redraw and whether a layout's graphics can be kept: a record of the changes
// since the surface last looked, a mark word on every drawable that the notifications touch, and the counters and
// temporary file of suspended graphics.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "registration/KvGsClassCache.h"

class KvDbFullSubentPath;
class KvGsBaseDevice;
class IKvixDrawingSurface;
namespace HLSUBENT {
class KvGsHighlightList;
}

class KvixGsModel : public KvGsBaseModel {
 public:
  KVGS_DECLARE_MEMBERS(KvixGsModel);

  // Kinds of change since the device's last update.
  enum ChangeKind : uint32_t { kAdded = 0x1, kModified = 0x2, kErased = 0x4 };
  // Bits of a drawable's mark word (marker index kMarkWord of its accessory).
  enum Mark : uint32_t {
    kMarkModified = 0x2,
    kMarkErased = 0x4,
    kMarkChildChanged = 0x8,
    kMarkRedrawOnly = 0x10,  // while relinking: redraw the node without regenerating its children
  };
  static constexpr int kMarkWord = 0;

  KvixGsModel();
  ~KvixGsModel() override;

  void setEnableSectioning(bool on) { m_sectioning = on; }
  bool isSectioningEnabled() const { return m_sectioning; }
  // With notify off the three notifications do nothing at all.
  void setEnableNotify(bool on) { m_notify = on; }
  bool isEnableNotify() const { return m_notify; }

  // A drawable's graphics changed without a database change.
  void onModifiedGraphics(KvGiDrawable* drawable, KvGiDrawable* parent);
  void highlight(const KvGiPathNode& path, const KvGsMarker* markers, uint32_t markerCount, bool on,
                 const KvGsView* view = nullptr) override;

  // Highlights one face or edge of an entity (sub-entity types 1 and 2; any other type answers false), drawn as
  // solid geometry on top of the picture by the model's highlight drawable.
  bool highlight(const KvDbFullSubentPath& path, bool on, const KvGsView* view = nullptr) override;
  // Empties the list of highlighted sub-entities; nothing without one.
  void clearHighlightList();
  HLSUBENT::KvGsHighlightList* highlightList() const { return m_highlightList.get(); }
  // The highlight drawable joins the transients of the model's own surface, and leaves its device's lists.
  void registerHighlightDrawable(KvGiDrawable& drawable);
  void removeHighlightDrawable(KvGiDrawable& drawable);
  // Whether the model's device draws a drag or a real-time pan or zoom, while which highlights are not drawn.
  bool isDeviceDraggingOrPanning() const;

  // The change record that the surface reads and clears after each update.
  uint32_t changeKinds() const { return m_changeKinds; }
  void clearChangeKinds() { m_changeKinds = 0; }
  int32_t changeCount() const { return m_changeCount; }
  bool highlightChanged() const { return m_highlightChanged; }
  void setHighlightChanged(bool changed) { m_highlightChanged = changed; }
  bool layersChanged() const { return m_layersChanged; }
  void setLayersChanged(bool changed) { m_layersChanged = changed; }
  bool isModified() const { return m_changeCount > 0 || m_highlightChanged || m_layersChanged; }
  // Clears the count and the two flags; the change kinds stay until the device's update ends.
  void clearChangeRecord();

  // Suspension of a layout's graphics while the layout is not shown.
  bool isSuspended() const { return m_suspended != 0; }
  void setSuspended(bool on) { m_suspended = on ? 1 : 0; }
  int32_t nodeCount() const { return m_nodeCount; }
  int32_t linkCount() const { return m_linkCount; }
  void resetLinkCount() { m_linkCount = 0; }
  int32_t memoryUsed() const { return m_memoryUsed; }
  void setMemoryUsed(int32_t mib) { m_memoryUsed = mib; }
  bool isCacheInvalid() const { return m_cacheInvalid; }
  void setCacheInvalid(bool invalid) { m_cacheInvalid = invalid; }
  bool keepWhenInactive() const { return m_keepWhenInactive; }
  void setKeepWhenInactive(bool keep) { m_keepWhenInactive = keep; }
  // A file that belongs to the suspended graphics; deleted from disk when it is replaced or the model goes.
  const std::wstring& temporaryFile() const { return m_temporaryFile; }
  void setTemporaryFile(const std::wstring& path);
  // The layout's device, told of changed layers, and the surface that shows the layout, regenerated when a live
  // section changes. Neither is owned.
  KvGsBaseDevice* device() const { return m_device; }
  void setDevice(KvGsBaseDevice* device) { m_device = device; }
  IKvixDrawingSurface* surface() const { return m_surface; }
  void setSurface(IKvixDrawingSurface* surface) { m_surface = surface; }
  // The layout that shows the model lets it go, and with it its device and surface: the highlight drawable leaves
  // the device's transient lists and the surface's transients, and the model forgets both. Whoever still holds the
  // model holds one that draws nowhere.
  void leaveLayout();

  // Clears the mark word of every node's drawable and the link count. Always true.
  bool unlinkNodes();
  // Brings the nodes of suspended graphics up to date with the marks that notifications left meanwhile. Always
  // true; throws KvError_NotThatKindOfClass for a node whose object is not a drawable.
  bool relinkSuspendedNodes();
  // Suspension while the layout stays cached but is not shown: the nodes are counted into the node count and each
  // node's drawable stops referring to its node (the nodes and their graphics stay).
  void cutDrawableLinks();
  // Counts the nodes of the five lists into the node count (queued layer nodes not).
  void countNodes();
  // Back from suspension: the nodes are counted again and every linked node (KvGsNode::kLinked) is referred to by
  // its drawable again.
  void restoreDrawableLinks();
  void markNodeModified(KvGsNode* node);
  void removeNode(KvGiDrawable* drawable, KvGsNode* node, KvGsContainerNode* container);

  static uint32_t markOf(const KvGiDrawable* drawable);
  static void setMark(const KvGiDrawable* drawable, uint32_t mark);

 protected:
  void onAddedImpl(KvGiDrawable* added, KvGiDrawable* parent) override;
  void onModifiedImpl(KvGiDrawable* modified, KvGiDrawable* parent) override;
  void onErasedImpl(KvGiDrawable* erased, KvGiDrawable* parent) override;

 private:
  bool takesNotifications() const { return m_suspended == 0 && m_notify; }
  // Sets a mark bit once and counts the drawable as linked when it has a node.
  void markOnce(const KvGiDrawable* drawable, uint32_t bit);
  void regenerateOwnSurface();
  template <class Fn>
  void forEachNode(Fn&& fn);

  bool m_sectioning = false;
  bool m_notify = true;
  uint32_t m_changeKinds = 0;
  int32_t m_changeCount = 0;
  bool m_highlightChanged = false;
  bool m_layersChanged = true;
  uint32_t m_suspended = 0;
  int32_t m_nodeCount = 0;
  int32_t m_linkCount = 0;
  int32_t m_memoryUsed = 0;
  bool m_cacheInvalid = false;
  bool m_keepWhenInactive = true;
  std::wstring m_temporaryFile;
  KvGsBaseDevice* m_device = nullptr;
  IKvixDrawingSurface* m_surface = nullptr;
  std::unique_ptr<HLSUBENT::KvGsHighlightList> m_highlightList;
  bool m_beingDestroyed = false;
};

KvRxObject* createKvixGsModel();
