/*
 * Draws a classic view in step with its device. An update is first offered to the device, which is
 * expected to call back while it is updating; only then does the view draw itself. Between
 * beginViewVectorization and endViewVectorization the vectorizer's output runs through a
 * world-to-device transform into the device's geometry, or into a discarding end when the device
 * has none. A captured view state lets a view share another's metafiles if both would show the
 * same picture.
 */
#include "classic/view/KvGsBaseTraditionalView.h"

#include <algorithm>
#include <cmath>

#include "classic/device/KvGsBaseTraditionalDevice.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/rx/KvError.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"

KVGS_DEFINE_MEMBERS(KvGsBaseTraditionalView)

namespace {

// Puts a counter back however the scope is left.
struct DepthScope {
  int& depth;
  explicit DepthScope(int& counter) : depth(counter) { ++depth; }
  ~DepthScope() { --depth; }
};

// The tolerance is relative but never below 1e-10: values near 1,000,000 may differ by 0.0001,
// values near 0 by 1e-10.
bool sameDouble(double a, double b) {
  const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
  return std::fabs(a - b) <= 1e-10 * scale;
}

bool samePoint(const KvGePoint3d& a, const KvGePoint3d& b) {
  return sameDouble(a.x, b.x) && sameDouble(a.y, b.y) && sameDouble(a.z, b.z);
}

}  // namespace

KvGsBaseTraditionalView::KvGsBaseTraditionalView() { m_vectorizer.setUp(*this, *this); }

KvGsBaseTraditionalView::~KvGsBaseTraditionalView() = default;

KvGsBaseTraditionalDevice* KvGsBaseTraditionalView::traditionalDevice() const {
  return dynamic_cast<KvGsBaseTraditionalDevice*>(baseDevice());
}

void KvGsBaseTraditionalView::update() {
  if (KvGsBaseTraditionalDevice* device = traditionalDevice()) {
    // A device that does not bracket its update would send the view back here; it then draws itself.
    if (device->isOnUpdate() || m_askedDevice) {
      KvGsBaseVectorizeViewMT::update();
    } else {
      m_askedDevice = true;
      // Clears the flag on every way out, exceptions included; left set, it would make later
      // updates bypass the device.
      struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
      } reset{m_askedDevice};
      device->updateView(this);
    }
  }
  m_updatedOnce = true;
}

// Yields one thread without a device or its kMtRegen flag. Otherwise the MaxRegenThreads property
// decides, with a default if it is absent and an exception if it is not a KvRxVariant.
unsigned KvGsBaseTraditionalView::maxRegenThreads() const {
  KvGsBaseTraditionalDevice* device = traditionalDevice();
  if (!device || !device->hasFlag(KvGsBaseVectorizeDevice::kMtRegen))
    return 1;
  // Without a metafile cache every entity goes straight into the device's one output geometry, which only one
  // thread may draw into.
  if (directOutputGeometry() && !const_cast<KvGsBaseTraditionalView*>(this)->newGsMetafile())
    return 1;
  const KvSmartPtr<KvRxDictionary> properties = device->properties();
  const KvString key(L"MaxRegenThreads");
  if (!properties || !properties->has(key))
    return kDefaultRegenThreads;
  const KvRxObjectPtr value = properties->getAt(key);
  const auto* variant = dynamic_cast<const KvRxVariant*>(value.get());
  if (!variant)
    throw KvError_NotThatKindOfClass(nullptr, L"KvRxVariant");
  // A count of 0 would leave the regeneration without a worker.
  return std::max<unsigned>(variant->getUInt16(), 1u);
}

// directDevice is null while output is discarded, so traits reach the device only when geometry is
// drawn straight into it.
void KvGsBaseTraditionalView::Vectorizer::onTraitsModified() {
  KvGsBaseVectorizer::onTraitsModified();
  if (directDevice)
    kvgsSetDeviceTraits(directDevice, effectiveTraits());
}

void KvGsBaseTraditionalView::loadViewport() {
  auto* device = dynamic_cast<KvGsBaseTraditionalDevice*>(baseDevice());
  kvgsBeginDeviceViewport(baseDevice(), this, device && device->isClearScreen());
}

void KvGsBaseTraditionalView::drawViewportFrame() { kvgsEndDeviceViewport(baseDevice()); }

KvGiConveyorGeometry* KvGsBaseTraditionalView::directOutputGeometry() const {
  return kvgsDeviceOutputGeometry(baseDevice());
}

void KvGsBaseTraditionalView::beginViewVectorization() {
  // A clone draws for the view it was cloned from, through its own node walk.
  m_vectorizer.setUp(*mainView(), *this);
  m_vectorizer.beginViewVectorization();
  m_directOutput = directOutputGeometry();
  m_vectorizer.directDevice = m_directOutput ? baseDevice() : nullptr;
  m_discard.setDeviation(static_cast<const KvGiDeviation*>(&m_vectorizer));
  m_discard.setDrawContext(&m_vectorizer);
  if (!m_directOutput) {
    // The chain still needs an end when nothing is drawn directly, so the geometry goes to the
    // discarding one.
    m_vectorizer.output().setDestinationGeometry(m_discard);
  } else {
    if (auto* simplifier = dynamic_cast<KvGiGeometrySimplifier*>(m_directOutput)) {
      // The simplifier sits behind the world-to-device transform, so its deviations are in device
      // pixels, the same for all five kinds.
      const double pixels[5] = {kDevicePixelDeviation, kDevicePixelDeviation, kDevicePixelDeviation,
                                kDevicePixelDeviation, kDevicePixelDeviation};
      simplifier->setDeviation(pixels);
      simplifier->setDrawContext(&m_vectorizer);
    }
    // The matrix comes from the main view, so a clone's output lands in the viewport of the view
    // it draws for.
    m_toDevice.setTransform(mainView()->worldToDeviceMatrix());
    m_toDevice.output().setDestinationGeometry(*m_directOutput);
    m_vectorizer.output().setDestinationGeometry(m_toDevice);
  }
  if (mainView()->mode() > k2DOptimized)
    m_changeWord = kNeedsRegen;
}

