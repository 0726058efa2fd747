// What a renderer view sends to its device's rendition after each vectorization, and in which order: visibility,
// camera (then each other overlay's camera), context flags and fading, line weights, the visual-style selection and
// the viewport record with its clip strips and border. Every record goes under the view's address as the viewport
// id, and only when a synchronisation flag or a comparison with the value last sent says it changed.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/simplifier/KvGiTessellator.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvdb/KvDbDatabase.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecView.h"
#include "renderer/rendition/KvTrVisCamera.h"
#include "renderer/rendition/KvTrVisRendition.h"

namespace {

// Two camera blocks that the rendition could not tell apart.
bool sameViewParams(const KvTrVisViewParams& a, const KvTrVisViewParams& b) {
  // Matrices, vectors and points are compared within the tolerance, while field sizes, lens length
  // and clip distances must be exactly equal.
  const KvGeTol& tol = KvGeContext::gTol;
  return a.viewportToOutput.isEqualTo(b.viewportToOutput, tol) && a.worldToEye.isEqualTo(b.worldToEye, tol) &&
         a.projection.isEqualTo(b.projection, tol) && a.screen.isEqualTo(b.screen, tol) &&
         a.eyeFromModel.isEqualTo(b.eyeFromModel, tol) && a.modelTransform.isEqualTo(b.modelTransform, tol) &&
         a.xAxis.isEqualTo(b.xAxis, tol) && a.yAxis.isEqualTo(b.yAxis, tol) && a.zAxis.isEqualTo(b.zAxis, tol) &&
         a.position.isEqualTo(b.position, tol) && a.target.isEqualTo(b.target, tol) && a.perspective == b.perspective &&
         a.fieldWidth == b.fieldWidth && a.fieldHeight == b.fieldHeight && a.lensLength == b.lensLength &&
         a.frontClipOn == b.frontClipOn && a.frontClip == b.frontClip && a.backClipOn == b.backClipOn &&
         a.backClip == b.backClip;
}

// Spans up to this length count as empty, which keeps correctAxis from dividing by them.
constexpr double kZeroSpan = 1e-10;
// The overlays other than the main one.
constexpr uint32_t kOtherOverlaysMask = 0x1FFE;
// The lighting word: bit 1 the view is lit by the device's mode, bit 0 a copy of it.
constexpr uint16_t kLightingOn = 0x1;
constexpr uint16_t kLightingByMode = 0x2;

// The modification handler casts the view's address in the same way, so its withdrawals reach the
// records sent from here. The id is meaningful only while the view stays at that address.
KvTrVisId viewportIdOf(const KvTrVecView* view) { return reinterpret_cast<KvTrVisId>(view); }

// Sets the diagonal alone and relies on a default matrix being the identity, as does translation()
// below.
KvGeMatrix3d scaling(double sx, double sy, double sz) {
  KvGeMatrix3d m;
  m.entry[0][0] = sx;
  m.entry[1][1] = sy;
  m.entry[2][2] = sz;
  return m;
}

KvGeMatrix3d translation(double tx, double ty, double tz) {
  KvGeMatrix3d m;
  m.entry[0][3] = tx;
  m.entry[1][3] = ty;
  m.entry[2][3] = tz;
  return m;
}

// The part of one axis of the viewport's device span that the output shows: scale and offset as the correction
// matrix takes them.
void correctAxis(double c0, double c1, double size, double& s, double& o) {
  // Works on a span from c0 to c1 in pixels, of which 0 to size is shown. For c0 = -200, c1 = 600
  // and size 800, the visible part is 0 to 600, so s = 800 / 600 and o = -200 / 800 = -0.25. The
  // fraction 0.25, which lies at pixel 0, then goes to 0, and the fraction 1 goes to 1.
  const double d = c1 - c0;
  const double lo = std::min(c0, c1);
  const double hi = std::max(c0, c1);
  if (std::fabs(d) <= kZeroSpan) {
    s = o = 0.0;
    return;
  }
  // The caller has to rule out spans that lie wholly outside, as they would leave a visible length
  // of zero or less to divide by.
  if (lo < 0.0 || hi > size) {
    const double visibleStart = std::max(lo, 0.0);
    const double visibleEnd = std::min(hi, size);
    s = d / (visibleEnd - visibleStart);
    o = d > 0.0 ? (lo - visibleStart) / d : (hi - visibleEnd) / d;
    return;
  }
  // A span wholly inside needs no correction; the quotient is 1 or -1 and carries just the
  // direction.
  s = d / (hi - lo);
  o = 0.0;
}

}  // namespace

