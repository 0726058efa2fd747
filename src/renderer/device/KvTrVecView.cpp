/*
 * Keeps a view of the renderer device in step with the rendition, by working out transforms, style
 * and render mode before each update and noting in sync flags what has to be sent again. Updates,
 * selection and extents queries all go through prepareViewForUpdate before the base class does its
 * part. That step may replace the view's render mode for a while, and a scope object puts the
 * view's own mode back afterwards, also on an exception. Models, overlays and layers are counted
 * or handled through the device, which a view may lack, so its absence is tested for.
 */
#include "renderer/device/KvTrVecView.h"

#include <algorithm>
#include <cmath>

#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiSelectionStyle.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gs/vectorize/KvGsViewportProperties.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/device/KvDrawOrderBaseVectorizer.h"
#include "renderer/device/KvTrOverlayTraits.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/device/KvTrVecLayerContainer.h"
#include "renderer/rendition/KvTrVisRendition.h"
#include "renderer/scenegraph/KvixGsModel3d.h"

namespace {

// The selection modes that GPU picking may serve: crossing, crossing polygon and point.
constexpr int kGpuSelectModes[] = {1, 4, 16};
// Pixels per unit beyond which a zoom in (below which a zoom out) is refused, and the limits a zoom is clamped to.
constexpr double kMaxPixelsPerUnit = 9999999990.0;
constexpr double kMinPixelsPerUnit = 1.000001e-100;
constexpr double kPixelsPerUnitCeiling = 1e10;
constexpr double kPixelsPerUnitFloor = 1e-100;
// Pixels by which a rendition's pixel extents are grown on each side.
constexpr int32_t kPixelExtentsGrowth = 3;
// More selection styles than a context ever has; the walk stops at the first index without one.
constexpr int kMaxSelectionStyles = 64;

// Lets onModified and onErased tell layers from other drawables, so that layer changes go to the
// layer container and not to the base class.
bool isLayerOf(KvGsModel* model, const KvGiDrawable* drawable) {
  auto* base = kvrxCast<KvGsBaseModel>(model);
  return base && drawable && base->layerNode(drawable, false);
}

// The view's data of every overlay as its own kind.
class TrVecViewOverlayDataAllocator : public KvGsViewOverlayDataAllocator {
 public:
  std::unique_ptr<KvGsViewOverlayData> create() const override {
    return std::make_unique<KvTrVecView::TrVecViewOverlayData>();
  }
};

// Has static lifetime because each view's constructor hands its address to the overlay container;
// it holds no state, so the views can share it.
const TrVecViewOverlayDataAllocator kTrVecViewAllocator;

}  // namespace

KvTrVecView::TrVecViewOverlayData::TrVecViewOverlayData() { emptyExtents(); }

// A minimum above the maximum marks a box as empty. Zeros would not do, since they describe a box
// at the origin.
void KvTrVecView::TrVecViewOverlayData::emptyExtents() {
  for (KvGeExtents3d& box : extents)
    box.set(KvGePoint3d(1e20, 1e20, 1e20), KvGePoint3d(-1e20, -1e20, -1e20));
}

KvTrVecView::KvTrVecView() : m_viewportProperties(std::make_unique<KvGsViewportPropertiesSet>()) {
  // Without this allocator the overlays would carry data of the base kind, and the cast in
  // trOverlayData would answer null for them.
  overlayContainer().substituteAllocator(&kTrVecViewAllocator);
}

KvTrVecView::~KvTrVecView() = default;

// Answers null for a view without a device and for a device of another kind, so callers have to
// test the result.
KvTrVecDevice* KvTrVecView::rendererDevice() const { return dynamic_cast<KvTrVecDevice*>(baseDevice()); }

KvTrVisRendition* KvTrVecView::rendition() const {
  KvTrVecDevice* device = rendererDevice();
  return device ? device->rendition() : nullptr;
}

KvTrVecView::TrVecViewOverlayData* KvTrVecView::trOverlayData(int overlay) const {
  return dynamic_cast<TrVecViewOverlayData*>(overlayContainer().data(overlay));
}

// Bit n stands for overlay n: data in overlays 0 and 3 gives 1 + 8 = 9.
uint32_t KvTrVecView::overlayMask() const {
  uint32_t mask = 0;
  overlayContainer().forEach(kKvTrAllOverlaysMask,
                             [&mask](int overlay, KvGsViewOverlayData&) { mask |= 1u << overlay; });
  return mask;
}

