// The vectorize view's conveyor, its choice between recording and drawing straight to the device, and its metafile
// operations. The view-state record and the limits are in KvGsVectorizeViewLimits.cpp.
// Sections: construction, cloning and modes; output attachment and clipping; the view-vectorization bracket (play
// settings, conveyor, direct output, large-coordinate offset, viewport load and frame); traits and highlight
// changes; owner-drawn objects and text; metafile operations and transforms.
#include "views/KvGsVectorizeView.h"

#include <algorithm>
#include <cmath>

#include "views/KvGsViewDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "kvbase/gi/vectorizer/KvGiConveyorGeometry.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/text/KvGiTextBasis.h"
#include "kvbase/gi/text/KvGiTextStyle.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbAnnotationPE.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/annotations/KvDbTable.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "metafile/base/KvMfGeometryContainer.h"
#include "metafile/base/KvMfGeometryProcessor.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "util/KvScopedValue.h"

KVGS_DEFINE_MEMBERS(KvGsVectorizeView)

namespace {

// The host settings that records read while they play, as the host holds them now.
KvMfPlaySettings hostPlaySettings() {
  KvMfPlaySettings settings;
  if (const KvDbHostApplicationServices* services = kvdbHostApplicationServices()) {
    settings.gripColor = KvCmEntityColor::fromIndex(uint16_t(services->gripColor()));
    settings.gripSize = services->gripSize();
    settings.highlightWhileFilling = services->highlightWhileFilling() != 0;
  }
  if (const CJnSystem* system = CJnSystem::instance()) {
    uint32_t color = 0;
    const CJnDisplayColors* colors = system->displayColors();
    if (colors && colors->itemColor(int32_t(CJnColorItem::kHighlightFrame), color))
      settings.highlightFrameColor = KvCmEntityColor::fromHostColor(color);
    const CJnSettings* host = system->settings();
    settings.obliqueDeviceText = host && host->obliqueTrueTypeText() != 0;
  }
  return settings;
}

KvMfGeometryContainer* asContainer(const KvRxObject* object) {
  return const_cast<KvMfGeometryContainer*>(kvrxCast<KvMfGeometryContainer>(object));
}

}  // namespace

KvGsVectorizeView::KvGsVectorizeView() {
  // Each node's input is fed by the previous node's output.
  m_perspective.input().addSourceNode(m_clipper.output());
  m_xform.input().addSourceNode(m_perspective.output());
  m_hlRemover.input().addSourceNode(m_xform.output());
  // The front comes from its runtime class, which the module registers while it is loaded; without it the view
  // records nothing and draws straight to the device.
  const KvRxClass* frontClass = kvrxFindKvRxClass(L"KvGiMetafilerEx");
  KvRxObjectPtr front(frontClass ? frontClass->create() : nullptr, kKvRxObjAttach);
  m_front = kvrxCast<KvGiMetafilerEx>(front.get());
}

KvGsVectorizeView::~KvGsVectorizeView() = default;

KvRxObject* KvGsVectorizeView::clone() const {
  auto* copy = new KvRxObjectImpl<KvGsVectorizeView>();
  copySettingsTo(*copy);
  copy->m_twoDMetafiles = m_twoDMetafiles;
  return copy;
}

void KvGsVectorizeView::setView(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& upVector,
                                double fieldWidth, double fieldHeight, Projection) {
  KvGsBaseTraditionalView::setView(position, target, upVector, fieldWidth, fieldHeight, kParallel);
}

KvGsViewDeviceTraits KvGsVectorizeView::deviceTraits() const {
  KvGsViewDeviceTraits traits;
  KvGsViewDevice* device = traditionalDevice();
  traits.hasDevice = device != nullptr;
  if (device) {
    traits.is3dSupported = device->is3dSupported();
    traits.isOptimized2dSupported = device->isOptimized2dSupported();
  }
  return traits;
}

KvGiRegenType KvGsVectorizeView::vectorizerRegenType() const { return storedRegenType(); }

