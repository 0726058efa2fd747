// The vectorizer of the shader renderer. The view's vectorization drives it over the view's drawables; it is also
// its own geometry sink (a geometry simplifier is one of its bases), so every primitive that the conveyor produces
// arrives at its own primitive operations, which hand it to the embedded geometry packager for storage in the
// model's element storage. A metafile recorded by it keeps only the package of element handles.
//
// Index of the definitions, by file:
//   KvTrVecVectorizer.cpp            construction, set-up, the view-vectorization bracket, render-mode override,
//                                    visual-style summary and passes, selection styles
//   KvTrVecVectorizerTraits.cpp      onTraitsModified, renderTypeOnChange, highlighting, forced element flag byte
//   KvTrVecVectorizerMetafile.cpp    device binding, draw / doDraw and the draw state stack, the metafile operations,
//                                    by-layer traits
//   KvTrVecVectorizerPrimitives.cpp  the simplifier's primitives, polygons and their tessellation, infinite lines
//   KvTrVecVectorizerLights.cpp      the lights the drawables hand over, the view's lights pass
//
// Two 32-bit words of drawing state (flag words A and B below) carry what the operations tell each other; an
// operation that sets a bit for its own duration puts it back on every exit, also when an exception passes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "renderer/vectorizer/KvTrVecPackagerMeshSink.h"
#include "renderer/vectorizer/KvTrVecShellSimplifier.h"
#include "kvbase/gs/KvGsView.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/TrFPPrecisionFix.h"
#include "renderer/vectorizer/KvGiPlineContour.h"
#include "renderer/vectorizer/KvTrVecTraitsState.h"
#include "renderer/vectorizer/KvTrVecVectorizerFlags.h"

class KvGiTessellator;
struct KvGiLayerTraits;
class KvGsBaseVectorizeView;
class KvGsEntityNode;
class KvGsLayerNode;
class KvMfGeomDataPackagerHelper;
class KvTrVecDevice;
class KvTrVecMaterialCache;
class KvGiMaterialItem;
class KvGiMapperItem;
class KvTrVecLayerContainerLayer;
class KvTrVecMetafilesPool;
class KvTrVecServerMetafile;
class KvTrVisMetafilesPool;
class KvixGsModel3d;
struct KvTrVecDrawState;
struct KvTrVisMetafileSlot;

class KvBaseTrVecView;

