#include "renderer/vectorizer/KvTrVecVectorizer.h"

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/gi/simplifier/KvGiTessellator.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "renderer/device/KvTrVecBaseProps.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/rendition/KvTrVisVisualStyle.h"
#include "renderer/vectorizer/KvMfGeomDataPackager.h"
#include "renderer/vectorizer/KvTrVecRenderModeOverride.h"
#include "renderer/vectorizer/KvTrVecServerMetafile.h"
#include "kvbase/rx/basics/KvScopeExit.h"
#include "renderer/device/KvBaseTrVecView.h"
#include "renderer/device/KvCommonDeviceProps.h"

namespace {

// The drawable attribute flag that asks for drawing under the view's visual style.
constexpr uint32_t kDrawableUsesVisualStyle = 0x40;
// The element flag byte of geometry drawn for a visual style's edges.
constexpr uint32_t kVisualStyleEdgeElementFlag = 8;
// Selection styles: an entry contributes when its first flag bit is set; then 0x10 asks for an edge pass, else
// 0x20 for a face pass.
constexpr uint32_t kStyleEntryUsed = 0x1;
constexpr uint32_t kStyleEdgePass = 0x10;
constexpr uint32_t kStyleFacePass = 0x20;
// Draw-context bits of the base library that the renderer's output does not honour; cleared for every view.
constexpr uint32_t kContextFlagsNotForRenderer = 0x140;
// More selection styles than any context has; the loop stops at the first index without one.
constexpr int kMaxSelectionStyles = 256;

// The pass codes of drawInVisualStylePasses: bit 0 draws the first pass shaded with edges, bit 1 adds an edge pass,
// 4 draws once with the edge element flag byte.
enum PassCode : uint32_t { kPassPlain = 0, kPassShadedEdges = 1, kPassEdges = 2, kPassBoth = 3, kPassEdgeFlag = 4 };

KvTrVecView* rendererView(KvGsBaseVectorizeView* view) { return dynamic_cast<KvTrVecView*>(view); }

}  // namespace

KvTrVecVectorizer::KvTrVecVectorizer()
    : m_packager(std::make_unique<KvMfGeomDataPackagerHelper>()), m_override(std::make_unique<RenderModeOverride>()) {
  m_source.traits.setDefaultElementFlagByte(0);
  m_packager->setTraitsSource(&m_source);
  m_packager->setOwner(this);
  m_shellSink.setPackager(m_packager.get());
  // The conveyor ends at the vectorizer's own simplifier: every primitive reaches the operations below.
  output().setDestinationGeometry(static_cast<KvGiGeometrySimplifier&>(*this));
  setConveyor(static_cast<KvGiGeometrySimplifier*>(this));
  KvGiGeometrySimplifier::setDrawContext(this);
  KvGiGeometrySimplifier::setDeviation(static_cast<const KvGiDeviation*>(this));
  // Without a tessellator polygons of five or more points go to the platform's polygon output.
  m_tessellator = KvGiTessellator::create();
}

KvTrVecVectorizer::~KvTrVecVectorizer() {
  m_tessellator.reset();
  freeDrawStates();
  if (m_override->isAttached())
    m_override->reset();
  releasePackageRecord();
}

void KvTrVecVectorizer::setUp(KvGsBaseVectorizeView& view) {
  KvGsBaseVectorizer::setUp(view, view);
  m_view = &view;
  const auto* device = dynamic_cast<const KvTrVecDevice*>(view.device());
  const int level = device ? device->extendedMaterialsMode() : 0;
  if (level == 0)
    return;
  setFlagA(KvTrVecFlagA::kExtendedMaterials, true);
  setFlagB(KvTrVecFlagB::kExtendedMaterialsLevel2, level == 2);
}

KvGsView* KvTrVecVectorizer::gsView() const {
  if (m_override->isAttached())
    return m_override.get();
  return view();
}