bool KvGsVectorizeView::storeMode(const KvGsModeChoice& choice) {
  if (choice.mode == m_mode && choice.regenType == vectorizerRegenType())
    return false;
  m_was2dOptimized = m_mode == k2DOptimized;
  m_mode = choice.mode;
  vectorizer().setRegenType(choice.regenType);
  invalidate();
  return true;
}

void KvGsVectorizeView::setMode(RenderMode mode) { storeMode(kvgsVectorizeViewMode(mode, deviceTraits())); }

void KvGsVectorizeView::setTransientDrawMark(bool on) {
  m_vectorizationState &= ~(kKvMfViewFillPass | kKvMfViewOtherPass);
  if (on)
    m_vectorizationState |= kKvMfViewOtherPass;
}

bool KvGsVectorizeView::exchangeWas2dOptimized(bool value) { return std::exchange(m_was2dOptimized, value); }

KvGsMetafileKind KvGsVectorizeView::metafileKind() const { return kvgsVectorizeMetafileKind(m_twoDMetafiles); }

bool KvGsVectorizeView::hasMetafileData(const KvRxObject* object) {
  const KvMfGeometryContainer* container = asContainer(object);
  return container && !container->isEmpty();
}

void KvGsVectorizeView::setVectorizerEyeToOutput(const KvGeMatrix3d& transform) {
  vectorizer().setEyeToOutputTransform(transform);
}

bool KvGsVectorizeView::deviceUpdatesGeometry() const {
  const KvGsViewDevice* device = traditionalDevice();
  return m_geometryPass || (device && device->isUpdateGeometry());
}

bool KvGsVectorizeView::isOutputAttached() const { return kvgsIsOutputAttached(directOutputGeometry()); }

void KvGsVectorizeView::updateGeometry() {
  // The geometry pass only records: nothing of it is drawn straight to the device.
  KvScopedValue pass(m_geometryPass, true);
  KvGsBaseTraditionalView::updateGeometry();
}

void KvGsVectorizeView::setupClipping() {
  bool clipFront = false, clipBack = false;
  double front = 0.0, back = 0.0;
  vectorizer().getFrontAndBackClipValues(clipFront, clipBack, front, back);
  if (isPerspective()) {
    // Nothing nearer than 0.9 of the focal length in front of the target reaches the projection.
    const double limit = 0.9 * focalLength();
    front = clipFront ? std::min(front, limit) : limit;
    clipFront = true;
    m_perspective.setDeviation(static_cast<const KvGiDeviation*>(&vectorizer()));
    m_perspective.setDrawContext(&vectorizer());
    // The camera sits at the focal length on the eye z axis, looking down it.
    m_perspective.setPerspective(KvGePoint3d(0.0, 0.0, focalLength()), KvGeVector3d(0.0, 0.0, -1.0),
                                 focalLength() - front);
  } else {
    m_perspective.setParallel();
  }
  while (m_clipper.isActive())
    m_clipper.popBoundary();
  if (clipFront || clipBack)
    m_clipper.pushBoundary({}, KvGeMatrix3d::kIdentity, clipFront, front, clipBack, back);
  m_clipper.setDeviation(static_cast<const KvGiDeviation*>(&vectorizer()));
  m_clipper.setDrawContext(&vectorizer());
}

void KvGsVectorizeView::takePlaySettings() {
  // The host's singletons are read once, before the regeneration workers start; a worker's clone copies the value.
  if (isClone()) {
    if (const auto* main = dynamic_cast<const KvGsVectorizeView*>(mainView()))
      setPlaySettings(main->playSettings());
    return;
  }
  setPlaySettings(hostPlaySettings());
}

void KvGsVectorizeView::onRecordedWhilePlayed() {
  if (isMetafileCacheEnabled())
    checkSceneLimits();
}