// --- The records ------------------------------------------------------------------------------------------------

bool KvTrVecView::viewportPixelRect(KvGsDCRect& rect) const {
  // The result is the view's screen rectangle cut to the output. The rect argument is written even
  // when the result is false, so callers that need a real area must test the result.
  KvGsBaseVectorizeDevice* device = baseDevice();
  KvGsDCRect output = device ? device->outputRect() : KvGsDCRect();
  output.normalize();
  rect = screenRect();
  if (rect.isNull() || output.isNull())
    return false;
  rect.m_min.x = std::max(rect.m_min.x, output.m_min.x);
  rect.m_min.y = std::max(rect.m_min.y, output.m_min.y);
  rect.m_max.x = std::min(rect.m_max.x, output.m_max.x);
  rect.m_max.y = std::min(rect.m_max.y, output.m_max.y);
  return !rect.isNull();
}

void KvTrVecView::normalizedViewportRect(double& x0, double& y0, double& x1, double& y1, bool pixels) const {
  // Here the rectangle is the clipped one, given as fractions of the output: 200 to 600 on an 800
  // pixel wide output gives 0.25 to 0.75. The sizes are held at 1 or more to avoid a division by
  // zero.
  if (pixels) {
    KvGsDCRect rect;
    viewportPixelRect(rect);
    KvGsDCRect output = baseDevice() ? baseDevice()->outputRect() : KvGsDCRect();
    output.normalize();
    const double w = std::max(1, output.m_max.x - output.m_min.x);
    const double h = std::max(1, output.m_max.y - output.m_min.y);
    x0 = (rect.m_min.x - output.m_min.x) / w;
    x1 = (rect.m_max.x - output.m_min.x) / w;
    y0 = (rect.m_min.y - output.m_min.y) / h;
    y1 = (rect.m_max.y - output.m_min.y) / h;
    return;
  }
  KvGePoint2d lowerLeft;
  KvGePoint2d upperRight;
  getViewport(lowerLeft, upperRight);
  // The corners are sorted, so x0 <= x1 and y0 <= y1 hold even for a mirrored viewport. They are
  // not clipped and can lie outside 0 to 1.
  x0 = std::min(lowerLeft.x, upperRight.x);
  x1 = std::max(lowerLeft.x, upperRight.x);
  y0 = std::min(lowerLeft.y, upperRight.y);
  y1 = std::max(lowerLeft.y, upperRight.y);
}

KvTrVisViewportDef KvTrVecView::makeViewportDefinition() {
  // The definition goes out with a new viewport record, which has no camera yet.
  m_sentViewParams.reset();
  const uint32_t viewFlags = getClientViewInfo().viewportFlags;
  KvTrVisViewportDef def;
  if (viewFlags & KvGsClientViewInfo::kDependentGeometry)
    def.flags |= 0x1;
  if (viewFlags & KvGsClientViewInfo::kDependentViewport)
    def.flags |= 0x2;
  if (viewFlags & KvGsClientViewInfo::kHelperView)
    def.flags |= 0x4;
  KvGsDCRect pixels;
  // A view counts as on screen when it is visible and some of its rectangle lies within the
  // output; a visible view moved wholly outside gives 0.
  const uint8_t onScreen = isVisible() && viewportPixelRect(pixels) ? 1 : 0;
  if (onScreen != m_onScreen)
    raiseSyncFlags(kVisibility);
  m_onScreen = onScreen;
  KvTrVecDevice* device = rendererDevice();
  // With partial update the on-screen state decides, otherwise the view's own visibility.
  // syncViewport makes the same choice, and the two must agree or the next visibility record would
  // contradict the definition.
  const bool visible = device && device->supportPartialUpdate() ? m_onScreen != 0 : isVisible();
  if (visible)
    def.flags |= KvTrVisViewportDef::kVisible;
  // The device keeps no root view: a dependent viewport has none to follow.
  def.rootView = nullptr;
  // A pointer is handed over, so the container has to stay alive for as long as the definition's
  // viewData is used.
  def.viewData = &overlayContainer();
  // The visibility went with the definition.
  dropSyncFlags(kVisibility);
  return def;
}