KvGiRegenType KvTrVecVectorizer::regenType() const {
  if (m_flagsA & KvTrVecFlagA::kRenderModeOverride)
    return m_forcedRegenType;
  return KvDrawOrderBaseVectorizer::regenType();
}

KvGiRegenType KvTrVecVectorizer::regenKvType() const {
  const KvGiRegenType type = regenType();
  const KvGsView* own = view();
  if (type == KvGiRegenType::kRender && own && own->mode() == KvGsView::kWireframe)
    return KvGiRegenType::kStandardDisplay;
  return type;
}

bool KvTrVecVectorizer::isDragging() const {
  const auto* device = m_device ? dynamic_cast<const KvCommonDeviceProps*>(m_device) : nullptr;
  return device && device->drawDragging();
}

bool KvTrVecVectorizer::skipMaterialProcess() const {
  if (m_flagsB & KvTrVecFlagB::kCollectMaterialNodes)
    return false;
  return m_renderMode <= KvGsView::kHiddenLine;
}

void KvTrVecVectorizer::bindDisplayXforms(const void* table, const std::vector<uint32_t>* ids) {
  m_displayXforms = table;
  m_displayXformIds = ids;
}

uint32_t KvTrVecVectorizer::getXformId() const {
  if (!m_displayXformIds || m_displayXformIds->empty())
    return 0xFFFFFFFFu;
  return m_displayXformIds->back();
}

void KvTrVecVectorizer::updateXlineNRayClipperField(double& first, double& second) const {
  first *= 100.0;
  second *= 100.0;
}

namespace {

bool viewUsesVisualStyles(KvGsBaseVectorizeView* view) {
  const KvTrVecView* renderer = rendererView(view);
  return renderer && renderer->useVisualStyles();
}

// Visual-style properties that the summary reads, by index.
enum class StyleProperty : uint32_t {
  kFaceLightingModel = 0,
  kFaceLightingQuality = 1,
  kEdgeModel = 7,
  kEdgeStyles = 8,
  kEdgeCreaseAngle = 13,
  kEdgeModifiers = 14,
  kEdgeSilhouetteWidth = 21,
  kEdgeOverhang = 22,
};
constexpr uint32_t kEdgeStyleSilhouette = 0x2;
constexpr uint32_t kEdgeModifierOverhang = 0x10;

const KvTrVisVisualStyleProperty& styleProperty(const KvTrVisVisualStyle& style, StyleProperty which) {
  return style.at(static_cast<uint32_t>(which));
}

}  // namespace

// The visual style's render mode wraps the view when it differs from the view's own; the override then answers the
// base library's questions about the view.
void KvTrVecVectorizer::updateRenderModeOverride(bool checkVisualStyles) {
  if (checkVisualStyles)
    setFlagA(KvTrVecFlagA::kVisualStyles, viewUsesVisualStyles(m_view));
  if (!(m_flagsA & KvTrVecFlagA::kVisualStyles) || !m_view)
    return;
  const KvGsView::RenderMode styleMode = visualStyleRenderMode();
  if (styleMode == m_view->mode())
    return;
  if (m_override->attach(*m_view, styleMode)) {
    setFlagA(KvTrVecFlagA::kRenderModeOverride, true);
    m_forcedRegenType = visualStyleRegenType();
  }
}

void KvTrVecVectorizer::removeRenderModeOverride() {
  if (!(m_flagsA & KvTrVecFlagA::kVisualStyles) || !m_override->isAttached())
    return;
  m_override->reset();
  setFlagA(KvTrVecFlagA::kRenderModeOverride, false);
}

void KvTrVecVectorizer::displayAllOverlays(KvGsBaseVectorizeView& view) {
  updateRenderModeOverride(false);
  KvScopeExit remove([this] { removeRenderModeOverride(); });
  KvDrawOrderBaseVectorizer::displayAllOverlays(view);
}