void KvGsVectorizeView::beginViewVectorization() {
  // A vectorization that an exception cut short never ended: its writer and connections go first.
  if (m_vectorizing)
    disconnectConveyor();
  m_vectorizing = true;
  vectorizer().setDrawContextFlag(KvGiDrawContextFlag::kDrawingDirect, true);
  KvGsBaseTraditionalView::beginViewVectorization();
  installTextNotifier();
  setupClipping();
  vectorizer().output().setDestinationGeometry(KvGiEmptyGeometry::kVoid);

  const RenderMode mainMode = mainView()->mode();
  const bool useMetafiles = isMetafileCacheEnabled() || isClone();
  m_twoDMetafiles = kvgsRecordsTwoDMetafiles(mainMode, vectorizerRegenType(), isPerspective());
  // The main view prepares the shared state before the regeneration workers start: when it runs as the first
  // worker itself, its clones are reading that state (the device's outputs, the cached record) at the same time.
  const bool asWorker = !isClone() && vectThreadIndex() >= 0;
  // Only the main view switches the device's outputs; clones draw into metafiles.
  KvGsViewDevice* device = traditionalDevice();
  if (!isClone() && !asWorker && device)
    device->setOpenGLOutput(mainMode > k2DOptimized);

  if (!asWorker)
    takePlaySettings();
  if (useMetafiles && !asWorker) {
    checkSceneLimits();
    // The record that two-dimensional metafiles are recorded against is made here, before any worker needs it,
    // rather than by the first recording: a worker's clone only copies it.
    if (!isClone() && m_twoDMetafiles)
      cacheViewportRecord();
  }
  captureViewState(m_currentState);
  m_currentState.valid = true;
  fillFastTransform();
  m_usingFront = m_front && m_front->setupForView(*this, useMetafiles);
  connectConveyor();
  updateRegenWindow();

  // Hidden lines are removed in software only by devices that offer it, for hidden-line mode; the classic devices
  // here offer none.
  m_hlRemover.setEnabled(deviceTraits().usesSoftwareHLR && mainMode == kHiddenLine);
  m_hlRemover.setDeviation(static_cast<const KvGiDeviation*>(&vectorizer()));
  m_hlRemover.setDrawContext(&vectorizer());
  m_hlRemover.output().setDestinationGeometry(KvGiEmptyGeometry::kVoid);
  decideDirectOutput();
  updateXlineNRayClipper();
  // Under a large-coordinate offset the OpenGL output takes eye coordinates, which single precision still holds.
  if (m_largeCoordinateOffset && kvgsDeviceOutputInWorld(baseDevice()))
    m_xform.setTransform(KvGeMatrix3d::kIdentity);
}

void KvGsVectorizeView::connectConveyor() {
  const KvGsViewDevice* device = traditionalDevice();
  // The OpenGL output projects itself: it takes world coordinates (eye coordinates under a large-coordinate offset,
  // which the output then applies as its model-view transform).
  const bool toWorld = device && device->isOpenGLOutput() && kvgsDeviceOutputInWorld(baseDevice());
  const KvGeMatrix3d eyeToScreen = toWorld ? eyeToWorldMatrix() : eyeToScreenMatrix();
  if (m_usingFront) {
    m_xform.setTransform(eyeToScreen);
    return;
  }
  // Without a recording writer the vectorizer's output reaches the clipper through the view's own world-to-eye
  // node. With nothing between that needs eye coordinates, it maps straight to the screen.
  m_eyeInput.input().addSourceNode(vectorizer().output());
  m_clipper.input().addSourceNode(m_eyeInput.output());
  const bool direct = !m_clipper.isActive() && !isPerspective() && !(device && device->isOpenGLOutput());
  m_eyeInput.setTransform(direct ? eyeToScreen * viewingMatrix() : viewingMatrix());
  m_xform.setTransform(direct ? KvGeMatrix3d::kIdentity : eyeToScreen);
}

