// The vectorizer: what a drawable sees while it draws (world and viewport draw, geometry, sub-entity traits) and
// what turns its calls into conveyor primitives. It keeps the chain of drawable descriptors being drawn (each with
// its selection-state word), resolves the drawable's traits into effective traits (ByLayer from the layer, ByBlock
// from the enclosing block; inside a block, layer "0" is the layer of the reference that draws it), carries
// highlighting, polls the context's abort every few drawables and lays out text.
// Primitives leave through output(), in world coordinates: lines are first broken into the dashes of their linetype
// (in the drawable's units), then the model transforms pushed by drawables are applied by the vectorizer's own
// transform node before the output.
//
// The graphics system's view derives from it (metafile caching, viewports) and overrides beginDrawable,
// endDrawable, doDraw and the geometry it needs.
//
// Index: drawing entry (draw, doDraw), descriptors, traits (interface, effective traits), geometry primitives,
// transforms, highlighting, abort.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/ge/KvGeVector3d.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/vectorizer/KvGiConveyorNode.h"
#include "kvbase/gi/KvGiDrawableDesc.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/KvGiLineweightOverride.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"

class KvGiSelectProc;
class KvGiXform;
class KvGiOrthoClipper;
class KvGiExtentsAccum;
class KvGiViewport;
class KvGiLayerTraitsCache;
struct KvGiLayerTraitsCacheEntry;
class KvGiLinetypeCache;
class KvGiLinetyper;
class KvPsPlotStyleData;

// Flags of the draw-context word.
enum class KvGiDrawContextFlag : uint32_t {
  kSpatialFilterSimplPline = 0x1,
  kSpatialFilterSimplNurbs = 0x2,
  kClipping = 0x4,
  // The outputs report what they change of the traits while they output (a selection marker per face or segment)
  // back through onTraitsModified.
  kReportTraitsChanges = 0x80,
  kDrawingDirect = 0x1000,  // primitives go straight to an output geometry, not into a cache
  kHighlighted = 0x2000,
  kDisableLayerTraits = 0x4000,
  kEntityTraitsChanged = 0x8000,
};