// --- Update ----------------------------------------------------------------------------------------------------

namespace {

// Ends the view's rendition bracket and gives the view its own render mode back, also when the update throws.
class ViewUpdateScope {
 public:
  ViewUpdateScope(KvTrVecView& view, KvTrVisRendition* rendition, KvTrVisRenderClient* client)
      : m_view(view), m_rendition(rendition), m_client(client) {
    // A null rendition leaves out both ends of the bracket, but the render mode is still put back
    // at the end.
    if (m_rendition)
      m_rendition->beginUpdate(m_client);
  }
  // Destructors do not let exceptions out by default, and an error from endUpdate would end the
  // program; noexcept(false) lets it reach the caller of update.
  ~ViewUpdateScope() noexcept(false) {
    // The mode goes back before the bracket closes. kModeNotComputed means that there is no own
    // mode to return to.
    if (m_view.renderModeOverride() != m_view.ownRenderMode() &&
        m_view.ownRenderMode() != KvTrVecView::kModeNotComputed)
      m_view.setModeOverride(m_view.ownRenderMode());
    if (m_rendition)
      m_rendition->endUpdate(m_client, false);
  }
  // A copy would close the same bracket a second time.
  ViewUpdateScope(const ViewUpdateScope&) = delete;
  ViewUpdateScope& operator=(const ViewUpdateScope&) = delete;

 private:
  KvTrVecView& m_view;
  KvTrVisRendition* m_rendition;
  KvTrVisRenderClient* m_client;
};

}  // namespace

void KvTrVecView::update() {
  KvTrVecDevice* device = rendererDevice();
  KvTrVisRendition* target = device ? device->rendition() : nullptr;
  // A rendition with a pending error is treated as absent: no bracket is opened and nothing is
  // prepared or sent, while the base update still runs.
  if (target && target->hasPendingError())
    target = nullptr;
  // Must exist before the preparation, which may set the mode override that the end of this scope
  // takes back.
  ViewUpdateScope scope(*this, target, device);
  if (target) {
    prepareViewForUpdate();
    if (!isValid())
      syncOverlayEntries();
  }
  KvGsBaseVectorizeView::update();
  // The flag is raised here but not cleared, so a change noted by an earlier update is not lost
  // when this one sends nothing.
  if (target && syncToRendition(*target))
    m_updateSentChange = true;
}

// The override keeps whatever number it is given, but the base mode follows just for numbers from
// 0 up to, and not including, kModeNotComputed.
void KvTrVecView::setModeOverride(int32_t mode) {
  if (mode >= 0 && mode < kModeNotComputed)
    m_mode = static_cast<RenderMode>(mode);
  m_renderModeOverride = mode;
}