void KvGsVectorizeView::decideDirectOutput() {
  m_largeCoordinateOffset = false;
  m_offsetMatrix = KvGeMatrix3d::kIdentity;
  m_directOutput = false;
  KvGiConveyorGeometry* output = directOutputGeometry();
  if (!output || isClone() || !isOutputAttached() || m_directOutputSuppressed || deviceUpdatesGeometry())
    return;
  m_directOutput = true;
  decideLargeCoordinateOffset();
  if (auto* simplifier = dynamic_cast<KvGiGeometrySimplifier*>(output)) {
    // An output in world coordinates breaks curves by the view's own deviation; one in pixels by the view's
    // deviations turned into pixels.
    if (kvgsDeviceOutputInWorld(baseDevice())) {
      simplifier->setDeviation(static_cast<const KvGiDeviation*>(&vectorizer()));
    } else {
      double pixels[kKvGiDeviationTypeCount], own[kKvGiDeviationTypeCount];
      fillDeviations(pixels, own, true);
      simplifier->setDeviation(pixels);
    }
    simplifier->setDrawContext(&vectorizer());
  }
  m_hlRemover.output().setDestinationGeometry(*output);
}

void KvGsVectorizeView::updateXlineNRayClipper() {
  if (m_directOutputSuppressed)
    return;
  if (auto* output = m_directOutput ? dynamic_cast<KvGiGeometrySimplifier*>(directOutputGeometry()) : nullptr) {
    // The output takes device pixels, or world (eye, under an offset) coordinates that it projects itself. The
    // rectangle reaches a pixel beyond the screen, so that no line end shows.
    KvGeMatrix3d toDevice = KvGeMatrix3d::kIdentity;
    if (kvgsDeviceOutputInWorld(baseDevice()))
      toDevice = m_largeCoordinateOffset ? eyeToScreenMatrix() : eyeToScreenMatrix() * viewingMatrix();
    const KvGsDCRect screen = screenRect();
    output->setInfiniteLineClip(toDevice, KvGePoint2d(screen.m_min.x - 1.0, screen.m_min.y - 1.0),
                                KvGePoint2d(screen.m_max.x + 1.0, screen.m_max.y + 1.0));
  }
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  KvGiGeometrySimplifier* processor = writer ? writer->processor() : nullptr;
  if (!processor)
    return;
  // Recorded geometry arrives in world coordinates.
  if (m_cachedState.valid && mainView()->mode() == k2DOptimized && m_maxViewExtents.isValidExtents()) {
    processor->setInfiniteLineClip(m_cachedState.worldToEye, m_maxViewExtents.minPoint(), m_maxViewExtents.maxPoint());
    return;
  }
  const KvGePoint2d half(fieldWidth() / 2.0, fieldHeight() / 2.0);
  processor->setInfiniteLineClip(viewingMatrix(), KvGePoint2d(-half.x, -half.y), half);
}

void KvGsVectorizeView::decideLargeCoordinateOffset() {
  KvGsViewDevice* device = traditionalDevice();
  if (!device || !device->isOpenGLOutput())
    return;
  const KvGeMatrix3d product = screenMatrix() * projectionMatrix() * viewingMatrix();
  double step = 0.0;
  for (int axis = 0; axis < 3; ++axis)
    step = std::max(step, precisionStep(product(axis, 3)));
  if (step >= 1.0) {
    m_largeCoordinateOffset = true;
    m_offsetMatrix = viewingMatrix();
  }
}

bool KvGsVectorizeView::extraOutputTransform(KvGeMatrix3d& transform) const {
  if (!m_largeCoordinateOffset)
    return false;
  transform = m_offsetMatrix;
  return true;
}

void KvGsVectorizeView::loadViewport() {
  if (KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr)
    writer->setPlayTarget(this);
  if (!m_directOutput)
    return;
  auto* device = traditionalDevice();
  const KvGiContext* context = userGiContext();
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  const bool drawingLights = database && !database->defaultLighting() && !isPaperSpaceView();
  kvgsSetDeviceDefaultLighting(baseDevice(), !drawingLights);
  kvgsBeginDeviceViewport(baseDevice(), this, device && device->isClearScreen());
  if (drawingLights)
    handDrawingLights(*database);
  kvgsSetDeviceTraits(baseDevice(), vectorizer().effectiveTraits());
  // The viewport opened unfaded; the drawing's entities fade while the device fades them.
  vectorizer().setFadingIntensity(entityFading());
}