// Builds the matrix from the right: a point is moved by the lower left corner, divided by the
// viewport size, corrected for the part cut off by the output, and taken onto -1..1. For a
// viewport from 0.25 to 0.75 that lies wholly inside, x = 0.5 becomes 0.25, then 0.5, and ends at
// 0, the middle.
KvGeMatrix3d KvTrVecView::viewportCorrectionMatrix() const {
  // Takes 0..1 onto -1..1.
  KvGeMatrix3d start;
  start.setToScaling(2.0, KvGePoint3d(1.0, 1.0, 1.0));
  KvGsBaseVectorizeDevice* device = baseDevice();
  if (!device)
    return start;
  KvGsDCRect output = device->outputRect();
  output.normalize();
  const double width = output.m_max.x - output.m_min.x;
  const double height = output.m_max.y - output.m_min.y;
  KvGePoint2d lower;
  KvGePoint2d upper;
  viewportDcCorners(lower, upper);
  // Device rows grow downwards: mirrored about the output's centre the corners run upwards like the viewport.
  const double mirrorY = static_cast<double>(output.m_min.y) + output.m_max.y;
  const double c0x = lower.x - output.m_min.x;
  const double c1x = upper.x - output.m_min.x;
  // With output rows 0 to 600, a lower corner at row 500 becomes 100 and an upper corner at row
  // 100 becomes 500, so c0y < c1y.
  const double c0y = mirrorY - lower.y - output.m_min.y;
  const double c1y = mirrorY - upper.y - output.m_min.y;
  // A span that only touches the edge counts as a miss as well. The plain matrix is returned then,
  // and correctAxis is not reached with nothing visible.
  auto misses = [](double a, double b, double size) { return std::max(a, b) <= 0.0 || std::min(a, b) >= size; };
  if (misses(c0x, c1x, width) || misses(c0y, c1y, height))
    return start;
  double sx = 0.0;
  double ox = 0.0;
  double sy = 0.0;
  double oy = 0.0;
  correctAxis(c0x, c1x, width, sx, ox);
  correctAxis(c0y, c1y, height, sy, oy);
  KvGeMatrix3d m = start;
  if (sx < 0.0 || sy < 0.0)
    m.preMultBy(scaling(sx < 0.0 ? -1.0 : 1.0, sy < 0.0 ? -1.0 : 1.0, 1.0));
  KvGePoint2d lowerLeft;
  KvGePoint2d upperRight;
  getViewport(lowerLeft, upperRight);
  const double vw = upperRight.x - lowerLeft.x;
  const double vh = upperRight.y - lowerLeft.y;
  // The order of these four calls matters: each factor goes on the right, so the last one added
  // acts on the point first.
  m.postMultBy(scaling(sx, sy, 1.0));
  m.postMultBy(translation(ox, oy, 0.0));
  // A viewport of zero width or height gets the factor 0, which collapses that axis instead of
  // dividing by zero.
  m.postMultBy(scaling(vw != 0.0 ? 1.0 / vw : 0.0, vh != 0.0 ? 1.0 / vh : 0.0, 1.0));
  m.postMultBy(translation(-lowerLeft.x, -lowerLeft.y, 0.0));
  return m;
}

// Only the projection comes from the caller; the rest is read from the view. Main camera and
// overlay cameras are therefore alike except for the projection passed in.
KvTrVisViewParams KvTrVecView::fillViewParams(const KvGeMatrix3d& projection) const {
  KvTrVisViewParams params;
  params.reset();
  params.viewportToOutput = screenMatrix();
  params.worldToEye = viewingMatrix();
  params.projection = projection;
  params.screen = viewportCorrectionMatrix();
  params.eyeFromModel = recentredToEye;
  params.modelTransform = recentringMatrix();
  // The z axis points from the target towards the eye. Up crossed with it gives the x axis: up (0,
  // 1, 0) and z (0, 0, 1) give (1, 0, 0).
  const KvGeVector3d zAxis = (position() - target()).normal();
  params.xAxis = upVector().crossProduct(zAxis).normal();
  params.yAxis = upVector();
  params.zAxis = zAxis;
  params.position = position();
  params.perspective = isPerspective();
  params.fieldWidth = fieldWidth();
  params.fieldHeight = fieldHeight();
  params.lensLength = lensLength();
  params.target = target();
  params.frontClipOn = isFrontClipped();
  // The distance of a switched-off plane is sent as 0, so moving such a plane does not make
  // sameViewParams report a change. The back plane is treated alike.
  params.frontClip = isFrontClipped() ? frontClip() : 0.0;
  params.backClipOn = isBackClipped();
  params.backClip = isBackClipped() ? backClip() : 0.0;
  return params;
}

