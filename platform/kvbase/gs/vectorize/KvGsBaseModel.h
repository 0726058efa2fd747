// The graphics model of the vectorization framework: it owns the cache nodes of the drawables that its views show,
// links each drawable to its node, and keeps the nodes in step with change notifications. The views walk the model's
// container nodes and, per entity node, either play the cached metafile or record a new one (KvGsBaseVectorizeView).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsPointerTable.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGsViewImpl;

// Material nodes by the material's id.
class KvGsMaterialCache {
 public:
  KvGsNode* getCacheNode(KvGiObjectId id) const;
  void addNode(KvGiObjectId id, KvGsNode* node) { m_nodes[id] = node; }
  void removeNode(KvGiObjectId id) { m_nodes.erase(id); }
  // Visits every material's id and node; the visit stops when fn answers false.
  template <class Fn>
  void forEachNode(Fn&& fn) const {
    for (const auto& [id, node] : m_nodes)
      if (!fn(id, node))
        return;
  }

 private:
  std::unordered_map<KvGiObjectId, KvGsNode*> m_nodes;
};

class KvGsBaseModel : public KvGsModel {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseModel);

  // Opens a persistent drawable by id; null when it does not open.
  using OpenDrawableFn = KvSmartPtr<KvGiDrawable> (*)(KvGiObjectId id);

  // The model's node lists, by kind.
  enum NodeList : int { kLayerNodes = 0, kContainerNodes = 1, kEntityNodes = 2, kMaterialNodes = 3, kOtherNodes = 4 };
  static constexpr int kNumNodeLists = 5;

  KvGsBaseModel();
  ~KvGsBaseModel() override;

  // KvGsModel: the public notifications run the model reactors, then the ...Impl operations.
  void onAdded(KvGiDrawable* added, KvGiDrawable* parent) override;
  void onModified(KvGiDrawable* modified, KvGiDrawable* parent) override;
  void onErased(KvGiDrawable* erased, KvGiDrawable* parent) override;
  void onPropertyModified(KvGiObjectId object, const KvRxPropDesc* property) override;
  void invalidate(InvalidationHint hint) override;
  void invalidate(KvGsView* view) override;
  void setTransform(const KvGeMatrix3d& transform) override;
  KvGeMatrix3d transform() const override { return m_transform; }
  using KvGsModel::highlight;
  void highlight(const KvGiPathNode& path, const KvGsMarker* markers, uint32_t markerCount, bool on,
                 const KvGsView* view = nullptr) override;
  // Highlights one child of a container in every view of the model.
  void highlight(const KvGiDrawable* drawable, bool on);
  void setRenderType(RenderType type) override { m_renderType = type; }
  RenderType renderType() const override { return m_renderType; }
  // Whether what the model shows counts towards the extents of the views that show it (zoom extents); models of
  // temporary graphics (jigs, highlighting) switch it off.
  void setEnableViewExtentsCalculation(bool on) { m_viewExtentsCalculation = on; }
  bool enableViewExtentsCalculation() const { return m_viewExtentsCalculation; }
  void addModelReactor(KvGsModelReactor* reactor) override;
  void removeModelReactor(KvGsModelReactor* reactor) override;

  void setOpenDrawableFn(OpenDrawableFn fn) { m_openDrawable = fn; }
  // The drawable behind an id through the open function; null without one or when it does not open.
  KvSmartPtr<KvGiDrawable> open(KvGiObjectId id) const;

  // The node of a drawable in this model, or null.
  KvGsNode* drawableGsNode(const KvGiDrawable* drawable) const;
  KvGsContainerNode* containerNode(const KvGiDrawable* drawable, bool create);
  KvGsEntityNode* entityNode(const KvGiDrawable* drawable, bool create);
  // Makes room for `count` more nodes, so that listing a container of many children makes its nodes without
  // growing the model's tables step by step.
  void reserveNodes(size_t count);
  KvGsLayerNode* layerNode(const KvGiDrawable* layer, bool create);
  // Takes a node out of its container and deletes it, unlinking its drawable.
  void detach(KvGsNode* node);
  void removeLayer(KvGsLayerNode* node);
  // Visits the nodes of one kind; fn must not add or remove nodes. Entity nodes come as those without a container
  // first, then each container's children in drawing order.
  template <class Fn>
  void forEachNodeIn(int list, Fn&& fn) const {
    for (KvGsNode* node : m_lists[list])
      fn(node);
    if (list == kEntityNodes)
      for (KvGsNode* container : m_lists[kContainerNodes])
        static_cast<const KvGsContainerNode*>(container)->forEachChild(fn);
  }
  template <class Fn>
  void forEachEntityNode(Fn&& fn) const {
    forEachNodeIn(kEntityNodes, [&fn](KvGsNode* node) { fn(static_cast<KvGsEntityNode*>(node)); });
  }
  size_t numNodes(int list) const;
  KvGsMaterialCache& materialCache() { return m_materials; }
  // Changed layer nodes, queued until the next update.
  std::vector<KvGsLayerNode*>& changedLayers() { return m_changedLayers; }
  // The graphics drawn since the queued layers changed show their new state: the queue empties.
  void layerChangesApplied();
  // The layer node of the layer a drawable is on, made on first use; null when the drawable names no layer or the
  // layer does not open. Called on the updating thread, before the drawable is recorded.
  KvGsLayerNode* layerNodeOf(const KvGiDrawable& drawable);
  // The same for the drawables of one listing, most of which lie on a few layers: the memo keeps the layer met
  // last, whose node is answered again without opening the layer. Nothing may change the layers or their nodes
  // while a memo is in use.
  struct LayerMemo {
    KvGiObjectId layer = nullptr;
    KvGsLayerNode* node = nullptr;
  };
  KvGsLayerNode* layerNodeOf(const KvGiDrawable& drawable, LayerMemo& memo);
  // The same by the layer's id, which layerOf answered for a drawable.
  KvGsLayerNode* layerNodeOf(KvGiObjectId layer, LayerMemo& memo);
  // The id of the layer a drawable is on, or null. Reads the drawable only, so that workers may ask it of the
  // drawables they list side by side.
  static KvGiObjectId layerOf(const KvGiDrawable& drawable);

  // Metafiles that invalidation took from the entity nodes while a RetireScope lived. They are released by the next
  // geometry update of a view (on its workers, when it has several), rather than one by one as each node is
  // invalidated: a regeneration of everything frees as many blocks as it records. Used on the updating thread.
  class RetireScope {
   public:
    explicit RetireScope(KvGsBaseModel& model) : m_model(model), m_saved(std::exchange(model.m_retiring, true)) {}
    ~RetireScope() { m_model.m_retiring = m_saved; }
    RetireScope(const RetireScope&) = delete;
    RetireScope& operator=(const RetireScope&) = delete;

   private:
    KvGsBaseModel& m_model;
    bool m_saved;
  };
  bool isRetiring() const { return m_retiring; }
  void retire(KvRxObjectPtr metafile) { m_retired.push_back(std::move(metafile)); }
  // Hands the retired metafiles to the caller, which releases them; the model keeps none.
  std::vector<KvRxObjectPtr> takeRetired() { return std::exchange(m_retired, {}); }

  // The views that show drawables of the model, each with its local viewport id (its index here).
  uint32_t addView(KvGsViewImpl* view);
  void removeView(KvGsViewImpl* view);
  const std::vector<KvGsViewImpl*>& views() const { return m_views; }
  // Marks a view's cache as invalid (all of its metafiles are regenerated at its next update).
  void setInvalidVp(uint32_t localViewportId, bool invalid);
  // Drops the graphics in one view of the entities that carry any of the node flags: the view-dependent ones after
  // the view's camera moved, also those broken at its deviation (curves, dashes, text) after a zoom moved it far.
  void invalidateFlagged(uint32_t localViewportId, uint32_t nodeFlags);
  bool isInvalidVp(uint32_t localViewportId) const;

  // What a subclass that keeps a scene graph over its entity nodes, or a record of what changed, learns of each
  // entity node. A new node goes to the scene graph's gathering (the data-only hook) until the graph is built, then
  // to the graph itself; so does a node that goes. Nothing by default.
  virtual bool addSGDataOnly(KvGsEntityNode* node) { return false; }
  virtual bool removeSGDataOnly(KvGsEntityNode* node) { return false; }
  virtual bool addSG(KvGsEntityNode* node) { return false; }
  virtual bool removeSG(KvGsEntityNode* node) { return false; }
  // A modified entity node of a container, and one that leaves it.
  virtual void insertDirtyEntity(KvGsContainerNode* container, KvGsEntityNode* node) {}
  virtual void eraseDirtyEntity(KvGsContainerNode* container, KvGsEntityNode* node) {}

  // Whether the model weighs each queued layer change itself before its views update (a model whose views draw
  // layer state apart from the recorded graphics); otherwise a changed layer drops every view's graphics at once.
  virtual bool weighsLayerChanges() const { return false; }

  bool sectionStateChanged() const { return m_sectionChanged; }
  void setSectionStateChanged(bool changed) { m_sectionChanged = changed; }

 protected:
  // The model's own handling of the notifications; subclasses extend them and call these.
  virtual void onAddedImpl(KvGiDrawable* added, KvGiDrawable* parent);
  virtual void onModifiedImpl(KvGiDrawable* modified, KvGiDrawable* parent);
  virtual void onErasedImpl(KvGiDrawable* erased, KvGiDrawable* parent);

 private:
  template <class Node>
  Node* makeNode(const KvGiDrawable* drawable, NodeList list);
  void invalidateViews();
  void link(const KvGiDrawable* drawable, KvGsNode* node);
  friend class KvGsNode;
  friend class KvGsContainerNode;
  // The list of entity nodes without a container, as children join and leave containers. Making room may throw
  // and changes nothing; adding and taking out then cannot fail.
  void reserveLooseEntity();
  void addLooseEntity(KvGsEntityNode* node);
  void takeOutOfList(KvGsNode* node, NodeList list);
  // The node of a layer by its id, made on first use, with the traits the layer has now; null when it does not open.
  KvGsLayerNode* layerNodeOfLayer(KvGiObjectId layer);

  // The model's nodes, a list per kind, at each node's m_place. The entity nodes that are children of a container
  // are not listed here: their container's array lists them, and costs the only pointer they need. The model owns
  // every node: the nodes go when the lists do, after everything else of the model, whose destructor first hands
  // the containers' children back to the list.
  struct NodeLists {
    NodeLists() = default;
    NodeLists(const NodeLists&) = delete;
    NodeLists& operator=(const NodeLists&) = delete;
    ~NodeLists();
    std::vector<KvGsNode*>& operator[](int list) { return lists[list]; }
    const std::vector<KvGsNode*>& operator[](int list) const { return lists[list]; }
    std::vector<KvGsNode*>* begin() { return lists; }
    std::vector<KvGsNode*>* end() { return lists + kNumNodeLists; }

    std::vector<KvGsNode*> lists[kNumNodeLists];
  };
  // The blocks of further views of the entity nodes that have one, by node. Declared before the node lists, whose
  // nodes give their blocks back as they go. Blocks are made on the updating thread, where the slots are sized and
  // the indexes built; workers only look them up.
  static const void* nodeOfMoreViews(const KvGsEntityNode::MoreViews* more) { return more->node; }
  KvGsPointerTable<KvGsEntityNode::MoreViews, &KvGsBaseModel::nodeOfMoreViews> m_moreViews;
  friend class KvGsEntityNode;
  KvGsEntityNode::MoreViews* moreViewsOf(const KvGsEntityNode* node) const { return m_moreViews.find(node); }
  KvGsEntityNode::MoreViews& addMoreViews(const KvGsEntityNode* node);
  void dropMoreViews(const KvGsEntityNode* node);

  NodeLists m_lists;
  // The linked nodes by their drawable (each node's underlying drawable while it is linked).
  static const void* drawableOf(const KvGsNode* node) { return node->underlyingDrawable(); }
  KvGsPointerTable<KvGsNode, &KvGsBaseModel::drawableOf> m_nodes;
  std::vector<KvGsLayerNode*> m_changedLayers;
  KvGsMaterialCache m_materials;
  std::vector<KvGsViewImpl*> m_views;
  std::vector<uint8_t> m_invalidViews;
  std::vector<KvGsModelReactor*> m_reactors;
  OpenDrawableFn m_openDrawable = nullptr;
  KvGeMatrix3d m_transform;
  RenderType m_renderType = kMain;
  bool m_viewExtentsCalculation = true;
  bool m_sectionChanged = false;
  // Released before the nodes, whose metafiles they were.
  std::vector<KvRxObjectPtr> m_retired;
  bool m_retiring = false;
};