// Brings everything that a regeneration depends on up to date and answers whether the recentring
// matrix moved. The order counts: transforms may invalidate the view, properties supply the style,
// and the style decides margin and mode.
bool KvTrVecView::prepareViewForUpdate() {
  KvDrawOrderBaseVectorizer* vectorizer = acquireVectorizer(1);
  VectorizerThreadGuard guard(*this, vectorizer);

  bool recentred = false;
  // A copy and not a reference, because updateTransforms may change the matrix that it is compared
  // with.
  const KvGeMatrix3d before = recentringMatrix();
  updateTransforms(vectorizer, nullptr, true);
  // Once the recentring has moved, geometry generated under the old matrix no longer fits, so the
  // whole view is invalidated. This comes before the validity tests below, which then see the new
  // state.
  if (!recentringMatrix().isEqualTo(before, KvGeContext::gTol)) {
    raiseSyncFlags(kViewTransform);
    invalidateView(true);
    recentred = true;
  }

  if (!isValid()) {
    // Gives roots that have no node yet their root node, ahead of the regeneration that needs it.
    // Roots whose model is not a KvGsBaseModel are passed over.
    for (const RootDrawable& holder : rootDrawables()) {
      if (auto* model = kvrxCast<KvGsBaseModel>(holder.model); model && !getRootNode(holder))
        rootNode(*model, holder.drawable.get());
    }
  }
  // Has to come before visualStyleObjectId, which reads the style out of these properties.
  updateViewportProperties(KvGsProperties::kAllTypes);

  KvTrVisVisualStyle* style = nullptr;
  // When styles are not in use, the style pointer stays null, and computeRenderModeOverride takes
  // that as a reason to keep the view's own mode.
  if (!useVisualStyles()) {
    m_updateMargin = 0;
  } else {
    const KvGiObjectId id = visualStyleObjectId();
    // The style is flagged for sending just when its identifier differs from the remembered one.
    // forgetSentState clears the remembered one to bring this about.
    if (id != m_visualStyleObjectId) {
      m_visualStyleObjectId = id;
      raiseSyncFlags(kVisualStyle);
      m_wireframeName = visualStyleNamedWireframe(id) ? 1 : 0;
    }
    resolveVisualStyleId(&style);
    if (style)
      computeUpdateMargin(style);
  }
  // Follows the margin of the visual style because it can raise that value but not lower it.
  raiseMarginToSelectionStyles();

  // Read before an override is applied, so that the restoring scopes know which mode to go back
  // to.
  m_ownRenderMode = static_cast<int32_t>(KvGsViewImpl::mode());
  m_ownRegenType = ownRegenTypeOfMode(m_ownRenderMode);
  computeRenderModeOverride(style);
  if (m_renderModeOverride != m_ownRenderMode)
    setModeOverride(m_renderModeOverride);
  if (!isValid())
    updateViewProps(false);
  return recentred;
}

// Widens the margin to the thickest enabled edge of the selection styles. A margin of 2 with
// enabled widths 3 and 5 ends at 5; disabled edges do not count.
void KvTrVecView::raiseMarginToSelectionStyles() {
  KvTrVecDevice* device = rendererDevice();
  if (!device)
    return;
  for (int index = 0; index < kMaxSelectionStyles; ++index) {
    KvGiSelectionStyle style;
    if (!device->selectionStyle(index, style))
      break;
    for (int entry = 0; entry < KvGiSelectionStyle::kNumEntries; ++entry) {
      const KvGiSelectionStyle::Entry& edge = style.entry(entry);
      if ((edge.flags & KvGiSelectionStyle::kEntryEnabled) && edge.width != 0)
        m_updateMargin = std::max(m_updateMargin, edge.width);
    }
  }
}

// The mode numbers are those that renderModeFromStyleBytes gives. Modes 0 and 1 and unknown
// numbers share the standard type.
int32_t KvTrVecView::ownRegenTypeOfMode(int32_t mode) {
  switch (mode) {
    case 2:
      return kRegenHideOrShade;
    case 3:
    case 4:
    case 5:
    case 6:
      return kRegenRender;
    default:
      return kRegenStandard;
  }
}

// The bytes are tested in the order 0, 1, 3, 2, and the first that settles the matter wins.
// {1,0,0,1} gives 4, or 3 when flat; {1,0,1,1} gives 6, or 5 when flat; a set b[1] gives 2
// whatever follows.
int32_t KvTrVecView::renderModeFromStyleBytes(const uint8_t b[4], bool flat) {
  if (!b[0])
    return 0;
  if (b[1])
    return 2;
  if (!b[3])
    return 1;
  if (!b[2])
    return flat ? 3 : 4;
  return flat ? 5 : 6;
}

// Agrees with the modes 3 to 6 for kRegenRender, but is stricter for mode 2: {1,1,1,0} gives
// kRegenHideOrShade, while {1,1,0,0} has the same mode and stays standard.
int32_t KvTrVecView::regenTypeFromStyleBytes(const uint8_t b[4]) {
  if (b[0] && !b[1] && b[3])
    return kRegenRender;
  if (b[0] && b[1] && b[2] && !b[3])
    return kRegenHideOrShade;
  return kRegenStandard;
}