uint32_t KvTrVecView::contextFlagsRecord() const {
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  // Without a context the three values are 0, so the word is still defined and can be compared
  // with the one last sent.
  auto q = [context](int32_t kind) {
    return context ? static_cast<uint32_t>(context->lineweightConfiguration(kind)) : 0u;
  };
  return kvTrVisLineweightConfigWord(q(0), q(1), q(2));
}

uint32_t KvTrVecView::fadingRecord() const {
  const KvGiContextEx* context = KvGiContextEx::cast(userGiContext());
  // Packs the percentages of the three kinds into one word, so that syncContextFlags needs a
  // single comparison. A missing context counts as 0 for each kind.
  std::array<int32_t, 3> percent{};
  for (int32_t kind = 0; kind < 3; ++kind)
    percent[static_cast<size_t>(kind)] = context ? context->fadingIntensityPercentage(kind) : 0;
  return kvTrVisFadingWord(percent);
}

uint16_t KvTrVecView::lightingWord() {
  KvDrawOrderBaseVectorizer* vectorizer = acquireVectorizer(1);
  VectorizerThreadGuard guard(*this, vectorizer);
  uint16_t word = 0;
  KvTrVecDevice* device = rendererDevice();
  if (device && device->modeValue() == 1 && m_renderModeOverride != 0)
    word |= kLightingByMode;
  // The copy is made after the mode bit is settled, so the word is either 0 or 3. Without a device
  // it is 0.
  if (word & kLightingByMode)
    word |= kLightingOn;
  return word;
}

KvTrVecLightView KvTrVecView::lightView() {
  KvTrVecLightView view;
  // The lights are filed under the same id as the camera and viewport records, and releaseLights
  // detaches them through this same description.
  view.viewport = viewportIdOf(this);
  view.device = rendererDevice();
  view.renderMode = static_cast<int32_t>(mode());
  view.position = position();
  view.target = target();
  view.up = upVector();
  view.viewing = viewingMatrix();
  return view;
}

KvTrVecLightSource KvTrVecView::lightSource() const {
  KvTrVecLightSource source;
  // Without a device the palette keeps the default of the source.
  if (const KvTrVecDevice* device = rendererDevice())
    source.palette = device->getPalette();
  return source;
}

// The lights kept from drawables that no root container of the view holds any more (erased, or hidden) go with
// them; the others stay, also when their drawables were not drawn again in this update.
void KvTrVecView::dropLightsOfLeftDrawables() {
  // Leaves early so that the walk over the root drawables is spared when no lights are kept.
  if (m_lightsAccumulation.isEmpty())
    return;
  std::unordered_set<const void*> owners;
  for (const RootDrawable& holder : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(holder.model);
    // A root without a model or a container node contributes no owners, so lights kept from its
    // entities go unless another root holds them.
    const auto* container = model ? KvGsContainerNode::cast(model->drawableGsNode(holder.drawable.get())) : nullptr;
    for (KvGsEntityNode* node = container ? container->firstEntityNode() : nullptr; node; node = node->nextEntity())
      if (!node->hasFlag(KvGsNode::kHidden))
        owners.insert(node->id() ? static_cast<const void*>(node->id())
                                 : static_cast<const void*>(node->underlyingDrawable()));
  }
  m_lightsAccumulation.retainOwners(owners);
}

void KvTrVecView::syncLights(KvTrVisRendition& rendition) {
  if (!rendererDevice())
    return;
  // Cleared on every sync, so that after a switch to default lights no user light of an earlier
  // sync is sent on.
  m_lights.clearUserLights();
  // The lighting record comes with the viewport properties of the view's viewport object. A drawing lit by its
  // default lights shows none of its own, as the classic views do.
  const KvGiViewportLighting* lighting = viewportLighting();
  // A view without a lighting record is handled like one with its default lights off: its own
  // lights are turned on.
  if (!lighting || !lighting->defaultLightsOn) {
    dropLightsOfLeftDrawables();
    turnOnLights();
  }
  // Runs in both cases, so that a change between default and user lights reaches the rendition
  // too.
  m_lights.syncRenditionLights(lightView(), lighting, rendition);
}