int32_t KvGsVectorizeView::testDrawableFlags(const KvGiDrawable* drawable, uint32_t query) const {
  namespace Q = KvGsDrawableQuery;
  const KvGsViewDevice* device = traditionalDevice();
  if (!drawable) {
    switch (query) {
      case Q::kHighlightWhileFilling: {
        const KvDbHostApplicationServices* services = kvdbHostApplicationServices();
        if (mainView()->mode() != k2DOptimized || !services)
          return 1;
        return services->highlightWhileFilling();
      }
      case Q::kDeviceFlag:
        return device && device->deviceFlag() ? 1 : 0;
      case Q::kDisplayOptStatus:
        return device ? device->getDisplayOptStatus() : 0;
      default:
        return 0;
    }
  }
  const KvRxClass* type = drawable->isA();
  const bool table = type == KvDbTable::desc();
  if (query == Q::kBlockTableRecord)
    return type == KvDbBlockTableRecord::desc() ? 1 : 0;
  if (query == Q::kTable)
    return table ? int32_t(Q::kTable) : 0;
  if (const auto* reference = kvrxCast<KvDbBlockReference>(drawable)) {
    const KvDbAnnotativeObjectPE* annotative = KvDbAnnotativeObjectPE::of(reference);
    if (annotative && annotative->annotative(reference)) {
      const KvDbPaperOrientationPE* paper = KvDbPaperOrientationPE::of(reference);
      return paper && paper->paperOrientation(reference) ? Q::kAnnotative | Q::kPaperOriented : Q::kAnnotative;
    }
  }
  return table ? Q::kAnnotative : 0;
}

int32_t KvGsVectorizeView::entityFading() const {
  const KvGsBaseVectorizeDevice* device = baseDevice();
  const KvDbHostApplicationServices* services = kvdbHostApplicationServices();
  if (!device || !device->getFadingEntity() || !services)
    return 0;
  return std::clamp<int32_t>(services->entityFadingIntensity(), 0, 100);
}

void KvGsVectorizeView::updateFaded() {
  if (m_directOutput)
    kvgsSetDeviceFading(baseDevice(), vectorizer().fadingIntensity());
}

// The lights of model space that are on, in drawing order, go to the output before anything is drawn, so that
// every face is lit by all of them.
void KvGsVectorizeView::handDrawingLights(const KvDbDatabase& database) {
  kvdbForEachLightOn(database, [&](const KvDbLight& light) {
    switch (light.kind()) {
      case KvDbLight::Kind::kPoint:
        kvgsAddDevicePointLight(baseDevice(), light.pointTraits());
        break;
      case KvDbLight::Kind::kSpot:
        kvgsAddDeviceSpotLight(baseDevice(), light.spotTraits());
        break;
      case KvDbLight::Kind::kDistant:
        kvgsAddDeviceDistantLight(baseDevice(), light.distantTraits());
        break;
    }
  });
}

void KvGsVectorizeView::drawViewportFrame() {
  if (m_directOutput)
    kvgsEndDeviceViewport(baseDevice());
}

void KvGsVectorizeView::disconnectConveyor() {
  m_directOutput = false;
  if (m_front)
    m_front->endForView(*this);
  if (!m_usingFront) {
    m_eyeInput.input().removeSourceNode(vectorizer().output());
    m_clipper.input().removeSourceNode(m_eyeInput.output());
  }
  m_usingFront = false;
}

void KvGsVectorizeView::endViewVectorization() {
  if (m_hlRemover.isEnabled())
    m_hlRemover.flush();
  disconnectConveyor();
  m_currentState.valid = false;
  m_fastTransform.valid = false;
  removeTextNotifier();
  m_changeWord = kNeedsRegen;
  m_extraWord = kNeedsRegen;
  KvGsBaseTraditionalView::endViewVectorization();
  vectorizer().setDrawContextFlag(KvGiDrawContextFlag::kDrawingDirect, false);
  m_vectorizing = false;
  m_largeCoordinateOffset = false;
}