void KvTrVecView::computeRenderModeOverride(KvTrVisVisualStyle* style) {
  const uint32_t viewFlags = getClientViewInfo().viewportFlags;
  KvTrVecDevice* device = rendererDevice();
  // One of these conditions is enough to leave the style's mode aside.
  const bool keepOwn = !style ||
                       (viewFlags & (KvGsClientViewInfo::kDependentGeometry | KvGsClientViewInfo::kHelperView)) ||
                       (device && device->isRtdisplay()) || m_forceChangeMode || m_wireframeName;
  if (keepOwn) {
    // An override equal to the own mode means that none is in force, so later steps have nothing
    // to apply or to put back.
    m_renderModeOverride = m_ownRenderMode;
    m_regenType = m_ownRegenType;
    return;
  }
  uint8_t bytes[4] = {};
  bool flat = false;
  styleModeBytes(*style, bytes, flat);
  m_renderModeOverride = renderModeFromStyleBytes(bytes, flat);
  m_regenType = regenTypeFromStyleBytes(bytes);
}

bool KvTrVecView::useVisualStyles() const {
  KvTrVecDevice* device = rendererDevice();
  KvTrVisRendition* target = device ? device->rendition() : nullptr;
  if (!target || !(target->capabilities(kKvTrVisVisualStylesUsable) & kKvTrVisVisualStylesUsable))
    return false;
  // The base library has no legacy hidden or wireframe mode: the rendition and the host decide.
  return device->useVisualStyles();
}

KvGiObjectId KvTrVecView::visualStyleObjectId() const {
  const KvGsProperties* properties = getViewportPropertiesForType(KvGsProperties::kVisualStyle);
  // The style set on the view itself counts when there are no style properties or when
  // m_forceChangeMode is set.
  if (!properties || m_forceChangeMode)
    return visualStyle();
  return properties->underlyingDrawableId();
}

// --- Viewport properties ----------------------------------------------------------------------------------------

bool KvTrVecView::updateViewportProperties(uint32_t mask) { return m_viewportProperties->update(*this, mask); }

const KvGsProperties* KvTrVecView::getViewportPropertiesForType(uint32_t type) const {
  return m_viewportProperties->forType(type);
}

bool KvTrVecView::updateViewProps(bool force) {
  // The update stands on its own line so that it runs in both cases; force affects the answer and
  // not the work.
  const bool changed = updateViewportProperties(KvGsProperties::kAllTypes);
  return changed || force;
}

bool KvTrVecView::updateViewPropsUncached() { return updateViewProps(false); }

const KvGiViewportLighting* KvTrVecView::viewportLighting() const {
  const auto* properties =
      dynamic_cast<const KvGsViewportProperties*>(getViewportPropertiesForType(KvGsProperties::kViewport));
  return properties ? properties->lighting() : nullptr;
}

void KvTrVecView::setVisualStyle2(KvGiObjectId visualStyle) { setVisualStyle(visualStyle); }

// --- Selection and extents --------------------------------------------------------------------------------------

template <class Fn>
auto KvTrVecView::withPreparedView(Fn&& fn) {
  // Wraps selection and extents queries in the preparation that an update gets, without opening a
  // bracket on the rendition.
  if (KvTrVecDevice* device = rendererDevice())
    device->ensureMetafileContext();
  // The mode override holds only while the selection or the extents run, also when they throw; a view they
  // regenerated brings its viewport properties up to date after them.
  struct Restore {
    KvTrVecView& view;
    // Taken from the view's validity before the preparation, as the work that follows may make an
    // invalid view valid and hide that it was regenerated.
    bool regenerated;
    ~Restore() {
      if (view.m_renderModeOverride != view.m_ownRenderMode && view.m_ownRenderMode != kModeNotComputed)
        view.setModeOverride(view.m_ownRenderMode);
      if (regenerated)
        view.updateViewPropsUncached();
    }
  } restore{*this, !isValid()};
  // Runs when the restoring object already exists, so an override set in here is undone even if
  // the preparation itself throws.
  prepareViewForUpdate();
  // The result is complete before the destructor of restore puts the mode back, so fn works under
  // the override throughout.
  return fn();
}