void KvTrVecView::releaseLights(KvTrVisRendition& rendition) {
  if (rendererDevice())
    m_lights.detachAll(lightView(), rendition);
}

// --- The order of the calls -------------------------------------------------------------------------------------

bool KvTrVecView::syncToRendition(KvTrVisRendition& rendition) {
  // The result tells whether the viewport sync or the lighting word found a change. syncLights
  // returns nothing and does not count towards it.
  bool changed = syncViewport(rendition);
  syncLights(rendition);
  const uint16_t word = lightingWord();
  const bool onChanged = (word & kLightingOn) != (m_lightingWord & kLightingOn);
  // Sent when the on bit flips, or when the view is lit and another bit differs. Going from 0 to 3
  // is sent once; a later 3 is not repeated.
  if (onChanged || ((word & kLightingOn) && word != m_lightingWord)) {
    rendition.setViewportFlags(viewportIdOf(this), word);
    m_lightingWord = word;
    changed = true;
  }
  return changed;
}

bool KvTrVecView::syncViewport(KvTrVisRendition& rendition) {
  const KvTrVisId viewport = viewportIdOf(this);
  // Kept because syncContextFlags overwrites these members without raising a flag. Comparing them
  // at the end is how such a change gets into the result.
  const uint32_t contextFlagsSent = m_contextFlags;
  const uint32_t fadingSent = m_fadingBytes;
  KvGsDCRect pixels;
  const uint8_t onScreen = isVisible() && viewportPixelRect(pixels) ? 1 : 0;
  // Nothing else may have flagged the view when it moves off the output or back, so the change is
  // found by comparing with the last state.
  if (onScreen != m_onScreen)
    raiseSyncFlags(kVisibility);
  m_onScreen = onScreen;
  if (hasSyncFlag(kVisibility)) {
    KvTrVecDevice* device = rendererDevice();
    rendition.setViewportVisible(viewport, device && device->supportPartialUpdate() ? m_onScreen != 0 : isVisible());
  }
  // Comes before the result is worked out below, because it may itself raise kViewTransform when
  // it finds a changed projection.
  syncViewParams(rendition);
  syncContextFlags(rendition);
  syncLineweights(rendition);
  // Makes sure that the first synchronisation sends the visual style even if no one asked for it.
  if (!m_firstSyncDone)
    raiseSyncFlags(kVisualStyle);
  if (hasSyncFlag(kVisualStyle | kVisualStyleExtra | kBackgroundColor)) {
    KvTrVisViewportVisualStyle style;
    style.visualStyle = resolveVisualStyleId();
    style.renderModes = kvTrVisRenderModeBytes(static_cast<int32_t>(mode()));
    const KvGsBaseVectorizeDevice* device = baseDevice();
    // The top byte is forced to 0xFF: a palette value of 0x00336699 goes out as 0xFF336699.
    // Without a device the background is 0xFF000000.
    style.background = (device ? device->getPaletteBackground() : 0u) | 0xFF000000u;
    rendition.setViewportVisualStyle(viewport, style);
  }
  if (hasSyncFlag(kViewportRect | kClipRegion | kBorder))
    syncViewportRecord(rendition);
  // Must be read before clearSyncFlags. Flags raised on the way, such as kBorder from the viewport
  // record, count as changes as well.
  const bool changed = syncFlags() != 0 || m_contextFlags != contextFlagsSent || m_fadingBytes != fadingSent;
  m_firstSyncDone = 1;
  // Comes last, since each of the steps above reads the flags to decide what to send.
  clearSyncFlags();
  return changed;
}

