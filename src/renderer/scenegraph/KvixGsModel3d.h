// The graphics model of the shader renderer: the classic model of a layout plus the element storage into which the
// vectorizer packs its entities' primitives, a scene graph over its entity nodes built once on the thread pool and
// then kept up to date, the dirty bookkeeping that regeneration reads, the propagation of layer changes into its
// views, and two ways of highlighting sub-entities.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/gsmodel/KvixGsModel.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/scenegraph/KvMfElemsRenderContext.h"

class KvGsBaseVectorizeDevice;
class KvGsViewImpl;
struct KvGiLayerTraits;
class KvGsSceneGraph;
class KvTrMfElementStorage;
class KvixGsHighlightPathSets;
class KvixGsHighlightTarget;

class KvixGsModel3d : public KvixGsModel {
 public:
  KVGS_DECLARE_MEMBERS(KvixGsModel3d);
  static KvRxObject* pseudoConstructor();

  using DirtyEntitySet = std::unordered_set<KvGsEntityNode*>;
  // A container with more changed entities than this is regenerated whole.
  static constexpr size_t kDirtyEntitiesPerContainer = 11;

  // A model with a storage of its own, or sharing `storage` (a reference is taken).
  explicit KvixGsModel3d(KvTrMfElementStorage* storage = nullptr);
  ~KvixGsModel3d() override;

  KvTrMfElementStorage& elementStorage() const { return *m_elementStorage; }
  // The state word: kTearingDown from the first step of the destructor on. Releases of packed geometry then remove
  // no element, since the storage goes with the model.
  static constexpr uint32_t kTearingDown = 1;
  uint32_t state() const { return m_state.load(std::memory_order_acquire); }
  bool isTearingDown() const { return state() == kTearingDown; }
  KvMfElemsRenderContext& renderContext() { return m_renderContext; }

  // Scene graph.
  bool isSGNeeded() const { return m_sceneGraphWanted; }
  bool isBigChange() const { return m_bigChange; }
  void createSGIfNeed();
  bool addSGDataOnly(KvGsEntityNode* node) override;
  bool removeSGDataOnly(KvGsEntityNode* node) override;
  bool addSG(KvGsEntityNode* node) override;
  bool removeSG(KvGsEntityNode* node) override;
  void rebuildSG();
  KvGsSceneGraph* sceneGraph() const { return m_sceneGraph.get(); }

  // Dirty bookkeeping.
  void setEnableInsertDirty(bool on) { m_insertDirtyEnabled = on; }
  virtual bool enableInsertDirty() const { return m_insertDirtyEnabled; }
  void setDirtyFlagByCont(KvGsContainerNode* container);
  bool getDirtyFlagByCont(KvGsContainerNode* container) const;
  void insertDirtyEntity(KvGsContainerNode* container, KvGsEntityNode* node) override;
  void eraseDirtyEntity(KvGsContainerNode* container, KvGsEntityNode* node) override;
  void insertDirtyLayerNode(KvGsLayerNode* layer);
  DirtyEntitySet* getDirtyEntitySet(KvGsContainerNode* container) const;
  const std::unordered_set<KvGsLayerNode*>* getDirtyLayerNode() const { return &m_dirtyLayers; }
  bool isRegenAll() const { return m_regenAll; }
  void setRegenAll(bool on) { m_regenAll = on; }
  virtual void clearDirtyEntities();
  virtual void clearDirtyLayerNode();
  virtual void clearDirtyFlag();
  void resetRegenDirty();

  // Highlighted sub-entity drawables, taken into their entity nodes after each update. A drawable of another kind
  // than the pending ones starts the list afresh.
  void addHighlightSubEnt(KvGiDrawable* drawable, uint32_t kind);
  void syncHighlightSubEnts();
  void clearHighlightSubEnts();
  const std::vector<KvGiDrawable*>& highlightSubEnts() const { return m_highlightDrawables; }
  uint32_t highlightKind() const { return m_highlightKind; }

  // Highlights one face or edge (sub-entity types 1 and 2) by a drawable of its own in the views of the surface's
  // current layout; any other type answers false.
  using KvixGsModel::highlight;
  bool highlight(const KvDbFullSubentPath& path, bool on, const KvGsView* view = nullptr) override;
  void clearHighlightPaths();
  KvixGsHighlightPathSets* highlightPaths() const { return m_highlightPaths.get(); }
  // What the path sets draw into; set by the device that shows the model. Setting another target (or none) first
  // takes every highlight out of the old target's views, so that no record outlives the views it was added to.
  void setHighlightTarget(KvixGsHighlightTarget* target);
  KvixGsHighlightTarget* highlightTarget() const { return m_highlightTarget; }

  // Re-reads the changed layers' traits per view and invalidates what they change; true when everything has to be
  // regenerated (KvixGsModel3dLayers.cpp). The flag is the caller's for the nodes' invalidation; the base
  // library's nodes drop a view's data whole, so it changes nothing here.
  bool propagateLayerChanges(KvGsBaseVectorizeDevice& device, bool flag);
  bool weighsLayerChanges() const override { return true; }

  // How a layer's traits changed against those its node cached: the state flags that differ, or kEverything; and
  // whether the change needs everything regenerated (a new line type, a freeze or thaw).
  struct LayerTraitsDifference {
    static constexpr uint32_t kEverything = 0xFFFFFFFFu;
    uint32_t bits = 0;
    bool regenerates = false;
    // Nothing but the redraw-only state flags differs (KvGiLayerTraitsTaker::kRedrawOnlyFlags).
    bool onlyRedrawFlags() const;
  };
  static LayerTraitsDifference compareLayerTraits(const KvGiLayerTraits& cached, const KvGiLayerTraits& current);
  // The model's views by their local viewport ids: 512 entries at least, and 256 past the largest id beyond them.
  std::vector<KvGsViewImpl*> viewsByViewportId() const;

 protected:
  // The destructor's first step.
  void markTearingDown() { m_state.store(kTearingDown, std::memory_order_release); }

 private:
  std::atomic<uint32_t> m_state{0};
  KvSmartPtr<KvTrMfElementStorage> m_elementStorage;
  KvMfElemsRenderContext m_renderContext;
  bool m_sceneGraphWanted = false;
  bool m_bigChange = true;
  std::unique_ptr<KvGsSceneGraph> m_sceneGraph;
  uint32_t m_highlightKind = 0;
  std::vector<KvGiDrawable*> m_highlightDrawables;
  std::unique_ptr<KvixGsHighlightPathSets> m_highlightPaths;
  KvixGsHighlightTarget* m_highlightTarget = nullptr;

  bool m_regenAll = false;
  bool m_insertDirtyEnabled = true;
  std::unordered_map<KvGsContainerNode*, std::unique_ptr<DirtyEntitySet>> m_dirtyEntities;
  std::unordered_set<KvGsLayerNode*> m_dirtyLayers;
  std::unordered_set<KvGsContainerNode*> m_dirtyContainers;
};