void KvTrVecView::select(const KvGsDCPoint* points, int count, KvGsSelectionReactor* reactor, SelectionMode mode) {
  withPreparedView([&] {
    KvTrVecDevice* device = rendererDevice();
    KvTrVisRendition* target = device ? device->rendition() : nullptr;
    const int modeValue = static_cast<int>(mode);
    const bool gpuMode =
        std::find(std::begin(kGpuSelectModes), std::end(kGpuSelectModes), modeValue) != std::end(kGpuSelectModes);
    // GPU picking needs all of these together. The device can be used without a test of its own
    // because a rendition was obtained through it.
    if (target && gpuMode && device->numDrawHooks() == 0 &&
        (target->capabilities(kKvTrVisGpuSelection) & kKvTrVisGpuSelection) && gpuPickingWanted()) {
      // Null points or a negative count become an empty span.
      const std::span<const KvGsDCPoint> span(points, points ? static_cast<size_t>(std::max(count, 0)) : 0u);
      // An answer of false ends the selection here, while true hands the same points on to the
      // base class.
      if (!target->gpuSelect(span, modeValue))
        return;
    }
    Base::select(points, count, reactor, mode);
  });
}

bool KvTrVecView::gpuPickingWanted() const {
  KvTrVecDevice* device = rendererDevice();
  if (!device || !device->hasProperty(L"GPUPickingEnable"))
    return false;
  const KvRxObjectPtr value = device->getProperty(L"GPUPickingEnable");
  const auto* variant = dynamic_cast<const KvRxVariant*>(value.get());
  // The type is checked before the value is read, so a property of another type counts as a
  // refusal, just like a missing one.
  return variant && variant->type() == KvVariant::Type::kBool && variant->getBool();
}

bool KvTrVecView::viewExtents(KvGeExtents3d& extents) const {
  // The query is const for its callers, but the preparation changes transforms, mode and
  // properties of the view.
  auto& self = const_cast<KvTrVecView&>(*this);
  return self.withPreparedView([&] { return Base::viewExtents(extents); });
}

void KvTrVecView::extentsToPixels(KvGsDCRect& rect, const KvGeExtents3d& extents) const {
  const KvGeMatrix3d toDevice = worldToDeviceMatrix();
  KvGeExtents3d box;
  const KvGePoint3d& lo = extents.minPoint();
  const KvGePoint3d& hi = extents.maxPoint();
  // All eight corners are needed, since after a rotation any of them may lie outermost. Bits 0, 1
  // and 2 of the number choose the high x, y and z: corner 5 is high x, low y, high z.
  for (int corner = 0; corner < 8; ++corner) {
    const KvGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
    box.addPoint(toDevice * p);
  }
  // Rounds outward so that partly covered pixels count: 10.2 to 20.1 becomes 10 to 21, and the
  // growth for a rendition makes that 7 to 24.
  rect = KvGsDCRect(KvGsDCPoint{static_cast<int32_t>(std::floor(box.minPoint().x)),
                                static_cast<int32_t>(std::floor(box.minPoint().y))},
                    KvGsDCPoint{static_cast<int32_t>(std::ceil(box.maxPoint().x)),
                                static_cast<int32_t>(std::ceil(box.maxPoint().y))});
  if (rendition()) {
    rect.m_min.x -= kPixelExtentsGrowth;
    rect.m_min.y -= kPixelExtentsGrowth;
    rect.m_max.x += kPixelExtentsGrowth;
    rect.m_max.y += kPixelExtentsGrowth;
  }
}

// Reports depth as used over a practically unlimited range; either pointer may be null.
bool KvTrVecView::usesDept(double* minDepth, double* maxDepth) const {
  if (minDepth)
    *minDepth = -1e20;
  if (maxDepth)
    *maxDepth = 1e20;
  return true;
}

bool KvTrVecView::onZoomFactorChanging(double& factor) const {
  KvGePoint2d density;
  getNumPixelsInUnitSquare(target(), density, false);
  const double p = density.x;
  // Beyond a limit, just the direction that leads further out is refused, so the view can still be
  // zoomed back.
  if ((p > kMaxPixelsPerUnit && factor > 1.0) || (p < kMinPixelsPerUnit && factor < 1.0))
    return false;
  // Trims a step that would pass the limit: at 1e9 pixels per unit a factor of 100 would reach
  // 1e11, so it becomes 1e10 / 1e9 = 10.
  if (p * factor >= kPixelsPerUnitCeiling)
    factor = kPixelsPerUnitCeiling / p;
  else if (p * factor <= kPixelsPerUnitFloor)
    factor = kPixelsPerUnitFloor / p;
  return true;
}

void KvTrVecView::zoom(double factor) {
  // The check may change factor, and the base class then gets the trimmed value.
  if (!onZoomFactorChanging(factor))
    return;
  Base::zoom(factor);
}