class KvGiBaseVectorizer : public KvGiWorldDraw_,
                           public KvGiViewportDraw_,
                           public KvGiWorldGeometry,
                           public KvGiViewportGeometry,
                           public KvGiSubEntityTraitsEx,
                           public KvGiConveyorContext,
                           public KvGiDeviation {
 public:
  // Top-level drawables between two polls of the context's abort.
  static constexpr uint32_t kAbortPollInterval = 16;

  KvGiBaseVectorizer();
  ~KvGiBaseVectorizer() override;
  KvGiBaseVectorizer(const KvGiBaseVectorizer&) = delete;
  KvGiBaseVectorizer& operator=(const KvGiBaseVectorizer&) = delete;

  KvRxClass* isA() const override;
  static KvRxClass* desc();
  // The vectorizer is several runtime interfaces at once; a query for one of them answers the matching part, so
  // that kvrxCast to any of them works. Reference-counting queries go to the first part.
  KvRxObject* subQueryX(const KvRxClass* protocol) const override;

  // The conveyor output that receives every primitive (world coordinates).
  KvGiConveyorOutput& output();
  // The node in front of the output that can collect the world extents of the primitives passing it.
  KvGiExtentsAccum& extentsAccum() const { return *m_extents; }
  void setContext(KvGiContext* context) { m_context = context; }
  // Forgets the linetypes resolved so far; the next draw resolves them again from the context.
  void clearLinetypeCache();
  void setRegenType(KvGiRegenType type) { m_regenType = type; }
  void setDeviations(const double deviations[5]);
  // Makes a descriptor of the caller's the current one: a picker that reports a drawable without drawing it (a
  // cached metafile, a node wholly inside the selection) keeps the path complete. The caller puts the previous
  // descriptor back (KvGiLocalDrawableDesc does both).
  void setCurrentDrawableDesc(KvGiDrawableDesc* desc) { m_currentDesc = desc; }

  // Vectorizes one top-level drawable, or a nested one when called from inside a draw. Answers false when the
  // drawable was skipped (invisible, refused by beginDrawable) or the regeneration was aborted.
  bool draw(const KvGiDrawable* drawable) override;
  // A drawable that a pick decided without drawing it (it could not be hit) counts as drawn for the abort polls
  // that draw makes every kAbortPollInterval top-level drawables.
  void passDrawable();
  // Starts and ends one vectorization of a view (resets the descriptor chain, the abort latch and the counters).
  virtual void beginViewVectorization();
  virtual void endViewVectorization();

  // The descriptor of the drawable being drawn (null outside a draw) and the path of it for pickers.
  const KvGiDrawableDesc* currentDrawableDesc() const override { return m_currentDesc; }
  KvGiDrawableDesc* currentDrawableDescMutable() { return m_currentDesc; }
  const KvGiPathNode* currentGiPath() const;

  // The select processor of a running pick (null otherwise). While one is set, every drawable ends with the
  // processor's drawableDone, a drawable marked to stop the selection ends the vectorization (regenAbort answers true
  // until the next view vectorization), and a drawable's bounding block (setExtents) may skip its geometry.
  KvGiSelectProc* selectProc() const { return m_selectProc; }
  void setSelectProc(KvGiSelectProc* processor) {
    m_selectProc = processor;
    m_pickLayer = {};
  }

  // Traits as the drawable set them and as they resolve.
  const KvGiSubEntityTraitsData& entityTraitsData() const { return m_entityTraits; }
  const KvGiSubEntityTraitsData& effectiveTraits() const override;
  // Whether lines are drawn without dashes: no effective linetype, a linetype without a pattern, or one that defers
  // to a layer or block it has not been resolved through.
  bool isEffectiveLinetypeContinuous() const;
  // The plot style of what is drawn, when the context plots with plot styles: the style of the effective colour's
  // index in colour-dependent plotting, of the effective plot-style name in named plotting. False, and the style
  // untouched, without plot styles.
  bool effectivePlotStyle(KvPsPlotStyleData& style) const;
  // The traits ByBlock values resolve to (the enclosing block's effective traits), or null at the top level.
  const KvGiSubEntityTraitsData* byBlockTraits() const { return m_byBlock; }
  void setByBlockTraits(const KvGiSubEntityTraitsData* traits) { m_byBlock = traits; }
  // The traits changed since the output last heard of them, and the changes of the last notification.
  KvGiSubEntityTraitsChangedFlags changedTraits() const { return m_changed; }
  KvGiSubEntityTraitsChangedFlags lastTraitsChange() const { return m_lastChanged; }

  // Highlighting of what follows.
  virtual void highlight(bool on);
  bool isHighlighted() const { return m_highlighted; }

  // Line weights to pixels: by the view's table, indexed by the weight's place in the standard list of weights,
  // when it has one, otherwise by the view's scale in pixels per millimetre. Weights that defer (ByLayer, ByBlock,
  // default) count as 0 here: outputs resolve them before asking.
  void setLineweightToDcScale(double pixelsPerMillimetre) { m_lineweightScale = pixelsPerMillimetre; }
  double lineweightToDcScale() const { return m_lineweightScale; }
  void setLineweightTable(std::vector<uint8_t> pixels) { m_lineweightTable = std::move(pixels); }
  const std::vector<uint8_t>& lineweightTable() const { return m_lineweightTable; }
  int32_t lineweightToPixels(KvGiLineWeight lineWeight) const;
  double lineweightToPixels(double millimetres) const;
  // Fading of what is drawn, in percent (0: none). Setting it tells the graphics system (updateFaded), which
  // brings its output in line.
  void setFadingIntensity(int32_t percent) {
    m_fading = percent;
    updateFaded();
  }
  int32_t fadingIntensity() const { return m_fading; }
  virtual void updateFaded() {}
  // The transform from eye coordinates to those of the output (device pixels for direct output).
  void setEyeToOutputTransform(const KvGeMatrix3d& transform);
  const KvGeMatrix3d& eyeToOutputTransform() const;

  // KvGiCommonDraw
  KvGiGeometry* rawGeometry() const override;
  KvGiSubEntityTraits& subEntityTraits() const override;
  KvGiContext* context() const override { return m_context; }
  KvGiRegenType regenType() const override { return m_regenType; }
  bool regenAbort() const override;
  bool isDragging() const override { return false; }
  // Also the KvGiDeviation that the conveyor's simplifiers ask.
  double deviation(KvGiDeviationType type, const KvGePoint3d& point) const override;
  // KvGiWorldDraw / KvGiViewportDraw
  KvGiWorldGeometry& worldGeometry() const override;
  KvGiViewportGeometry& viewportGeometry() const override;
  const KvGiViewport& viewport() const override;
  KvGiObjectId viewportObjectId() const override { return nullptr; }
  uint32_t sequenceNumber() const override { return m_sequence; }
  bool isValidId(uint32_t viewportId) const override { return true; }
  // KvGiConveyorContext. onTraitsModified resolves the effective traits and clears the change word; views
  // override it to pass the traits on (calling this first).
  KvGiContext* giContext() const override { return m_context; }
  const KvGiViewport* giViewport() const override { return m_viewport; }
  void onTraitsModified() override;
  uint32_t drawContextFlags() const override { return m_drawContextFlags; }
  // False while a drawable on a layer that is off or frozen draws its own geometry.
  bool effectivelyVisible() const override { return !m_ownGeometryHidden; }
  void setDrawContextFlag(KvGiDrawContextFlag flag, bool on) { setDrawContextFlags(static_cast<uint32_t>(flag), on); }
  // Sets or clears every bit of flags in the draw-context word.
  void setDrawContextFlags(uint32_t flags, bool on);

  // KvGiGeometry
  bool circle(const KvGePoint3d& center, double radius, const KvGeVector3d& normal) override;
  bool circle(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third) override;
  bool circularArc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                   const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType) override;
  bool circularArc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                   KvGiArcType arcType) override;
  bool ellipArc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides, KvGiArcType arcType) override;
  bool nurbs(const KvGeNurbCurve3d& curve) override;
  bool polyline(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                KvGsMarker baseMarker) override;
  bool pline(const KvGiPolyline& polyline, uint32_t fromIndex, uint32_t segmentCount) override;
  bool polygon(uint32_t pointCount, const KvGePoint3d* points) override;
  bool polypoint(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                 const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                 const KvGsMarker* markers) override;
  bool xline(const KvGePoint3d& first, const KvGePoint3d& second) override;
  bool ray(const KvGePoint3d& base, const KvGePoint3d& through) override;
  bool mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
            const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  bool shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
             const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction, double height,
            double width, double oblique, const wchar_t* message) override;
  bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
            const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) override;
  bool image(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v, const KvGiRasterImage* image,
             const KvGePoint2d* boundary, uint32_t boundaryCount, bool transparent, double brightness, double contrast,
             double fade) override;
  bool ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                   const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) override;
  bool pushModelTransform(const KvGeMatrix3d& transform) override;
  bool pushModelTransform(const KvGeVector3d& normal) override;
  bool popModelTransform() override;
  // Lineweight overrides nest; each push and pop marks the lineweight changed, so that the traits are passed on
  // again before the next primitive.
  bool pushLineweightOverride(const KvGiLineweightOverride& lineweightOverride) override;
  bool popLineweightOverride() override;
  // The innermost lineweight override, null when none is pushed.
  const KvGiLineweightOverride* currentLineweightOverride() const;
  bool isLineweightOverrideActive() const { return !m_lineweightOverrides.empty(); }
  // Whether lineweights draw as pixel widths (the innermost override asks it).
  bool isLineweightToPixelsOverride() const;
  // A lineweight in millimetres as the pixel width the innermost override gives it, times its scale when
  // withScale; 0 without an override that draws in pixels.
  double lineweightToPixelsOverride(double millimetres, bool withScale) const;
  KvGeMatrix3d getModelToWorldTransform() const override;
  KvGeMatrix3d getWorldToModelTransform() const override;
  bool pushClipBoundary(const KvGiClipBoundary* boundary) override;
  void popClipBoundary() override;
  bool worldLine(const KvGePoint3d points[2]) override;
  // KvGiWorldGeometry
  void setExtents(const KvGePoint3d* minMax) override;
  // KvGiViewportGeometry
  bool polylineEye(uint32_t pointCount, const KvGePoint3d* points) override;
  bool polygonEye(uint32_t pointCount, const KvGePoint3d* points) override;
  bool polylineDc(uint32_t pointCount, const KvGePoint3d* points) override;
  bool polygonDc(uint32_t pointCount, const KvGePoint3d* points) override;
  bool rasterImageDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                     const KvGiRasterImage* image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                     bool transparent, double brightness, double contrast, double fade) override;

  // KvGiSubEntityTraits
  void setColor(uint16_t colorIndex) override;
  void setTrueColor(const KvCmEntityColor& color) override;
  void setLayer(KvGiObjectId layer) override;
  void setLineType(KvGiObjectId lineType) override;
  void setSelectionMarker(KvGsMarker marker) override;
  void setFillType(KvGiFillType fillType) override;
  void setLineWeight(KvGiLineWeight lineWeight) override;
  void setLineTypeScale(double scale) override;
  void setThickness(double thickness) override;
  void setPlotStyleName(int32_t nameType, KvGiObjectId plotStyle) override;
  void setMaterial(KvGiObjectId material) override;
  void setMapper(const KvGiMapper* mapper) override;
  void setVisualStyle(KvGiObjectId visualStyle) override;
  void setTransparency(const KvCmTransparency& transparency) override;
  void setDrawFlags(uint32_t drawFlags) override;
  void setSelectionGeom(bool selectionGeom) override;
  void setShadowFlags(uint32_t shadowFlags) override;
  void setSectionable(bool sectionable) override;
  void setSelectionFlags(uint8_t selectionFlags) override;
  void setSecondaryTrueColor(const KvCmEntityColor& color) override;
  void setFill(const KvGiFill* fill) override;
  uint16_t color() const override;
  KvCmEntityColor trueColor() const override;
  KvGiObjectId layer() const override;
  KvGiObjectId lineType() const override;
  KvGsMarker selectionMarker() const override;
  KvGiFillType fillType() const override;
  KvGiLineWeight lineWeight() const override;
  double lineTypeScale() const override;
  double thickness() const override;
  int32_t plotStyleNameType() const override;
  KvGiObjectId plotStyleNameId() const override;
  KvGiObjectId material() const override;
  const KvGiMapper* mapper() const override;
  KvGiObjectId visualStyle() const override;
  KvCmTransparency transparency() const override;
  uint32_t drawFlags() const override;
  bool selectionGeom() const override;
  uint32_t shadowFlags() const override;
  bool sectionable() const override;
  uint8_t selectionFlags() const override;
  KvCmEntityColor secondaryTrueColor() const override;
  const KvGiFill* fill() const override;
  // KvGiSubEntityTraitsEx
  void setLineType2(int32_t type) override;
  int32_t lineType2() const override;
  void setHighlightFlags(bool on, uint32_t flags) override;
  bool highlightFlags(uint32_t* flags) const override;
  void setLockFlags(uint32_t lockFlags) override;
  uint32_t lockFlags() const override;
  void setLineStyleModifiers(const KvGiLineStyleModifiers* modifiers) override;
  const KvGiLineStyleModifiers* lineStyleModifiers() const override;
  void setAuxData(const KvRxObject* data) override;
  const KvRxObject* auxData() const override;
  void setFillPlane(const KvGeVector3d* normal) override;
  bool fillPlane(KvGeVector3d& normal) const override;

 protected:
  // Hooks of the graphics system around each drawable: beginDrawable may refuse it (answer false).
  virtual bool beginDrawable(const KvGiDrawable* drawable) { return true; }
  virtual void endDrawable(const KvGiDrawable* drawable) {}
  // Draws the drawable's geometry once its attributes are set: world draw, then viewport draw when that answers
  // false. Views override it to play or record a cache instead.
  virtual bool doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable);
  // Whether drawables on layers that are off are drawn all the same (those on frozen layers never are); the graphics
  // system answers its device's setting.
  virtual bool displayOffLayers() const { return false; }
  // Resolves the entity traits into effective traits; called lazily when traits changed.
  virtual void updateEffectiveTraits() const;
  // The viewport this vectorizer draws in (set by the view), null for world-only vectorization.
  void setViewport(const KvGiViewport* viewport) { m_viewport = viewport; }
  // The transform node between the primitives and output().
  KvGiXform& modelTransformNode() const { return *m_xform; }
  // The geometry that primitives are sent to: the linetype node in front of the model transform; a sink while the
  // drawable's own geometry is hidden.
  KvGiConveyorGeometry& destGeometry() const;
  // Tells the output about changed traits before a primitive.
  void flushTraits();

 private:
  void markChanged(uint32_t change);
  // Counts a top-level drawable and polls the context for an abort every kAbortPollInterval of them.
  void countTopLevelDrawable();
  // Hands the effective linetype and its scale to the linetype node.
  void applyLinetype();
  bool primitiveDone();
  const KvGeVector3d* thicknessExtrusion(const KvGeVector3d* normal, KvGeVector3d& storage) const;
  bool toModel(const KvGeMatrix3d& fromSpace, uint32_t count, const KvGePoint3d* points,
               std::vector<KvGePoint3d>& model) const;
  bool eyeToModel(KvGeMatrix3d& transform) const;
  bool deviceToModel(KvGeMatrix3d& transform) const;

  KvGiContext* m_context = nullptr;
  KvGiSelectProc* m_selectProc = nullptr;
  // Set once the select processor's answers asked to stop the whole selection.
  mutable bool m_selectionStopped = false;
  // Set while the drawable's bounding block told the processor to skip its geometry.
  bool m_skippedByExtents = false;
  KvGiRegenType m_regenType = KvGiRegenType::kStandardDisplay;
  const KvGiViewport* m_viewport = nullptr;
  KvGiDrawableDesc* m_currentDesc = nullptr;
  uint32_t m_nesting = 0;
  uint32_t m_topLevelDrawn = 0;
  uint32_t m_sequence = 0;
  mutable bool m_aborted = false;
  bool m_highlighted = false;
  uint32_t m_highlightWord = 0;
  uint32_t m_drawContextFlags = 0;
  KvGiSubEntityTraitsChangedFlags m_changed = 0;
  KvGiSubEntityTraitsChangedFlags m_lastChanged = 0;
  double m_deviations[5] = {0, 0, 0, 0, 0};
  KvGiSubEntityTraitsData m_entityTraits;
  mutable KvGiSubEntityTraitsData m_effective;
  mutable bool m_effectiveValid = false;
  const KvGiSubEntityTraitsData* m_byBlock = nullptr;
  // The layer that layer "0" stands for in the drawable being drawn: the layer of the drawable that draws it (null
  // at the top level, where layer "0" is itself).
  KvGiObjectId m_blockLayer = nullptr;
  // Set while a drawable on an off layer draws: its own primitives are dropped, what it nests still shows.
  bool m_ownGeometryHidden = false;
  bool m_hasFillPlane = false;
  KvGeVector3d m_fillPlane;
  std::unique_ptr<KvGiLinetyper> m_linetyper;
  std::unique_ptr<KvGiXform> m_xform;
  std::unique_ptr<KvGiOrthoClipper> m_clipper;
  std::unique_ptr<KvGiExtentsAccum> m_extents;
  std::unique_ptr<KvGiLayerTraitsCache> m_layers;
  // How the layer of the drawable before showed in a pick, asked once for the many hits on one layer. Nothing that
  // a pick runs changes a layer, the viewport's frozen layers or the device's display of off layers; the memo goes
  // with the layer cache at each view vectorization and whenever the select processor changes.
  struct PickLayerMemo {
    KvGiObjectId layer = nullptr;
    const KvGiViewport* viewport = nullptr;
    const KvGiLayerTraitsCacheEntry* entry = nullptr;
    bool frozenInViewport = false;
    bool offShown = false;
  };
  PickLayerMemo m_pickLayer;
  std::unique_ptr<KvGiLinetypeCache> m_linetypes;
  // The linetype and scale last handed to the linetype node.
  KvGiObjectId m_appliedLinetype = nullptr;
  double m_appliedLinetypeScale = 0.0;
  std::vector<KvGeMatrix3d> m_modelStack;
  std::vector<KvGiLineweightOverride> m_lineweightOverrides;
  // Set at each view's setup; kept in place so that setting it allocates nothing.
  std::optional<KvGeMatrix3d> m_eyeToOutput;
  double m_lineweightScale = 0.0;
  std::vector<uint8_t> m_lineweightTable;
  int32_t m_fading = 0;
};