class KvTrVecVectorizer
    : public KvGiPlineContourCalc<KvDrawOrderBaseVectorizer, KvGiPlineContourCalcNonSimplifierInheritance>,
      public KvTrVecShellSimplifier,
      public KvMfGeomDataPackagerOwner {
 public:
  // The bits of flag words A and B are named in KvTrVecVectorizerFlags.h.
  // The extents of an empty box, as the metafile side keeps it.
  static constexpr double kEmptyMin = 1e20;
  static constexpr double kEmptyMax = -1e20;
  // Polygons of more points than this are never tessellated here.
  static constexpr uint32_t kMaxTessellatedPoints = 10000;
  // Tessellations of more triangles than this become one indexed mesh.
  static constexpr uint32_t kMaxSeparateTriangles = 10;
  // The drawable's marker word that holds its draw key (KvGiDrawableAccessory).
  static constexpr int kDrawKeyWord = 1;
  // Top-level drawables between two polls of the device's abort callback (the low four bits of its counter).
  static constexpr uint32_t kAbortPollMask = 0xF;

  // The summary of the view's visual style that the drawing passes read.
  struct VisualStyleSummary {
    const void* definition = nullptr;
    uint32_t edgeMode = 0;  // 0 none, 1 isolines, 2 facet edges
    uint32_t faceMode = 0;  // 0 none, 1 constant, 2 lit
    bool extraEdges = false;
    bool flatShading = false;
  };

  // The view handed out in place of the vectorizer's view to draw in another render mode (KvTrVecRenderModeOverride.h).
  class RenderModeOverride;

  KvTrVecVectorizer();
  ~KvTrVecVectorizer() override;

  // Binds the vectorizer to its view and reads the device's extended-materials level.
  void setUp(KvGsBaseVectorizeView& view);

  // The view-vectorization bracket.
  void beginViewVectorization() override;
  void endViewVectorization() override;

  // The view the base library asks: the render-mode override while it wraps the view, else the bound view.
  KvGsView* gsView() const;
  // The render mode the primitives are drawn in (the override's while it is active).
  KvGsView::RenderMode renderMode() const { return m_renderMode; }
  KvGiRegenType regenType() const override;
  // regenType, except that a standard display becomes a hidden-line regeneration in wireframe views.
  KvGiRegenType regenKvType() const;
  bool isDragging() const override;
  void updateRenderModeOverride(bool checkVisualStyles);
  void removeRenderModeOverride();
  void displayAllOverlays(KvGsBaseVectorizeView& view) override;
  void turnOnViewLights();
  void turnOnLights() override { turnOnViewLights(); }

  // Lights (KvTrVecVectorizerLights.cpp): the base keeps the lights met inside other drawables while they are
  // accumulated; inside the view's lights pass each light also becomes an entry of the view's user list.
  void addPointLight(const KvGiPointLightTraitsData& light) override;
  void addSpotLight(const KvGiSpotLightTraitsData& light) override;
  void addDistantLight(const KvGiDistantLightTraitsData& light) override;
  void addWebLight(const KvGiWebLightTraitsData& light) override;
  // Whether material processing may be skipped.
  bool skipMaterialProcess() const;
  void setAttributesFor(const KvGiDrawable* drawable);

  // The display transforms of the drawables (set by the view); getXformId answers the last id, 0xFFFFFFFF for none.
  void bindDisplayXforms(const void* table, const std::vector<uint32_t>* ids);
  uint32_t getXformId() const;
  // Construction lines and rays are clipped at 100 times the distance the base library asks.
  void updateXlineNRayClipperField(double& first, double& second) const;

  // Device binding and the metafile side.
  void bindDevice(bool bind);
  KvTrVecDevice* boundDevice() const { return m_device; }
  KvTrVecMetafilesPool* metafilesPool() const { return m_metafilesPool; }
  KvRxObjectPtr newGsMetafile() override;
  void beginMetafile(KvRxObject* metafile, const KvGsEntityNode* node) override;
  void endMetafile(KvRxObject* metafile, const KvGsEntityNode* node) override;
  void playMetafile(const KvRxObject* metafile, const KvGsEntityNode* node) override;
  // Keeps a resource alive for as long as the metafile being recorded lives; nothing while none is recorded.
  void attachToMetafile(KvRxObject* resource);
  bool useMetafileAsGeometry() const { return (m_flagsA & KvTrVecFlagA::kMetafileAsGeometry) != 0; }
  bool isRecording() const { return m_source.slot != nullptr; }
  bool draw(const KvGiDrawable* drawable) override;
  bool drawDirect(const KvGiDrawable* drawable) override;
  // The draw key of a drawable (0 without an accessory), and setting it.
  static uint32_t drawKeyOf(const KvGiDrawable* drawable);
  static void setDrawKey(const KvGiDrawable* drawable, uint32_t key);
  // Resolves the by-layer values of traits from the effective layer traits.
  void affectByLayerTraits(KvGiSubEntityTraitsData& traits) const;

  // Materials (KvTrVecVectorizerMaterials.cpp): the material of the traits becomes the current material item,
  // converted and sent to the device on its first use in a view vectorization; the metafile being recorded keeps
  // the item's data container.
  void processMaterial(KvGiObjectId material);
  void processMaterialNode(uint64_t materialId, KvGsNode* node) override;
  void renderMaterialCache(KvGiMaterialItem* item);
  const KvGiMaterialItem* currentMaterialItem() const;
  size_t numCachedMaterials() const;
  // Forgets the materials met in this view vectorization (the metafiles keep their containers).
  void releaseMaterials();

  // Traits.
  void onTraitsModified() override;
  void renderTypeOnChange(int renderType);
  void setHighlightFlags(bool on, uint32_t flags) override;
  bool highlightFlags(uint32_t* flags) const override;
  bool forceElementFlagByte(uint32_t code);
  bool releaseElementFlagByte();
  void setTransparentColor(const KvCmEntityColor& color, const KvCmTransparency& transparency);
  // The stored highlight flags byte, copied into every element handle by the packager.
  uint8_t packagingFlag() const override { return m_highlightFlags; }

  // The simplifier's primitives.
  void polylineProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr,
                    const KvGeVector3d* extrusion = nullptr, KvGsMarker baseMarker = kKvGiNoMarker) override;
  using KvGiGeometrySimplifier::polylineProc;
  void xlineProc(const KvGePoint3d& first, const KvGePoint3d& second) override;
  void rayProc(const KvGePoint3d& base, const KvGePoint3d& through) override;
  void circleProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                  const KvGeVector3d* extrusion = nullptr) override;
  void circleProc(const KvGePoint3d& first, const KvGePoint3d& second, const KvGePoint3d& third,
                  const KvGeVector3d* extrusion = nullptr) override;
  void circleProc2(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                   const KvGeVector3d& startVector, const KvGeVector3d* extrusion = nullptr) override;
  void circularArcProc(const KvGePoint3d& center, double radius, const KvGeVector3d& normal,
                       const KvGeVector3d& startVector, double sweepAngle, KvGiArcType arcType = KvGiArcType::kSimple,
                       const KvGeVector3d* extrusion = nullptr) override;
  void circularArcProc(const KvGePoint3d& start, const KvGePoint3d& point, const KvGePoint3d& end,
                       KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr) override;
  void ellipArcProc(const KvGeEllipArc3d& arc, const KvGePoint3d* endPointOverrides = nullptr,
                    KvGiArcType arcType = KvGiArcType::kSimple, const KvGeVector3d* extrusion = nullptr) override;
  void nurbsProc(const KvGeNurbCurve3d& curve) override;
  void textProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style,
                const KvGeVector3d* extrusion = nullptr) override {}
  void ttfTextProc(const KvGePoint3d& position, const KvGeVector3d& direction, const KvGeVector3d& upVector,
                   const wchar_t* message, uint32_t length, const double* advances, const KvGiTextStyle& style,
                   double width, double height) override {}
  void rowOfDotsProc(uint32_t dotCount, const KvGePoint3d& start, const KvGeVector3d& step) override;
  void rowOfDashesProc(uint32_t dashCount, const KvGePoint3d& start, const KvGeVector3d& dash,
                       const KvGeVector3d& step);
  void polyPointsProc(uint32_t pointCount, const KvGePoint3d* points, KvGsMarker marker) override;
  void polypointProc(uint32_t pointCount, const KvGePoint3d* points, const KvCmEntityColor* colors,
                     const KvCmTransparency* transparencies, const KvGeVector3d* normals,
                     const KvGeVector3d* extrusions, const KvGsMarker* markers, int32_t pointSize) override;
  void polylineExProc(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal,
                      const KvGeVector3d* extrusion, KvGsMarker baseMarker, uint32_t flags) override;
  void polylineOut(uint32_t pointCount, const KvGePoint3d* points) override;
  using KvTrVecShellSimplifier::polylineOut;
  void polygonOut(uint32_t pointCount, const KvGePoint3d* points, const KvGeVector3d* normal = nullptr) override;

  // Shells and meshes (KvTrVecVectorizerShells.cpp): the shading decision around the platform's shell and mesh.
  bool shell(uint32_t vertexCount, const KvGePoint3d* vertices, uint32_t faceListSize, const int32_t* faceList,
             const KvGiEdgeData* edgeData, const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  bool mesh(uint32_t rows, uint32_t columns, const KvGePoint3d* vertices, const KvGiEdgeData* edgeData,
            const KvGiFaceData* faceData, const KvGiVertexData* vertexData) override;
  void setFillType(KvGiFillType fillType) override;

  // Lightweight polylines (KvTrVecVectorizerPolylines.cpp): wide ones are built as bands; while one is drawn, the
  // outline of any faces the base library makes of it is collected in place of the faces (the contour base's pline).
  void polylineProc(const KvGiPolyline& polyline, const KvGeMatrix3d* transform = nullptr, uint32_t fromIndex = 0,
                    uint32_t segmentCount = 0) override;
  void shellFaceOut(uint32_t faceListSize, const int32_t* faceList, const KvGeVector3d* normal) override;
  // The contour goes out without line weight in 2D-optimized mode.
  void plineContourOut(bool chain) override;

  // The world and viewport geometry of drawables.
  bool xline(const KvGePoint3d& first, const KvGePoint3d& second) override;
  bool ray(const KvGePoint3d& base, const KvGePoint3d& through) override;
  bool text(const KvGePoint3d& position, const KvGeVector3d& normal, const KvGeVector3d& direction,
            const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) override;
  using KvDrawOrderBaseVectorizer::text;
  bool ownerDrawDc(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                   const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) override;

  // The closest points of two segments' lines and their midpoint: 0xFFFFFFFF when the lines are parallel or do not
  // meet within 1e-9; else 0 when both parameters are inside their segment, 1 only the first, 2 only the second, 3
  // neither.
  static uint32_t segmentClosestPoints(const KvGePoint3d& a0, const KvGePoint3d& a1, const KvGePoint3d& b0,
                                       const KvGePoint3d& b1, KvGePoint3d& crossing);
  // Tessellates a polygon of at most kMaxTessellatedPoints into triangles or one indexed mesh; false when it could
  // not (the caller then hands the polygon to the platform).
  bool tessellatePolygon(uint32_t pointCount, const KvGePoint3d* points);

  // For the packager and for tests.
  KvTrVecTraitsSource& traitsSource() { return m_source; }
  const KvTrVecTraitsSource& traitsSource() const { return m_source; }
  KvTrVecTraitsState& traits() { return m_source.traits; }
  KvMfGeomDataPackagerHelper& packager() { return *m_packager; }
  uint32_t flagsA() const { return m_flagsA; }
  uint32_t flagsB() const { return m_flagsB; }
  void setFlagA(uint32_t bits, bool on) { m_flagsA = on ? (m_flagsA | bits) : (m_flagsA & ~bits); }
  void setFlagB(uint32_t bits, bool on) { m_flagsB = on ? (m_flagsB | bits) : (m_flagsB & ~bits); }
  const VisualStyleSummary& visualStyleSummary() const { return m_visualStyle; }
  KvTrVecServerMetafile* recordingMetafile() const { return m_recording.get(); }
  uint32_t drawStateDepth() const;
  uint16_t topDrawStateFlags() const;
  bool hasTessellator() const { return m_tessellator != nullptr; }
  // The view's recentring as this vectorizer applies it to what it packs (copied at each view vectorization).
  const TrFPPrecisionFix& precisionFix() const { return m_precisionFix; }

  // Metafile geometry transforms, on the precision fix's stack. While the fix recentres, a pushed transform is
  // taken into recentred space, and the geometry of a shared reference is drawn recentred or in place as its
  // precision asks; metafiles then depend on the view.
  void pushMetafileTransform(const KvGeMatrix3d& transform, uint32_t flags) override;
  void popMetafileTransform(uint32_t flags) override;
  const KvGeMatrix3d& metafileTransform() const override;
  void setTransformForMetafileGeometry(const KvGeMatrix3d& transform) override;
  KvGeMatrix3d getTransformForMetafileGeometry() const override;
  bool forceMetafilesDependence() const override;

 protected:
  // The vectorizer's state as the shell path reads it (KvTrVecVectorizerShells.cpp).
  int shellRenderMode() const override { return int(m_renderMode); }
  void setShellRenderMode(int mode) override { m_renderMode = KvGsView::RenderMode(mode); }
  uint32_t& flagWordA() override { return m_flagsA; }
  uint32_t& flagWordB() override { return m_flagsB; }
  uint32_t& metafileFlagWord() override { return m_perMetafileFlags; }
  bool isRecordingMetafile() const override { return isRecording(); }
  KvTrVecShellMeshSink& shellMeshSink() override { return m_shellSink; }
  void setTraitsNormalsSource(uint16_t source) override;
  void setTraitsBooleanFlag(uint32_t group, uint32_t flag, bool on) override;
  KvTrVecShellVisualStyle shellVisualStyle() const override;
  void markDrawStateShaded() override;
  KvGeVector3d silhouetteViewDirection() const override;
  bool isMaterialAvailable() const override;
  const KvGiMaterialItem* currentMaterial() const override;
  const KvGiMapperItem* currentMapper() const override;
  uint8_t lastAlpha() const override { return m_forced.lastAlpha; }
  void placeRasterImage(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                        const KvGiRasterImage& image, const KvGePoint2d* boundary, uint32_t boundaryCount,
                        bool transparent, double brightness, double contrast, double fade) override;
  uint64_t cacheRasterTexture(const KvGiRasterImage& image, bool transparent, double brightness, double contrast,
                              double fade) override;

  bool doDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) override;
  void endDrawable(const KvGiDrawable* drawable) override;
  // Draws a drawable once, or twice under a visual style whose selection styles ask for an edge and a face pass.
  bool drawInVisualStylePasses(uint32_t drawableFlags, const KvGiDrawable* drawable);

 private:
  struct ForcedFlags {
    bool forced = false;
    uint8_t lastAlpha = 0xFF;
    uint32_t elementFlag = 0;
    uint64_t lastSelectionMarker = 0;
    uint32_t lastHighlightStyle = 0;
  };

  void fillVisualStyleSummary();
  // The render mode and regeneration type the view's visual style asks for.
  KvGsView::RenderMode visualStyleRenderMode() const;
  KvGiRegenType visualStyleRegenType() const;
  void querySelectionStyles();
  void resetForcedFlags();
  void resetRecordingState();
  void releasePackageRecord();
  void pushDrawState(const KvGiDrawable* drawable);
  void popDrawState();
  void freeDrawStates();
  uint32_t updateDrawStateFlags(bool entering, uint32_t flags, uint32_t mask);
  void resolveLayerRecord(KvGiObjectId layer);
  const KvGiLayerTraits* layerTraitsInView(KvGsLayerNode& layer) const;
  void refreshLayerRecord(KvGsLayerNode& layer, uint32_t layerFlags);
  void updateHighlightTraits(const KvGiSubEntityTraitsData& effective);
  // Polygons of the filled-polygon packing.
  void packFilledPolygon(uint32_t pointCount, const KvGePoint3d* points);
  void addInfiniteLine(const KvGePoint3d& first, const KvGePoint3d& second, bool isXline);
  // Draws a top-level drawable: its draw key goes to the drawables it draws, and the device counts it.
  template <class Draw>
  bool drawTopLevel(const KvGiDrawable* drawable, Draw draw);
  bool outputSuppressed() const { return (m_flagsB & KvTrVecFlagB::kSuppressOutput) != 0; }

  KvTrVecTraitsSource m_source;
  TrFPPrecisionFix m_precisionFix;
  // What metafileTransform answered last.
  mutable KvGeMatrix3d m_metafileTransform;
  std::unique_ptr<KvMfGeomDataPackagerHelper> m_packager;
  std::unique_ptr<KvGiTessellator> m_tessellator;
  std::unique_ptr<RenderModeOverride> m_override;
  KvGsBaseVectorizeView* m_view = nullptr;
  KvTrVecDevice* m_device = nullptr;
  KvTrVisMetafilesPool* m_packagePool = nullptr;
  // The device's pool of metafile objects (held by the device's metafile context).
  KvTrVecMetafilesPool* m_metafilesPool = nullptr;
  KvSmartPtr<KvTrVecServerMetafile> m_recording;
  KvTrVisMetafileSlot* m_packageRecord = nullptr;
  KvixGsModel3d* m_model = nullptr;
  KvGsLayerNode* m_layerNode = nullptr;
  const KvTrVecLayerContainerLayer* m_layerEntry = nullptr;
  KvGiObjectId m_layerId = nullptr;
  KvGePoint3d m_savedMin{kEmptyMin, kEmptyMin, kEmptyMin};
  KvGePoint3d m_savedMax{kEmptyMax, kEmptyMax, kEmptyMax};
  KvTrVecDrawState* m_drawStack = nullptr;
  KvTrVecDrawState* m_freeDrawStates = nullptr;
  uint32_t m_drawDepth = 0;
  // The draw key of the top-level drawable being drawn, handed on to the drawables it draws.
  uint32_t m_drawKey = 0;
  const void* m_displayXforms = nullptr;
  const std::vector<uint32_t>* m_displayXformIds = nullptr;
  KvGiRegenType m_forcedRegenType = KvGiRegenType::kStandardDisplay;
  KvGsView::RenderMode m_renderMode = KvGsView::k2DOptimized;
  uint8_t m_highlightFlags = 0;
  VisualStyleSummary m_visualStyle;
  uint32_t m_flagsA = 0;
  uint32_t m_flagsB = 0;
  ForcedFlags m_forced;
  uint32_t m_perMetafileFlags = 0;
  KvTrVecPackagerMeshSink m_shellSink;
  // Made on the first material; shared so that this header needs no definition of it.
  std::shared_ptr<KvTrVecMaterialCache> m_materials;
};

// A vectorizer for a view's pool, set up for the view: the factory that the shader module installs in the views.
std::shared_ptr<KvDrawOrderBaseVectorizer> kvTrCreateVectorizer(KvBaseTrVecView& view);
