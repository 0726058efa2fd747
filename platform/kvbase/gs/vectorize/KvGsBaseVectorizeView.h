// The view of the vectorization framework. It draws its root drawables through the graphics model. A root that is a
// container (a block, a compound drawable) gets a container node that lists the drawables the root draws (entity
// nodes, in drawing order); a root that is a plain entity (its attributes say so) gets an entity node of its own.
// Each entity node either plays the metafile recorded for this view or has a new one recorded. Roots without a model
// are vectorized straight into the output.
//
// The view is joined with a vectorizer (KvGsBaseVectorizer) by the module's view classes. The join supplies
// vectorizeDrawable, which runs the vectorizer on one drawable, and forwards the vectorizer's draw of nested drawables
// to draw() here, so that the node walk sees them. The metafile operations default to "no cache": newGsMetafile
// answers null and every entity is vectorized straight into the output.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/KvGiTypes.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvUninitializedAllocator.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/si/KvSiEntity.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

class KvGsBaseModel;
class KvGsContainerNode;
class KvGsNode;
class KvGiExtentsAccum;

class KvGsBaseVectorizeView : public KvGsViewImpl {
 public:
  KVRX_DECLARE_MEMBERS(KvGsBaseVectorizeView);
  KvGsBaseVectorizeView();
  ~KvGsBaseVectorizeView() override;

  // The view as a vectorize view, or null.
  static KvGsBaseVectorizeView* safeCast(KvGsView* view);

  // update: the geometry update (regenerates stale metafiles), then the screen update (draws).
  void update() override;
  virtual void updateGeometry();
  virtual void updateScreen();

  // The view-vectorization bracket around one pass over the view's drawables.
  virtual void beginViewVectorization();
  virtual void endViewVectorization();
  // Loads the viewport into the vectorizer, displays the drawables, draws the viewport frame.
  virtual void updateViewport();
  virtual void loadViewport() {}
  virtual void drawViewportFrame() {}
  // Draws every root drawable; update is true when the pass may regenerate.
  virtual void display(bool update);
  // The root drawables in the order display draws them: as added, or by their models' render types when the device
  // sorts by render type.
  std::vector<const RootDrawable*> drawingOrder() const;

  // The draw entry for nested drawables: the join routes the vectorizer's nested draws here. While the model lists a
  // container's children, the drawable is collected instead of drawn.
  virtual bool draw(const KvGiDrawable* drawable);
  // Runs the vectorizer on one drawable, its output going to the current output (a recording metafile or the device).
  virtual bool vectorizeDrawable(const KvGiDrawable* drawable) = 0;

  // The drawable flags (KvGiDrawableFlag) that the drawable drawn last by vectorizeDrawable answered; a drawable that
  // says its viewport draw depends on the view is regenerated at every camera change.
  virtual uint32_t drawnDrawableFlags() const { return 0; }

  // Metafile operations of the node walk.
  virtual KvRxObjectPtr newGsMetafile() { return nullptr; }
  virtual void beginMetafile(KvRxObject* metafile) {}
  virtual void endMetafile(KvRxObject* metafile) {}
  virtual void playMetafile(const KvRxObject* metafile) {}
  // A pick's play of the metafile of the entity node being selected (selectEntityNode), in place of its drawable's
  // draw: by default the metafile's play.
  virtual void playMetafileInPlace(const KvRxObject* metafile) { playMetafile(metafile); }
  // The world extents of what a metafile recorded; false when unknown or empty. Asked only of views without an
  // extents accumulator.
  virtual bool metafileExtents(const KvRxObject* metafile, KvGeExtents3d& extents) const { return false; }
  // Where the one straight line that a metafile records, and nothing else, lies in the extents recorded with it, and
  // the marker that its trait records name for it (KvGsEntityNode::ViewSlot::lineCorner and lineMarker); no corner
  // for any other metafile.
  struct MetafileLine {
    int8_t corner = KvGsEntityNode::kNoLineCorner;
    int8_t marker = KvGsEntityNode::kNoLineMarker;
  };
  virtual MetafileLine metafileLine(const KvRxObject* metafile, const KvGeExtents3d& extents) const { return {}; }
  // The node at the end of the vectorizer's conveyor that collects the world extents of what passes it, or null.
  // With one, an entity's extents in the view are those of the geometry it drew while its metafile was recorded:
  // an entity that drew nothing (its layer off or frozen) has none.
  virtual KvGiExtentsAccum* extentsAccum() { return nullptr; }
  // Whether entity graphics are cached in metafiles; clones made for worker threads always cache.
  bool isMetafileCacheEnabled() const { return m_useMetafiles; }
  void setMetafileCacheEnabled(bool on) { m_useMetafiles = on; }