void KvGsVectorizeView::onVectorizerTraitsModified() {
  KvGsBaseVectorizer& v = vectorizer();
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  if (writer && writer->isRecording()) {
    writer->setPendingTraits(v.lastTraitsChange(), &v.effectiveTraits(), v.byBlockTraits(), nullptr, nullptr);
    return;
  }
  if (m_directOutput)
    kvgsSetDeviceTraits(baseDevice(), v.effectiveTraits());
}

void KvGsVectorizeView::onHighlightChanged(bool on) {
  if (!m_directOutput)
    return;
  KvGsDeviceOutputState state;
  if (!kvgsDeviceOutputState(baseDevice(), state))
    return;
  uint32_t word = 0;
  vectorizer().highlightFlags(&word);
  state.highlighted = on;
  state.highlightStyle = on ? static_cast<int32_t>(word) : 0;
  kvgsSetDeviceOutputState(baseDevice(), state);
}

void KvGsVectorizeView::drawOwnerDraw(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v,
                                      const KvGiSelfGdiDrawable* drawable, bool deviceAligned, bool allowClipping) {
  if (m_directOutputSuppressed)
    return;
  KvGsBaseVectorizer& v2 = vectorizer();
  const KvGeMatrix3d modelToWorld = v2.getModelToWorldTransform();
  const KvGePoint3d worldOrigin = modelToWorld * origin;
  KvGeVector3d worldU = u, worldV = v;
  worldU.transformBy(modelToWorld);
  worldV.transformBy(modelToWorld);
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  if (writer && writer->isRecording()) {
    v2.onTraitsModified();
    if (writer->metafilerKind() == KvMfMetafilerBase::kOpt2d) {
      // The 2D metafile keeps owner-drawn objects as screen rectangles only.
      KvGeVector3d onScreenU = worldU, onScreenV = worldV;
      onScreenU.transformBy(m_front->transformStack().base().matrix);
      onScreenV.transformBy(m_front->transformStack().base().matrix);
      const bool straight =
          (onScreenU.isParallelTo(KvGeVector3d::kXAxis) && onScreenV.isParallelTo(KvGeVector3d::kYAxis)) ||
          (onScreenU.isParallelTo(KvGeVector3d::kYAxis) && onScreenV.isParallelTo(KvGeVector3d::kXAxis));
      if (!straight)
        return;
    }
    if (KvMfGeometryProcessor* processor = writer->processor())
      processor->ownerDrawRecord(worldOrigin, worldU, worldV, drawable, deviceAligned, allowClipping);
    return;
  }
  if (m_directOutput) {
    v2.onTraitsModified();
    kvgsDeviceOwnerDraw(baseDevice(), this, worldOrigin, worldU, worldV, drawable, deviceAligned, allowClipping);
  }
}

void KvGsVectorizeView::installTextNotifier() {
  auto* context = kvrxCast<KvGiDefaultContextEx>(vectorizer().context());
  if (!context)
    return;
  m_textNotifier.orient(vectorizer().getWorldToEyeTransform());
  // The clones of a multithreaded regeneration share the main view's context: only the main view writes it.
  if (!isClone())
    context->setTextProcNotify(&m_textNotifier, &m_textNotifier);
}

void KvGsVectorizeView::removeTextNotifier() {
  m_textNotifier.clearOrientation();
  // Every context that holds the notifier lets it go: a context outliving the view must not keep a pointer into it.
  auto* context = kvrxCast<KvGiDefaultContextEx>(vectorizer().context());
  if (!isClone() && context && context->textProcNotify() == &m_textNotifier)
    context->clearTextProcNotify();
}

int32_t KvGsVectorizeView::TextNotifier::mode() const { return int32_t(m_view.mode()); }