void KvTrVecVectorizer::beginViewVectorization() {
  updateRenderModeOverride(true);
  KvDrawOrderBaseVectorizer::beginViewVectorization();
  setDrawContextFlags(kContextFlagsNotForRenderer, false);
  // The renderer's outputs (contours, shell faces and edges) set selection markers as they go: the packager must
  // hear of each.
  setDrawContextFlag(KvGiDrawContextFlag::kReportTraitsChanges, true);
  // Far from the origin the view recentres its geometry at the camera: what this vectorizer packs is moved the same
  // way, by a transform node between its conveyor and its own simplifier.
  m_precisionFix.updateTransforms(this, static_cast<KvGiGeometrySimplifier*>(this), false, rendererView(m_view));
  const KvGsView* drawn = gsView();
  m_renderMode = drawn ? drawn->mode() : KvGsView::k2DOptimized;
  setFlagA(KvTrVecFlagA::kMetafileAsGeometry, false);
  if (m_view)
    setEyeToOutputTransform(getEyeToWorldTransform());
  bindDevice(true);
  fillVisualStyleSummary();

  resetForcedFlags();
  m_layerNode = nullptr;
  m_layerEntry = nullptr;
  m_source.traits.setDefaultElementFlagByte(0);

  auto* device = m_device ? static_cast<KvGsBaseVectorizeDevice*>(m_device) : nullptr;
  setFlagA(KvTrVecFlagA::kSupportBlocks, device && device->supportBlocks());
  setFlagA(KvTrVecFlagA::kDynamicSubHighlight, device && device->supportDynamicSubhighlight());
  setFlagA(KvTrVecFlagA::kPartialUpdate, m_device && m_device->supportPartialUpdate());
  setFlagA(KvTrVecFlagA::kLinesRepMode, m_device && m_device->linesRepMode());
  const KvGiContext* context = giContext();
  setFlagA(KvTrVecFlagA::kShowTransparency,
           (m_view && m_view->isPlotTransparency()) || !context || !context->isPlotGeneration());
  setFlagA(KvTrVecFlagA::kEdgeAdjacency, (m_flagsA & KvTrVecFlagA::kVisualStyles) && m_visualStyle.definition);

  // The lights met inside other drawables are kept for the view's lights pass (endViewVectorization).
  beginLightsAccumulation(true, false, isViewRegenerated());
  querySelectionStyles();
  if ((m_flagsA & KvTrVecFlagA::kVisualStyles) && (m_flagsA & KvTrVecFlagA::kEdgeAdjacency))
    setFlagA(KvTrVecFlagA::kEdgeAdjacency, (m_flagsB & KvTrVecFlagB::kSelectionFacePass) || m_visualStyle.extraEdges);
  setFlagA(KvTrVecFlagA::kHighlighted, false);
  m_forced.lastHighlightStyle = 0;
  setFlagB(KvTrVecFlagB::kPerViewCleared, false);
  while (m_drawStack)
    popDrawState();
}

void KvTrVecVectorizer::endViewVectorization() {
  KvTrVecDevice* device = m_device;
  if (device) {
    device->endVectorizationCallbacks().run(*this);
    device->onViewVectorized();
  }
  KvDrawOrderBaseVectorizer::endViewVectorization();
  // A worker's clone of the view keeps no lights: they go to the view it was cloned from.
  if (KvTrVecView* renderer = m_view ? rendererView(m_view->mainView()) : nullptr)
    renderer->lightsAccumulation().append(m_device && m_device->isMtUpdate(), accumulatedLights());
  endLightsAccumulation();
  // Between view vectorizations primitives reach the simplifier unmoved.
  m_precisionFix.detachOutput(output());
  output().setDestinationGeometry(static_cast<KvGiGeometrySimplifier&>(*this));
  releaseMaterials();
  releaseShellStorage();
  bindDevice(false);
  removeRenderModeOverride();
  if (device) {
    const KvTrVecPostVectorizationHook& hook = device->postVectorizationHook();
    if (hook.call && hook.enabled)
      hook.call();
  }
}