  // Picks by the recorded extents of the entities: the points in device pixels. Window modes report the entities
  // whose extents lie inside the shape, crossing modes and fences those whose extents it touches. Subclasses that
  // test geometry override it.
  void select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode) override;

  // Polled between entities; true stops the walk. By default the view's context decides.
  virtual bool regenAbort() const;
  // The maximum chord error allowed at a point, in world units, for a deviation type.
  virtual double calcDeviation(int deviationType, const KvGePoint3d& point) const;
  // The five deviations at one point, each as calcDeviation answers it. A view whose types share most of their work
  // answers them together: every vectorization, a pick's included, asks for all five at the view's target.
  virtual void calcDeviations(const KvGePoint3d& point, double (&deviations)[kKvGiDeviationTypeCount]) const;
  // Whether a zoom that moves the deviation far from the recorded one records again only the entities whose graphics
  // were broken at it. By default every entity is recorded again: a view whose recordings feed more than its own
  // cache of geometry (a renderer's scene) sends them all anew.
  virtual bool recordsOnlyDeviationShapedOnZoom() const { return false; }

  // The grid's geometry follows the view; the framework has no grid of its own.
  virtual void updateGridGeomData() {}

  // Worker threads: the thread index a view serves (-1 the main thread) and the view whose caches a clone fills.
  void setVectThreadIndex(bool onWorker, int index);
  int vectThreadIndex() const { return m_threadIndex; }
  KvGsBaseVectorizeView* mainView() { return m_mainView ? m_mainView : this; }
  const KvGsBaseVectorizeView* mainView() const { return m_mainView ? m_mainView : this; }
  void setMainView(KvGsBaseVectorizeView* view) { m_mainView = view; }
  bool isClone() const { return m_mainView != nullptr; }

  // A pick's playback of one entity node (KvGsEntityNode::select): the node's cached metafile for this view, when it
  // has one, plays in place of the drawable's own draw, inside its descriptor; otherwise the drawable is vectorized.
  bool selectEntityNode(KvGsEntityNode& node);
  // The metafile to play in place of the draw of a drawable (null when it draws itself); asked by the vectorizer.
  const KvRxObject* metafileInPlaceOf(const KvGiDrawable* drawable) const {
    return drawable && drawable == m_inPlace.drawable ? m_inPlace.metafile : nullptr;
  }
  // The entity node whose metafile plays in place, and the local viewport id of this view in its model; null
  // outside selectEntityNode.
  const KvGsEntityNode* nodeInPlace() const { return m_inPlace.node; }
  uint32_t localIdInPlace() const { return m_inPlace.localId; }

  // Records one entity node's metafile for this view's main view, without playing it.
  void regenerateNode(KvGsEntityNode& node);
  // The entity node whose metafile is being recorded (between beginMetafile and endMetafile), or null.
  const KvGsEntityNode* recordingNode() const { return m_recordingNode; }
  // A list of entity nodes as long as an update's stale nodes can be: it is sized before the walks that fill it.
  using NodeList = std::vector<KvGsEntityNode*, KvUninitializedAllocator<KvGsEntityNode*>>;
  // The stale entity nodes of every root, in drawing order and each once: the children of root containers (listed
  // first where they are out of date) and the entity roots themselves.
  NodeList staleEntityNodes();
  // What the recording of a run of consecutive stale nodes (as staleEntityNodes listed them) left in one view: the
  // union of their recorded extents and whether every one of them has graphics now. A run never recorded has none.
  struct RecordedRun {
    KvGeExtents3d extents;
    bool allRecorded = false;
    // Reads what recording the node left, right after it was recorded, while the node is still at hand.
    void add(const KvGsEntityNode& node, uint32_t localId);
  };
  // The runs of a recording, each runLength nodes long (the last one shorter), read in the view localId.
  struct RecordedRuns {
    std::span<const RecordedRun> runs;
    size_t runLength = 0;
    uint32_t localId = 0;
  };
  // After the stale nodes that staleEntityNodes listed were recorded: gives each container it walked the summary of
  // its children that the walk and the records make, so that no second walk reads them again. The runs, when
  // given, answer for the nodes they cover without reading them a second time.
  void summarizeWalkedContainers(const NodeList& stale, const RecordedRuns& recorded);
  void summarizeWalkedContainers(const NodeList& stale);
  // The one view in which the containers that staleEntityNodes walked read their children (and so in which every
  // node that it listed is recorded), or kAllViews when they read several or none was walked.
  uint32_t walkedViewId() const;

  // Releases the metafiles that invalidation retired in the models of the view's roots (KvGsBaseModel::retire).
  virtual void releaseRetiredMetafiles();

  // Recording that a geometry update left running on worker threads for the screen update that follows it, which
  // draws each entity as soon as it is recorded (KvGsBaseVectorizeViewMT): whether some is running, and the end of
  // it, which waits for the workers and rethrows what one of them threw. The device ends it after its screen update.
  virtual bool isRegenerating() const { return false; }
  virtual void finishRegeneration() {}
  // The same without reporting: the workers stop taking nodes, and what they threw is dropped.
  virtual void abandonRegeneration() noexcept {}

  // Counters of the last update, for tests and measurements.
  struct Statistics {
    uint32_t recorded = 0;  // metafiles recorded
    uint32_t played = 0;    // metafiles played
    uint32_t direct = 0;    // entities vectorized without a cache
  };
  const Statistics& statistics() const { return m_statistics; }
  void resetStatistics() { m_statistics = {}; }

 protected:
  void onWorldToEyeChanged() override;
  // The node of a root drawable in a model, made when it has none: an entity node for a plain entity, else a container
  // node.
  KvGsNode* rootNode(KvGsBaseModel& model, const KvGiDrawable* root);
  // Lists the children of a container node by vectorizing its drawable in collecting mode.
  void collectChildren(KvGsContainerNode& container);
  void displayContainer(KvGsContainerNode& container, uint32_t localId);
  // A parallel view that shows only a part of a container whose children are all recorded plays the children its
  // viewport touches, found through the container's spatial index, in drawing order; false when it does not apply.
  // An update that recorded more than the index takes in place draws everything rather than build the index.
  bool displayVisibleChildren(KvGsContainerNode& container, uint32_t localId);
  // Draws the visible children begin..end (not included) in order; false when the update was aborted on the way.
  bool drawVisibleChildren(size_t begin, size_t end, uint32_t localId);
  void displayEntity(KvGsEntityNode& node, uint32_t localId);
  // While workers record the stale children of a container, the container's children are drawn in drawing order,
  // each once the workers have recorded every stale child up to it (awaitRecordedThrough, given its drawing order).
  // The wait answers a drawing order before which every child is recorded by then (at least one past the one given).
  virtual bool recordsChildrenOf(const KvGsContainerNode& /*container*/) const { return false; }
  virtual uint32_t awaitRecordedThrough(uint32_t /*drawOrder*/) { return std::numeric_limits<uint32_t>::max(); }
  // The container whose stale children make up the whole list that staleEntityNodes answered (`count` nodes), when
  // the view's only root is that container; null otherwise.
  KvGsContainerNode* soleStaleContainer(size_t count) const;
  // What a walk over consecutive children of a container finds in one view: the stale ones in drawing order (hidden
  // ones are not recorded, and not listed), the union of the extents of those that are valid, whether a hidden child
  // is stale, the layers of the stale ones (each where it follows another), and the children whose slots need a
  // block of the model, which are sized once the walk is over. The stale ones are written to the start of `room`,
  // which is as long as the children walked.
  struct ChildrenListing {
    std::span<KvGsEntityNode*> room;
    size_t staleCount = 0;
    KvGeExtents3d validExtents;
    bool hiddenStale = false;
    std::vector<KvGiObjectId> layers;
    std::vector<KvGsEntityNode*> unsized;
    // Appends what a walk over the children that follow found; its stale ones move down to follow these.
    void append(ChildrenListing&& next);
  };
  // Walks consecutive children; `slots` is the number of views of their model. It reads the nodes and their
  // drawables and writes only the nodes' first slot reservations, so that walks over distinct children may run on
  // distinct threads.
  static void listChildren(std::span<KvGsEntityNode* const> children, uint32_t localId, uint32_t slots,
                           ChildrenListing& listing);
  // Walks all children of a container; the multithreaded view shares a long walk among its workers.
  virtual void listStaleChildren(std::span<KvGsEntityNode* const> children, uint32_t localId, uint32_t slots,
                                 ChildrenListing& listing) {
    listChildren(children, localId, slots, listing);
  }
  // Takes the current circle deviation as the one the cached graphics were recorded with, after workers recorded them.
  void noteRecordedDeviation();
  // After workers recorded what a screen update played while they did: what the screen update's vectorization would
  // have read of the recorded graphics, had it waited for them, is read now.
  virtual void onRecordedWhilePlayed() {}

  Statistics m_statistics;

 private:
  std::vector<const KvGiDrawable*>* m_collecting = nullptr;
  bool m_useMetafiles = true;
  int m_threadIndex = -1;
  // The circle deviation the cached graphics were recorded with; 0 when nothing is cached.
  double m_recordedDeviation = 0.0;
  KvGsBaseVectorizeView* m_mainView = nullptr;
  // A child that displayVisibleChildren found, with what it reads of its node before drawing.
  struct VisibleChild {
    KvGsEntityNode* node;
    const KvRxObject* metafile;  // the node's metafile for the view; null when it has none
    uint32_t drawOrder;
    bool hidden;
  };
  // The children that displayVisibleChildren found, kept so that a redraw allocates nothing.
  std::vector<VisibleChild> m_visibleChildren;
  std::vector<VisibleChild> m_sortScratch;  // the room that sorting them moves them through
  // The containers whose children staleEntityNodes walked, with what it read of them.
  struct WalkedContainer;
  std::vector<WalkedContainer> m_walkedContainers;
  // What selectEntityNode plays in place of its drawable's draw.
  struct InPlace {
    const KvGiDrawable* drawable = nullptr;
    const KvRxObject* metafile = nullptr;
    const KvGsEntityNode* node = nullptr;
    uint32_t localId = 0;
  };
  InPlace m_inPlace;
  const KvGsEntityNode* m_recordingNode = nullptr;
};