void KvGsVectorizeView::TextNotifier::orient(const KvGeMatrix3d& worldToEye) {
  const KvGeVector3d xColumn(worldToEye(0, 0), worldToEye(1, 0), worldToEye(2, 0));
  const KvGeVector3d zColumn(worldToEye(0, 2), worldToEye(1, 2), worldToEye(2, 2));
  alongWorldZ = zColumn.isCodirectionalTo(KvGeVector3d::kZAxis);
  xAlongWorldX = xColumn.isCodirectionalTo(KvGeVector3d::kXAxis);
  angle = alongWorldZ && xAlongWorldX ? 0.0 : std::atan2(xColumn.y, xColumn.x);
}

void KvGsVectorizeView::TextNotifier::clearOrientation() {
  alongWorldZ = false;
  angle = 0.0;
}

bool KvGsVectorizeView::TextNotifier::textBegin(const KvGiTextStyle& style, bool deviceText) {
  KvMfMetafilerBase* writer = m_view.m_front ? m_view.m_front->current() : nullptr;
  if (writer && writer->isRecording()) {
    m_view.m_front->beginTtfText(style, deviceText);
    return true;
  }
  if (m_view.m_directOutput) {
    kvgsBeginDeviceText(m_view.baseDevice(), style, deviceText);
    m_deviceRun = true;
  }
  return false;
}

void KvGsVectorizeView::TextNotifier::onText(const KvGePoint3d&, const KvGeVector3d& direction,
                                             const KvGeVector3d& upVector, const wchar_t*, int32_t) {
  if (!m_deviceRun)
    return;
  const KvGeMatrix3d toDevice = m_view.worldToDeviceMatrix() * m_view.vectorizer().getModelToWorldTransform();
  kvgsSetupDeviceTextGlyphs(m_view.baseDevice(), toDevice * direction, toDevice * upVector);
}

bool KvGsVectorizeView::TextNotifier::textEnd() {
  if (m_deviceRun) {
    m_deviceRun = false;
    kvgsEndDeviceText(m_view.baseDevice());
    return false;
  }
  KvMfMetafilerBase* writer = m_view.m_front ? m_view.m_front->current() : nullptr;
  if (!writer || !writer->isRecording())
    return false;
  m_view.m_front->endTtfText();
  return true;
}

bool KvGsVectorizeView::vectorizeText(const KvGePoint3d& at, const KvGeVector3d& normal, const KvGeVector3d& direction,
                                      const wchar_t* message, int32_t length, bool raw, const KvGiTextStyle& style) {
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  const bool recording = writer && writer->isRecording();
  if (length == 0 || !message || (!recording && !m_directOutput))
    return vectorizerText(at, normal, direction, message, length, raw, style);
  KvGiContext* context = vectorizer().context();
  style.loadStyleRec(context ? context->database() : nullptr);
  if (!style.isTtfFont())
    return vectorizerText(at, normal, direction, message, length, raw, style);
  // The text may be drawn as a device font only when the view looks down on the world XY plane (from below the
  // font would show mirrored), the context is the module's own, the text is neither mirrored nor set with a big
  // font, and it lies in a plane parallel to the XY plane.
  const auto* contextEx = kvrxCast<KvGiDefaultContextEx>(context);
  m_textNotifier.screenText = m_textNotifier.alongWorldZ && contextEx && contextEx->isConstructed() &&
                              !style.isBackward() && !style.isUpsideDown() && !style.isVertical() &&
                              style.bigFontFileName().empty() &&
                              (normal.isZeroLength() || normal.isParallelTo(KvGeVector3d::kZAxis));
  m_textNotifier.textBegin(style, m_textNotifier.screenText);
  struct EndText {
    TextNotifier& notifier;
    ~EndText() { notifier.textEnd(); }
  } endText{m_textNotifier};
  // Drawn straight, the output geometry's text run chooses between a font and glyph outlines by the text's pixel
  // size and placement, from its basis mapped to the device.
  KvGeVector3d along, up;
  kvgiCalculateTextBasis(normal, direction, style.textSize(), style.xScale(), style.obliquingAngle(),
                         style.isBackward(), style.isUpsideDown(), along, up);
  m_textNotifier.onText(at, along, up, message, length);
  return vectorizerText(at, normal, direction, message, length, raw, style);
}