void KvTrVecView::syncViewParams(KvTrVisRendition& rendition) {
  const KvTrVisId viewport = viewportIdOf(this);
  const KvGeMatrix3d projection = projectionMatrix();
  if (TrVecViewOverlayData* main = trOverlayData(0)) {
    // Finds a projection that changed without a flag. Raising kViewTransform then sends the main
    // camera below and the cameras of the other overlays too. Without data for overlay 0 the flags
    // alone decide.
    if (hasSyncFlag(kViewTransform) || !projection.isEqualTo(main->projection, KvGeContext::gTol)) {
      main->projection = projection;
      raiseSyncFlags(kViewTransform);
    }
  }
  if (hasSyncFlag(kViewportRect | kViewTransform)) {
    const KvTrVisViewParams params = fillViewParams(projection);
    // The comparison is with the block last sent, not the one last computed, so small drifts add
    // up until they pass the tolerance and are sent. An empty m_sentViewParams, as after a new
    // definition, sends unconditionally.
    if (!m_sentViewParams || !sameViewParams(params, *m_sentViewParams)) {
      rendition.setViewportViewParams(viewport, params);
      m_sentViewParams = params;
    }
  }
  updateGridGeomData();
  const uint32_t mask = overlayMask();
  // Runs whatever the flags say, so overlays that left the mask have their data withdrawn at the
  // next sync even if the camera is unchanged.
  if (KvTrVecDevice* device = rendererDevice())
    device->viewModifications().dropMissingOverlays(rendition, this, mask);
  // With bit 0 alone there is just the main overlay, whose camera has been dealt with above.
  if (!(mask & ~1u))
    return;
  for (int overlay = 1; overlay < kKvTrNumOverlays; ++overlay) {
    // A mask of 0x9 has bits 0 and 3 set, so the loop handles overlay 3 only.
    if (!(mask & kOtherOverlaysMask & (1u << overlay)))
      continue;
    TrVecViewOverlayData* data = trOverlayData(overlay);
    // Every overlay shows the view's own camera.
    const KvGeMatrix3d overlayProjection = projectionMatrix();
    // Each overlay is compared with the projection last sent for it, so an overlay that joined
    // later is brought up to date on its own. One without data is skipped, as there is nowhere to
    // keep what was sent.
    if (!data || (!hasSyncFlag(kViewTransform) && overlayProjection.isEqualTo(data->projection, KvGeContext::gTol)))
      continue;
    const KvTrVisViewParams params = fillViewParams(overlayProjection);
    rendition.setViewportOverlayViewParams(viewport, kvTrVisOverlayId(overlay), true, &params);
    // Kept, so that an unchanged overlay is not sent again at the next synchronisation.
    data->projection = overlayProjection;
  }
}

void KvTrVecView::syncContextFlags(KvTrVisRendition& rendition) {
  const uint32_t flags = contextFlagsRecord();
  // Neither word depends on a sync flag; each is compared with the value last sent and goes out on
  // its own.
  if (flags != m_contextFlags) {
    rendition.setViewportLineweightConfig(viewportIdOf(this), flags);
    m_contextFlags = flags;
  }
  const uint32_t fading = fadingRecord();
  if (fading != m_fadingBytes) {
    rendition.setViewportFading(viewportIdOf(this), fading);
    m_fadingBytes = fading;
  }
}

void KvTrVecView::syncLineweights(KvTrVisRendition& rendition) {
  // Table and scale share one record, so a change of either sends both.
  if (!hasSyncFlag(kLineweightScale | kLineweightTable))
    return;
  KvTrVisLineweights lineweights;
  lineweights.weights = lineweightEnum();
  lineweights.toDeviceScale = lineweightToDcScale();
  rendition.setViewportLineweights(viewportIdOf(this), lineweights);
}