// The summary of the view's visual style that the drawing passes read; every property read checks that the value is
// set and of its type (the record throws otherwise).
void KvTrVecVectorizer::fillVisualStyleSummary() {
  m_visualStyle = VisualStyleSummary{};
  KvTrVecView* renderer = rendererView(m_view);
  KvTrVisVisualStyle* style = nullptr;
  if (!renderer || renderer->resolveVisualStyleId(&style) < 0 || !style)
    return;
  m_visualStyle.definition = style;
  const int32_t edgeModel = styleProperty(*style, StyleProperty::kEdgeModel).getInt();
  m_visualStyle.edgeMode = edgeModel == 1 || edgeModel == 2 ? static_cast<uint32_t>(edgeModel) : 0;
  const int32_t faceModel = styleProperty(*style, StyleProperty::kFaceLightingModel).getInt();
  m_visualStyle.faceMode = faceModel == 1 ? 1 : (faceModel == 2 || faceModel == 3 ? 2 : 0);
  m_visualStyle.flatShading = styleProperty(*style, StyleProperty::kFaceLightingQuality).getInt() == 1;
  if (m_visualStyle.edgeMode == 2 && styleProperty(*style, StyleProperty::kEdgeCreaseAngle).getDouble() > 0.0)
    m_visualStyle.extraEdges = true;
  else
    m_visualStyle.extraEdges = (styleProperty(*style, StyleProperty::kEdgeStyles).testBits(kEdgeStyleSilhouette) &&
                                styleProperty(*style, StyleProperty::kEdgeSilhouetteWidth).getInt() > 0) ||
                               (styleProperty(*style, StyleProperty::kEdgeModifiers).testBits(kEdgeModifierOverhang) &&
                                styleProperty(*style, StyleProperty::kEdgeOverhang).getInt() > 0);
}

// The render mode and regeneration type that the view's preparation derived from its visual style; the view's own
// while it derived none.
KvGsView::RenderMode KvTrVecVectorizer::visualStyleRenderMode() const {
  const KvTrVecView* renderer = rendererView(m_view);
  if (!renderer)
    return m_view ? m_view->mode() : KvGsView::k2DOptimized;
  const int32_t mode = renderer->renderModeOverride();
  if (mode < KvGsView::k2DOptimized || mode > KvGsView::kGouraudShadedWithWireframe)
    return m_view->mode();
  return static_cast<KvGsView::RenderMode>(mode);
}

KvGiRegenType KvTrVecVectorizer::visualStyleRegenType() const {
  const KvTrVecView* renderer = rendererView(m_view);
  return renderer ? static_cast<KvGiRegenType>(renderer->regenType()) : KvDrawOrderBaseVectorizer::regenType();
}

void KvTrVecVectorizer::querySelectionStyles() {
  bool edgePass = false;
  bool facePass = false;
  const bool shaded = m_renderMode != KvGsView::k2DOptimized;
  for (int index = 0; m_device && index < kMaxSelectionStyles; ++index) {
    KvGiSelectionStyle style;
    if (!m_device->selectionStyle(index, style))
      break;
    for (int e = 0; e < KvGiSelectionStyle::kNumEntries; ++e) {
      if (((e & 2) != 0) != shaded)
        continue;
      const uint32_t flags = style.entry(e).slots[0].flags;
      if (!(flags & kStyleEntryUsed))
        continue;
      if (flags & kStyleEdgePass)
        edgePass = true;
      else if (flags & kStyleFacePass)
        facePass = true;
    }
  }
  setFlagB(KvTrVecFlagB::kSelectionEdgePass, edgePass);
  setFlagB(KvTrVecFlagB::kSelectionFacePass, facePass);
}