KvRxObjectPtr KvGsVectorizeView::newGsMetafile() {
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  if (!writer)
    return nullptr;
  return KvRxObjectPtr(writer->newContainer());
}

void KvGsVectorizeView::beginMetafile(KvRxObject* metafile) {
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  KvMfGeometryContainer* container = asContainer(metafile);
  if (!writer || !container)
    return;
  m_highlightedAtRecording = vectorizer().isHighlighted();
  if (!m_front->isConnected()) {
    if (writer->metafilerKind() == KvMfMetafilerBase::kOpt2d && !m_cachedModel)
      m_cachedModel = rootDrawables().empty() ? nullptr : rootDrawables().front().model;
    m_front->connectForRecording(*this, static_cast<const KvGiDeviation*>(&vectorizer()));
  }
  writer->beginRecording(container);
}

void KvGsVectorizeView::endMetafile(KvRxObject* metafile) {
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  KvMfGeometryContainer* container = asContainer(metafile);
  if (!writer || !container)
    return;
  writer->endRecording(container);
  if (!m_front->updatesGeometry())
    m_front->updateTransform(*this);
}

KvGsBaseVectorizeView::MetafileLine KvGsVectorizeView::metafileLine(const KvRxObject* metafile,
                                                                    const KvGeExtents3d& extents) const {
  // The class itself, as a pick's trials take it (pickedContainer): a class derived from it may try its records
  // its own way.
  if (!metafile || metafile->isA() != KvMfGeoContainerOpt2d::desc())
    return {};
  KvGePoint3d ends[2];
  KvGsMarker marker = kKvGiNoMarker;
  if (!static_cast<const KvMfGeoContainerOpt2d*>(metafile)->isOneLine(ends, &marker))
    return {};
  MetafileLine line;
  line.corner = KvGsEntityNode::lineCornerOf(extents, ends);
  if (line.corner != KvGsEntityNode::kNoLineCorner)
    line.marker = KvGsEntityNode::lineMarkerOf(marker);
  return line;
}

void KvGsVectorizeView::playMetafile(const KvRxObject* metafile) {
  KvMfMetafilerBase* writer = m_front ? m_front->current() : nullptr;
  KvMfGeometryContainer* container = writer && metafile ? playedContainer(metafile) : nullptr;
  if (container)
    writer->playCached(container, this);
}

void KvGsVectorizeView::playMetafileInPlace(const KvRxObject* metafile) {
  const KvGsEntityNode* node = nodeInPlace();
  if (node && m_pickTrials.opt2d && reportsDecidedLine(*node, localIdInPlace()))
    return;
  playMetafile(metafile);
}

// Nearly every metafile that a redraw or a pick plays is of one class: one whose cast answered the object itself
// before (the last such class of the redraws, or the one a pick's trials found, pickedContainer) needs no cast.
KvMfGeometryContainer* KvGsVectorizeView::playedContainer(const KvRxObject* metafile) {
  const KvRxClass* cls = metafile->isA();
  if (cls && (cls == m_pickTrials.containerClass || cls == m_playedContainerClass.load(std::memory_order_relaxed)))
    return static_cast<KvMfGeometryContainer*>(const_cast<KvRxObject*>(metafile));
  KvMfGeometryContainer* container = asContainer(metafile);
  if (cls && container && static_cast<const KvRxObject*>(container) == metafile)
    m_playedContainerClass.store(cls, std::memory_order_relaxed);
  return container;
}

void KvGsVectorizeView::pushMetafileTransform(const KvGeMatrix3d& matrix, uint32_t flags) {
  if (m_front)
    m_front->pushMetafileTransform(matrix, flags);
}

void KvGsVectorizeView::popMetafileTransform(uint32_t flags) {
  if (m_front)
    m_front->popMetafileTransform(flags);
}

const KvGeMatrix3d& KvGsVectorizeView::metafileTransform() const {
  return m_front ? m_front->metafileTransform() : KvGeMatrix3d::kIdentity;
}