void KvTrVecView::updateClipStrips() {
  // Cleared before the early returns, so that a removed region or a failed tessellation leaves no
  // strips and the viewport record goes out without kHasClipStrips.
  m_clipStripCounts.clear();
  m_clipStripPoints.clear();
  if (!hasViewportClipRegion())
    return;
  std::vector<int> counts;
  std::vector<KvGePoint2d> points;
  viewportClipRegion(counts, points);
  // The exclusive-or of all contours is what the odd winding rule fills; each triangle is a strip of three.
  std::vector<KvGePoint3d> vertices;
  // The contours lie one after another in this one list and are told apart by their counts: counts
  // 4 and 3 take the indices 0 to 3 and 4 to 6.
  vertices.reserve(points.size());
  for (const KvGePoint2d& p : points)
    vertices.emplace_back(p.x, p.y, 0.0);
  const std::unique_ptr<KvGiTessellator> tessellator = KvGiTessellator::create();
  const KvGeVector3d normal(0.0, 0.0, 1.0);
  tessellator->begin(&normal);
  uint32_t first = 0;
  for (int count : counts) {
    // A negative count, or one that runs past the points, ends the loop. The contours added before
    // it are still tessellated.
    if (count < 0 || first + static_cast<uint32_t>(count) > vertices.size())
      break;
    std::vector<uint32_t> indices(static_cast<size_t>(count));
    for (uint32_t i = 0; i < indices.size(); ++i)
      indices[i] = first + i;
    tessellator->addContour(indices);
    first += static_cast<uint32_t>(count);
  }
  if (!tessellator->tessellate(vertices))
    return;
  // The triangle indices refer to the tessellator's own vertices, not to the input list. Both
  // spans only view that storage, so the tessellator has to outlive the loop.
  const std::span<const KvGePoint3d> out = tessellator->vertices();
  const std::span<const uint32_t> triangles = tessellator->triangles();
  // Two triangles give the counts 3, 3 and six points. The t + 2 test leaves out an incomplete
  // last triple.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    m_clipStripCounts.push_back(3);
    for (size_t k = 0; k < 3; ++k) {
      const KvGePoint3d& p = out[triangles[t + k]];
      m_clipStripPoints.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    }
  }
}

void KvTrVecView::syncViewportRecord(KvTrVisRendition& rendition) {
  // Without the flag the strips kept from the last build go into the record again.
  if (hasSyncFlag(kClipRegion))
    updateClipStrips();
  const bool borderVisible = isViewportBorderVisible();
  // A border follows the rectangle or the clip region, so a change of either means rebuilding it.
  // The flag has to be raised before the lists are tested below and before it is passed on with
  // the record.
  if (hasSyncFlag(kViewportRect | kClipRegion) && borderVisible)
    raiseSyncFlags(kBorder);
  // The lists are emptied here without looking at the flags, so a hidden border leaves no old
  // outline in the record.
  if (!borderVisible) {
    m_borderCounts.clear();
    m_borderPoints.clear();
  } else if (hasSyncFlag(kBorder)) {
    m_borderCounts.clear();
    m_borderPoints.clear();
    if (!hasViewportClipRegion()) {
      KvGePoint2d lower;
      KvGePoint2d upper;
      viewportDcCorners(lower, upper);
      // The first corner is repeated as the fifth point, which closes the outline.
      const KvGePoint2d corners[5] = {
          {lower.x, lower.y}, {upper.x, lower.y}, {upper.x, upper.y}, {lower.x, upper.y}, {lower.x, lower.y}};
      m_borderCounts.push_back(5);
      for (const KvGePoint2d& c : corners)
        m_borderPoints.push_back({static_cast<float>(c.x), static_cast<float>(c.y)});
    } else {
      std::vector<int> counts;
      std::vector<KvGePoint2d> points;
      viewportClipRegion(counts, points);
      // Here the region's own contours are the outline, not the triangles of the clip strips. A
      // negative count is stored as 0, since the list is unsigned.
      for (int count : counts)
        m_borderCounts.push_back(static_cast<uint32_t>(std::max(count, 0)));
      for (const KvGePoint2d& p : points)
        m_borderPoints.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    }
  }

  KvTrVisViewportInfo info;
  if (!m_clipStripCounts.empty())
    info.flags |= KvTrVisViewportInfo::kHasClipStrips;
  if (borderVisible)
    info.flags |= KvTrVisViewportInfo::kBorderVisible;
  KvGsBaseVectorizeDevice* device = baseDevice();
  KvGsDCRect output = device ? device->outputRect() : KvGsDCRect();
  output.normalize();
  // Held at 1 or more, because both sizes are used as divisors below.
  const double width = std::max(1, output.m_max.x - output.m_min.x);
  const double height = std::max(1, output.m_max.y - output.m_min.y);
  KvGsDCRect pixels;
  // A viewport wholly outside the output keeps the default pixelRect of the record.
  if (viewportPixelRect(pixels)) {
    info.pixelRect[0] = (pixels.m_min.x - output.m_min.x) / width;
    info.pixelRect[1] = (pixels.m_min.y - output.m_min.y) / height;
    info.pixelRect[2] = (pixels.m_max.x - output.m_min.x) / width;
    info.pixelRect[3] = (pixels.m_max.y - output.m_min.y) / height;
  }
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 1.0;
  double y1 = 1.0;
  // Asks for the unclipped corners, unlike pixelRect above, so the values can go beyond the
  // output.
  normalizedViewportRect(x0, y0, x1, y1, false);
  // Without a root view the viewport rectangle is in output pixels.
  info.lowerLeft[0] = x0 * width;
  // On an output 600 pixels high, y0 = 0.25 gives 150.
  info.lowerLeft[1] = y0 * height;
  info.upperRight[0] = x1 * width;
  info.upperRight[1] = y1 * height;
  // Leads back from output pixels to fractions: on an 800 pixel wide output, 200 becomes 0.25.
  info.screenToViewport = scaling(1.0 / width, 1.0 / height, 1.0);
  info.clipStripCounts = m_clipStripCounts;
  info.clipStripPoints = m_clipStripPoints;
  uint32_t color = 0;
  int weight = 0;
  getViewportBorderProperties(color, weight);
  // The top byte is replaced by 0xFF: 0x12FF0000 goes out as 0xFFFF0000.
  info.borderColor = (color & 0x00FFFFFFu) | 0xFF000000u;
  info.borderWeight = weight;
  info.borderCounts = m_borderCounts;
  info.borderPoints = m_borderPoints;
  // The lists are in the record each time; the two last arguments tell the rendition whether the
  // clip strips and the border were rebuilt for it. That is why the flags must still be set at
  // this point.
  rendition.setViewportInfo(viewportIdOf(this), info, hasSyncFlag(kClipRegion), hasSyncFlag(kBorder));
}