void KvGsBaseTraditionalView::endViewVectorization() {
  m_changeWord = kNeedsRegen;
  m_vectorizer.endViewVectorization();
  m_directOutput = nullptr;
  if (KvGsBaseTraditionalDevice* device = traditionalDevice())
    device->onViewVectorized();
}

bool KvGsBaseTraditionalView::vectorizeDrawable(const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  // Read before DepthScope raises the depth. A drawable that draws three others through this
  // method thus counts once, not four times.
  const bool topLevel = m_drawDepth == 0;
  bool drawn = false;
  {
    DepthScope nested(m_drawDepth);
    drawn = m_vectorizer.drawDirect(drawable);
  }
  // Clones count into the device of the view they draw for; the device serialises the count and the host's step.
  if (topLevel)
    if (KvGsBaseTraditionalDevice* device = traditionalDevice())
      device->onTopLevelDrawableDrawn();
  return drawn;
}

// With keepGeometry the models keep what they cached for this view. The change word is cleared
// only if the device reports no changed entity; otherwise a value already set is kept and a zero
// becomes kNeedsRegen.
void KvGsBaseTraditionalView::resetForRegen(bool keepGeometry) {
  if (!keepGeometry)
    for (KvGsModel* model : models())
      model->invalidate(this);
  invalidate();
  KvGsBaseTraditionalDevice* device = traditionalDevice();
  if (device && !device->hasEntityChanged())
    m_changeWord = 0;
  else if (m_changeWord == 0)
    m_changeWord = kNeedsRegen;
}

void KvGsBaseTraditionalView::invalidateCachedViewportGeometry() {
  // The device asks the views it takes out of a cache relation to rebuild; that must not come back here.
  if (m_resetting)
    return;
  // The initializer both sets m_resetting and binds the reference to it, and the destructor clears
  // it even if a call below throws.
  struct Reentry {
    bool& flag;
    ~Reentry() { flag = false; }
  } reentry{m_resetting = true};
  // Must precede the call to the device: with an invalid state, adoptCompatibleViewState refuses
  // this view as a primary.
  m_cachedState.valid = false;
  resetForRegen(true);
  if (KvGsBaseTraditionalDevice* device = traditionalDevice())
    device->changeCompatibleCacheViewport(this);
}

KvGsBaseTraditionalView::ViewState KvGsBaseTraditionalView::captureViewState() const {
  ViewState state;
  state.position = position();
  state.target = target();
  state.upVector = upVector();
  state.fieldWidth = fieldWidth();
  state.fieldHeight = fieldHeight();
  state.lensLength = lensLength();
  state.perspective = isPerspective();
  const KvGsDCRect screen = screenRectNorm();
  state.screenWidth = screen.width();
  state.screenHeight = screen.height();
  state.mode = mode();
  state.valid = true;
  return state;
}

// An invalid state matches nothing, not even another invalid one. Lens length counts only in
// perspective. Screen size must agree exactly, but the place on the screen is not compared, so two
// equal viewports side by side can match.
bool KvGsBaseTraditionalView::ViewState::sameAs(const ViewState& other) const {
  return valid && other.valid && samePoint(position, other.position) && samePoint(target, other.target) &&
         samePoint(KvGePoint3d(upVector.x, upVector.y, upVector.z),
                   KvGePoint3d(other.upVector.x, other.upVector.y, other.upVector.z)) &&
         sameDouble(fieldWidth, other.fieldWidth) && sameDouble(fieldHeight, other.fieldHeight) &&
         perspective == other.perspective && (!perspective || sameDouble(lensLength, other.lensLength)) &&
         screenWidth == other.screenWidth && screenHeight == other.screenHeight && mode == other.mode;
}

void KvGsBaseTraditionalView::cacheViewportParams() { m_cachedState = captureViewState(); }

bool KvGsBaseTraditionalView::adoptCompatibleViewState(KvGsTraditionalViewOps& candidate) {
  auto* primary = dynamic_cast<KvGsBaseTraditionalView*>(&candidate);
  if (!primary || primary == this || !primary->m_cachedState.valid)
    return false;
  // This view's live state is compared with the state the primary captured, not with the primary's
  // present one.
  if (!captureViewState().sameAs(primary->m_cachedState))
    return false;
  // Takes the primary's values, not its own nearly equal ones, so that small differences do not
  // add up when this view is a candidate in turn.
  m_cachedState = primary->m_cachedState;
  return true;
}

// The cached view state is not copied, so the clone does not become a cache primary through this
// call.
void KvGsBaseTraditionalView::copySettingsTo(KvGsBaseTraditionalView& clone) const {
  clone.m_mode = m_mode;
  clone.m_overallView = m_overallView;
  clone.m_vectorizer.setRegenType(m_vectorizer.regenType());
}