bool KvTrVecVectorizer::drawInVisualStylePasses(uint32_t drawableFlags, const KvGiDrawable* drawable) {
  if ((m_flagsA & KvTrVecFlagA::kVisualStylePass) || !(m_flagsA & KvTrVecFlagA::kVisualStyles) ||
      !(drawableFlags & kDrawableUsesVisualStyle))
    return KvDrawOrderBaseVectorizer::doDraw(drawableFlags, drawable);

  const uint32_t savedA = m_flagsA;
  const KvGsView::RenderMode savedMode = m_renderMode;
  const KvGiRegenType savedRegen = m_forcedRegenType;
  KvScopeExit restore([&] {
    setFlagA(KvTrVecFlagA::kRenderModeOverride | KvTrVecFlagA::kVisualStylePass, false);
    m_flagsA |= savedA & (KvTrVecFlagA::kRenderModeOverride | KvTrVecFlagA::kVisualStylePass);
    m_renderMode = savedMode;
    m_forcedRegenType = savedRegen;
  });
  setFlagA(KvTrVecFlagA::kVisualStylePass, true);

  uint32_t code = kPassPlain;
  if (m_renderMode < KvGsView::kHiddenLine)
    code = m_visualStyle.edgeMode == 2 ? kPassShadedEdges : kPassEdgeFlag;
  else if (m_visualStyle.edgeMode == 1)
    code = kPassBoth;
  else if (m_flagsB & (KvTrVecFlagB::kSelectionEdgePass | KvTrVecFlagB::kSelectionFacePass))
    code = ((m_flagsB & KvTrVecFlagB::kSelectionEdgePass) ? kPassEdges : 0) +
           ((m_flagsB & KvTrVecFlagB::kSelectionFacePass) ? kPassShadedEdges : 0);

  if (code == kPassEdgeFlag) {
    onTraitsModified();
    forceElementFlagByte(kVisualStyleEdgeElementFlag);
  }
  KvScopeExit release([&] {
    if (code == kPassEdgeFlag)
      releaseElementFlagByte();
  });
  if (code & kPassShadedEdges) {
    setFlagA(KvTrVecFlagA::kRenderModeOverride, true);
    m_forcedRegenType = KvGiRegenType::kHideOrShade;
    m_renderMode = KvGsView::kGouraudShadedWithWireframe;
  }
  bool drawn = KvDrawOrderBaseVectorizer::doDraw(drawableFlags, drawable);

  if (code & kPassEdges) {
    const uint32_t passA = m_flagsA;
    const uint32_t passB = m_flagsB;
    const KvGsView::RenderMode passMode = m_renderMode;
    const KvGiRegenType passRegen = m_forcedRegenType;
    RenderModeOverride local;
    const bool ownOverride = m_view && m_view->mode() != KvGsView::k2DOptimized && !m_override->isAttached() &&
                             local.attach(*m_view, KvGsView::k2DOptimized);
    const bool forced = forceElementFlagByte(kVisualStyleEdgeElementFlag);
    KvScopeExit restorePass([&] {
      if (forced)
        releaseElementFlagByte();
      m_renderMode = passMode;
      m_forcedRegenType = passRegen;
      m_flagsA = passA;
      m_flagsB = passB;
      if (ownOverride)
        local.reset();
    });
    setFlagB(KvTrVecFlagB::kEdgePassRunning, true);
    setFlagA(KvTrVecFlagA::kRenderModeOverride, true);
    m_forcedRegenType = KvGiRegenType::kStandardDisplay;
    m_renderMode = KvGsView::k2DOptimized;
    setAttributesFor(drawable);
    drawn = KvDrawOrderBaseVectorizer::doDraw(drawableFlags, drawable) || drawn;
  }
  return drawn;
}

void KvTrVecVectorizer::setAttributesFor(const KvGiDrawable* drawable) {
  setFlagA(KvTrVecFlagA::kFillAlways, false);
  if (drawable)
    drawable->setAttributes(this);
  onTraitsModified();
}

std::shared_ptr<KvDrawOrderBaseVectorizer> kvTrCreateVectorizer(KvBaseTrVecView& view) {
  auto vectorizer = std::make_shared<KvTrVecVectorizer>();
  vectorizer->setUp(view);
  return vectorizer;
}