// --- Per-overlay forwarding -------------------------------------------------------------------------------------

void KvTrVecView::setOverlayMetafileOrder(int overlay, uint32_t first, int32_t removed, const uint64_t* items,
                                          uint32_t count) {
  // Edits the list in place: with first = 2 and removed = 3, the three items from index 2 give way
  // to the new ones. Null items become an empty span whatever count says, which makes the edit a
  // pure removal.
  if (KvTrVisRendition* target = rendition())
    target->editViewportOverlayList(viewportIdOf(this), kvTrVisOverlayId(overlay), first, removed,
                                    items ? std::span<const uint64_t>(items, count) : std::span<const uint64_t>());
}

void KvTrVecView::setOverlayData(int overlay, const uint64_t* items, uint32_t count) {
  KvTrVecDevice* device = rendererDevice();
  if (!device)
    return;
  // The count is noted even when the device has no rendition yet. It is what the handler later
  // passes as the number of items to remove, so 5 items set here are withdrawn as 5.
  device->viewModifications().recordOverlayData(this, overlay, static_cast<int32_t>(count));
  // Replaces the overlay's whole list, where setOverlayMetafileOrder changes a part of it.
  if (KvTrVisRendition* target = device->rendition())
    target->setViewportOverlayList(viewportIdOf(this), kvTrVisOverlayId(overlay),
                                   items ? std::span<const uint64_t>(items, count) : std::span<const uint64_t>());
}

void KvTrVecView::linkOverlay(int overlay, KvDrawOrderBaseView* other) {
  // Overlay 0 is not linked to another view: null is passed for it whatever the caller gave.
  if (KvTrVisRendition* target = rendition())
    target->refreshViewportOverlay(viewportIdOf(this), kvTrVisOverlayId(overlay), overlay == 0 ? nullptr : other);
}

void KvTrVecView::onOverlayItemsSpliced(int overlay, uint32_t position, uint32_t removedCount, const uint64_t* items,
                                        uint32_t insertedCount) {
  // Passes the change on as an edit of the existing list; the count in the handler's table is left
  // as it is.
  setOverlayMetafileOrder(overlay, position, static_cast<int32_t>(removedCount), items, insertedCount);
}

void KvTrVecView::onOverlayItemsCommitted(int overlay, const uint64_t* items, uint32_t count) {
  // A commit carries the full list, so it goes the way that also renews the count in the handler's
  // table.
  setOverlayData(overlay, items, count);
}

void KvTrVecView::onOverlayShared(int overlay, KvDrawOrderBaseView* partner) { linkOverlay(overlay, partner); }