void KvTrVecView::onWorldToEyeChanged() {
  Base::onWorldToEyeChanged();
  KvTrVecDevice* device = rendererDevice();
  if (!device)
    return;
  // The viewport's number is the low 32 bits of the view's address, so code that compares it has
  // to shorten the address in the same way.
  const uint32_t ownId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
  // After an output-size change every viewport's transients follow.
  const bool allViewports = (device->syncFlags() & kKvTrSyncOutputSize) != 0;
  for (KvGiDrawable* drawable : device->registeredTransients()) {
    // The empty list stands for all viewports, whereas the other branch names this one alone.
    if (allViewports)
      device->updateTransient(drawable, {});
    else
      device->updateTransient(drawable, std::span<const uint32_t>(&ownId, 1));
  }
}

// --- Models and overlays ----------------------------------------------------------------------------------------

bool KvTrVecView::add(KvGiDrawable* drawable, KvGsModel* model) {
  // The draw-order base counts the model's drawables and attaches the model on its first one.
  return Base::add(drawable, model);
}

void KvTrVecView::attachModel(KvGsModel* model) {
  Base::attachModelReactor(model);
  auto* model3d = dynamic_cast<KvixGsModel3d*>(model);
  if (KvTrVecDevice* device = rendererDevice(); device && model3d)
    ++device->modelRegistry()[model3d].viewCount;
}

void KvTrVecView::detachModel(KvGsModel* model) {
  auto* model3d = dynamic_cast<KvixGsModel3d*>(model);
  if (KvTrVecDevice* device = rendererDevice(); device && model3d) {
    auto& registry = device->modelRegistry();
    if (auto found = registry.find(model3d); found != registry.end()) {
      // The last view removes the entry instead of leaving it at 0, and a count that is already 0
      // is not taken lower. With two views the count drops to 1 and the entry stays.
      if (found->second.viewCount <= 1)
        registry.erase(found);
      else
        --found->second.viewCount;
    }
  }
  Base::detachModelReactor(model);
}

void KvTrVecView::registerOverlay(KvGsModel* model) {
  if (KvTrVecDevice* device = rendererDevice())
    if (auto* model3d = dynamic_cast<KvixGsModel3d*>(model))
      device->onOverlayModelRegistered(model3d);
}

// Resets the overlay's data in the rendition when exactly one root drawable of this view still
// uses the overlay. With two or more it is still needed, and while changes about it are pending
// the reset is left out.
void KvTrVecView::unregisterOverlay(KvGsModel* model) {
  KvTrVecDevice* device = rendererDevice();
  if (!device)
    return;
  const int overlay = static_cast<int>(device->gsModelOverlay(model));
  // An overlay without data in this view has nothing to reset.
  if (!(overlayMask() & (1u << overlay)))
    return;
  uint32_t references = 0;
  // Compares overlays and not models, since different models may share one overlay.
  for (const RootDrawable& holder : rootDrawables())
    if (holder.model && static_cast<int>(device->gsModelOverlay(holder.model)) == overlay)
      ++references;
  if (references != 1)
    return;
  KvTrVecViewModHandler& handler = device->viewModifications();
  if (handler.hasPendingAbout(this, overlay))
    return;
  if (KvTrVisRendition* target = device->rendition())
    handler.resetOverlayData(*target, this, overlay);
}

bool KvTrVecView::onModified(KvGsModel* model, KvGiDrawable* modified, KvGiDrawable* parent) {
  KvTrVecDevice* device = rendererDevice();
  // Layers are tried first, then visual styles. A change that either of them handles is answered
  // with true and does not reach the base class.
  if (device && isLayerOf(model, modified)) {
    device->layerContainer().modifyForDrawableLocked(*device, modified);
    return true;
  }
  if (device && onVisualStyleModified(*device, modified))
    return true;
  return Base::onModified(model, modified, parent);
}

bool KvTrVecView::onErased(KvGsModel* model, KvGiDrawable* erased, KvGiDrawable* parent) {
  KvTrVecDevice* device = rendererDevice();
  // Follows the order of onModified, but the layer's record is removed and not updated.
  if (device && isLayerOf(model, erased)) {
    device->layerContainer().removeForDrawableLocked(*device, erased);
    return true;
  }
  if (device && onVisualStyleErased(*device, erased))
    return true;
  return Base::onErased(model, erased, parent);
}

// --- Property changes ---------------------------------------------------------------------------------------------

void KvTrVecView::onViewPropertyChanged(ViewPropChange kind) {
  // Notes what has to be sent again and sends nothing itself. As there is no default case,
  // compilers can warn when a new kind is not handled.
  switch (kind) {
    case ViewPropChange::kViewport:
      raiseSyncFlags(kViewportRect);
      break;
    case ViewPropChange::kViewportClip:
      raiseSyncFlags(kClipRegion);
      break;
    case ViewPropChange::kViewportBorder:
      raiseSyncFlags(kBorder);
      break;
    // Camera, lens length and both clip planes share one flag, so a change to one of them has the
    // whole view transform sent again.
    case ViewPropChange::kView:
    case ViewPropChange::kLensLength:
    case ViewPropChange::kFrontClip:
    case ViewPropChange::kBackClip:
      raiseSyncFlags(kViewTransform);
      break;
    case ViewPropChange::kVisibility:
      raiseSyncFlags(kVisibility);
      break;
    case ViewPropChange::kLineweightToDcScale:
      raiseSyncFlags(kLineweightScale);
      break;
    case ViewPropChange::kLineweightEnum:
      raiseSyncFlags(kLineweightTable);
      break;
    case ViewPropChange::kMode:
    case ViewPropChange::kVisualStyle:
      raiseSyncFlags(kVisualStyle);
      break;
    case ViewPropChange::kFrozenLayers:
      // The layer records depend on what each view freezes: the device synchronises them again.
      if (KvGsBaseVectorizeDevice* device = baseDevice())
        device->setFlags(device->flags() | kKvTrDeviceResyncLayers);
      break;
    case ViewPropChange::kAntiAliasing:
      raiseSyncFlags(kAntiAliasing);
      break;
    case ViewPropChange::kBackgroundColor:
      raiseSyncFlags(kBackgroundColor);
      break;
    // These kinds raise no flag here; they are listed to show that this is intended by the switch
    // and not left open.
    case ViewPropChange::kViewport3dClipping:
    case ViewPropChange::kLinetypeScale:
    case ViewPropChange::kBackground:
    case ViewPropChange::kStereo:
    case ViewPropChange::kClearColor:
    case ViewPropChange::kDefaultLighting:
      break;
  }
}

void KvTrVecView::resetForRegeneration() {
  overlayContainer().forEach(kKvTrAllOverlaysMask, [](int, KvGsViewOverlayData& data) {
    if (auto* own = dynamic_cast<TrVecViewOverlayData*>(&data)) {
      own->items.clear();
      // The entries themselves survive, but their ranges go back to 0 together with the cleared
      // items, so none refers to content from before the reset.
      for (DrawOrderEntry& entry : own->entries) {
        entry.mark = kMarkNew;
        entry.start = 0;
        entry.count = 0;
      }
      own->emptyExtents();
    }
  });
  raiseSyncFlags(kRegenerationResend);
  m_firstSyncDone = 0;
  // With the remembered parameters gone, the next sync has nothing to compare with and cannot take
  // them as already sent.
  m_sentViewParams.reset();
  // The border is flagged here just when it is visible, whereas forgetSentState flags it in either
  // case.
  if (isViewportBorderVisible())
    raiseSyncFlags(kBorder);
}

// Drops what the view remembers of the state it has sent, so that it goes out afresh. Unlike
// resetForRegeneration it leaves the overlays' items, entries and extents alone.
void KvTrVecView::forgetSentState() {
  raiseSyncFlags(kRegenerationResend | kVisibility | kBorder);
  m_firstSyncDone = 0;
  m_sentViewParams.reset();
  m_lightingWord = 0;
  m_contextFlags = kUnsentContextFlags;
  m_fadingBytes = kUnsentFadingBytes;
  // With a null identifier, the next prepareViewForUpdate sees a real style as changed and raises
  // kVisualStyle.
  m_visualStyleObjectId = nullptr;
  overlayContainer().forEach(kKvTrAllOverlaysMask, [](int, KvGsViewOverlayData& data) {
    if (auto* own = dynamic_cast<TrVecViewOverlayData*>(&data))
      own->projection = KvGeMatrix3d();
  });
}
