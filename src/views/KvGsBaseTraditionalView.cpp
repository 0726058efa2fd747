#include "views/KvGsBaseTraditionalView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "views/KvGsViewDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeDevice.h"
#include "views/KvGsTransientRecord.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsModel.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvdb/KvDbDatabase.h"
#include "util/KvScopedValue.h"
#include "views/KvGsViewDecorations.h"
#include "views/KvGiContextualColorsEx.h"

KVGS_DEFINE_MEMBERS(KvGsBaseTraditionalView)

namespace {

uint32_t inheritedMark(const KvGiDrawable* drawable) {
  KvGiDrawableAccessory* accessory = KvGiDrawableAccessory::getImpl(drawable);
  return accessory ? accessory->getUnknown(drawable, KvGsBaseTraditionalView::kInheritedMarkWord) : 0;
}

void setInheritedMark(const KvGiDrawable* drawable, uint32_t mark) {
  if (KvGiDrawableAccessory* accessory = KvGiDrawableAccessory::getImpl(drawable))
    accessory->setUnknown(drawable, KvGsBaseTraditionalView::kInheritedMarkWord, mark);
}

// The output geometry's draw modes that the drawing codes choose (the output's own numbering).
constexpr int32_t kDrawModeNormal = 0;
constexpr int32_t kDrawModeFillXor = 2;
constexpr int32_t kDrawModeXor = 3;
constexpr int32_t kDrawModeBackground = 5;

// The draw mode that a drawing code sets, or -1 for none.
int32_t immediateDrawMode(uint32_t output) {
  switch (output) {
    case KvGsTransientCode::kDraw:
      return kDrawModeNormal;
    case KvGsTransientCode::kDrawBackground:
      return kDrawModeBackground;
    case KvGsTransientCode::kXor:
    case KvGsTransientCode::kXorHighlight:
      return kDrawModeXor;
    case KvGsTransientCode::kFillXor:
      return kDrawModeFillXor;
    default:
      return -1;
  }
}

bool isHighlightCode(uint32_t output) {
  return output == KvGsTransientCode::kHighlight || output == KvGsTransientCode::kXorHighlight;
}

}  // namespace

KvGsBaseTraditionalView::KvGsBaseTraditionalView()
    : m_contextualColors(std::make_unique<KvGiContextualColorsEx>(this)) {
  m_vectorizer.owner = this;
  m_vectorizer.setUp(*this, *this);
}

KvGsBaseTraditionalView::~KvGsBaseTraditionalView() = default;

KvGsViewDevice* KvGsBaseTraditionalView::traditionalDevice() const {
  return m_heldDevice ? m_heldDevice : dynamic_cast<KvGsViewDevice*>(baseDevice());
}

KvGsViewDevice* KvGsBaseTraditionalView::holdTraditionalDevice(KvGsViewDevice* device) {
  KvGsViewDevice* const former = m_heldDevice;
  m_heldDevice = device;
  return former;
}

void KvGsBaseTraditionalView::update() {
  if (KvGsViewDevice* device = traditionalDevice()) {
    // A device that does not bracket its update would send the view back here; it then draws itself.
    if (device->isOnUpdate() || m_askedDevice) {
      KvGsBaseVectorizeViewMT::update();
    } else {
      KvScopedValue asked(m_askedDevice, true);
      device->updateView(this);
    }
  }
  m_updatedOnce = true;
}

unsigned KvGsBaseTraditionalView::maxRegenThreads() const {
  KvGsBaseVectorizeDevice* device = traditionalDevice() ? baseDevice() : nullptr;
  if (!device || !device->hasFlag(KvGsBaseVectorizeDevice::kMtRegen))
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

bool KvGsBaseTraditionalView::add(KvGiDrawable* drawable, KvGsModel* model) {
  const KvRxClass* databaseModel = kvrxFindKvRxClass(L"KvixGsModel");
  if (model && !(databaseModel && model->isKindOf(databaseModel)))
    model->invalidate(KvGsModel::kInvalidateAll);
  return KvGsBaseVectorizeViewMT::add(drawable, model);
}

void KvGsBaseTraditionalView::Vectorizer::onTraitsModified() {
  KvGsBaseVectorizer::onTraitsModified();
  if (immediate)
    kvgsSetDeviceTraits(owner->baseDevice(), effectiveTraits());
  else
    owner->onVectorizerTraitsModified();
}

KvGiConveyorGeometry* KvGsBaseTraditionalView::directOutputGeometry() const {
  return kvgsDeviceOutputGeometry(baseDevice());
}

void KvGsBaseTraditionalView::beginViewVectorization() {
  // The device's update loop vectorizes the view without passing its update: either counts as the view's first.
  m_updatedOnce = true;
  // A clone draws for the view it was cloned from, through its own node walk.
  m_vectorizer.setUp(*mainView(), *this);
  m_vectorizer.beginViewVectorization();
  if (mainView()->mode() > k2DOptimized)
    m_changeWord = kNeedsRegen;
  m_vectorizer.setDrawContextFlag(KvGiDrawContextFlag::kDisableLayerTraits, false);
}

void KvGsBaseTraditionalView::endViewVectorization() {
  m_changeWord = kNeedsRegen;
  m_vectorizer.endViewVectorization();
  if (KvGsViewDevice* device = traditionalDevice())
    device->onViewVectorized();
}

bool KvGsBaseTraditionalView::vectorizeDrawable(const KvGiDrawable* drawable) {
  if (!drawable)
    return false;
  const bool topLevel = m_drawDepth == 0;
  // A top-level drawable hands its inherited mark word on to the drawables it draws, for the time they draw.
  if (topLevel)
    m_inheritedMark = inheritedMark(drawable);
  const bool marksNested = !topLevel && m_inheritedMark != 0;
  if (marksNested)
    setInheritedMark(drawable, m_inheritedMark);
  bool drawn = false;
  {
    KvScopedValue depth(m_drawDepth, m_drawDepth + 1);
    drawn = m_vectorizer.drawDirect(drawable);
  }
  if (topLevel) {
    // Clones count into the device of the view they draw for; the device serialises the count and the host's step.
    // The regeneration's progress counts what is drawn in the geometry update and what is recorded: the view itself
    // may record while the screen update plays, whose other draws do not count.
    KvGsViewDevice* device = traditionalDevice();
    if (device && (isClone() || device->isUpdateGeometry() || recordingNode()))
      device->onTopLevelDrawableDrawn();
    m_inheritedMark = 0;
  } else if (marksNested) {
    setInheritedMark(drawable, 0);
  }
  return drawn;
}

void KvGsBaseTraditionalView::drawImmediate(const KvGiDrawable* drawable, uint32_t code, bool) {
  KvGiConveyorGeometry* output = directOutputGeometry();
  if (!drawable || !isVisible() || !output)
    return;
  KvGsBaseVectorizeDevice* device = baseDevice();
  const uint32_t kind = KvGsTransientCode::output(code);
  const auto style = static_cast<int32_t>(KvGsTransientCode::highlightStyle(code));
  KvGsDeviceOutputState saved;
  const bool hasState = kvgsDeviceOutputState(device, saved);
  KvGsDeviceOutputState drawing = saved;
  // Fading belongs to the drawing's entities, not to what is drawn over them.
  drawing.fadingIntensity = 0;
  if (const int32_t mode = immediateDrawMode(kind); mode >= 0)
    drawing.drawMode = mode;
  if (isHighlightCode(kind)) {
    drawing.highlighted = true;
    drawing.highlightStyle = style;
  }
  // The drawable goes past every cache straight into device pixels, and its traits straight to the output.
  KvGiConveyorOutput& vectorizerOutput = m_vectorizer.output();
  KvGiConveyorGeometry& before = vectorizerOutput.destinationGeometry();
  // An output in world coordinates (OpenGL) projects the drawable itself.
  m_toDevice.setTransform(kvgsDeviceOutputInWorld(device) ? KvGeMatrix3d::kIdentity
                                                          : mainView()->worldToDeviceMatrix());
  m_toDevice.output().setDestinationGeometry(*output);
  vectorizerOutput.setDestinationGeometry(m_toDevice);
  struct Restore {
    KvGsBaseTraditionalView& view;
    KvGiConveyorGeometry& destination;
    KvGsBaseVectorizeDevice* device;
    const KvGsDeviceOutputState* state;
    ~Restore() {
      view.m_vectorizer.output().setDestinationGeometry(destination);
      if (state)
        kvgsSetDeviceOutputState(device, *state);
    }
  } restore{*this, before, device, hasState ? &saved : nullptr};
  if (hasState)
    kvgsSetDeviceOutputState(device, drawing);
  KvScopedValue immediate(m_vectorizer.immediate, true);
  m_vectorizer.drawDirect(drawable);
}

void KvGsBaseTraditionalView::drawInViewport(const KvGiDrawable* drawable, uint32_t code, bool flag) {
  if (!drawable || !isVisible())
    return;
  loadViewport();
  drawImmediate(drawable, code, flag);
  drawViewportFrame();
}

bool KvGsBaseTraditionalView::isDrawDragging() const {
  const KvGsViewDevice* device = traditionalDevice();
  return device && device->isDrawDragging();
}

bool KvGsBaseTraditionalView::subDoDraw(uint32_t drawableFlags, const KvGiDrawable* drawable) {
  return m_vectorizer.baseDoDraw(drawableFlags, drawable);
}

const KvGiContextualColors* KvGsBaseTraditionalView::contextualColors() const { return m_contextualColors.get(); }

uint16_t KvGsBaseTraditionalView::windowId() const { return static_cast<uint16_t>(getClientViewInfo().windowNumber); }

void KvGsBaseTraditionalView::invalidateModelsForThisView() {
  for (KvGsModel* model : models()) {
    // What goes is released by the next geometry update, on its workers, instead of here one metafile at a time.
    std::optional<KvGsBaseModel::RetireScope> retiring;
    if (auto* base = kvrxCast<KvGsBaseModel>(model))
      retiring.emplace(*base);
    model->invalidate(this);
  }
}

void KvGsBaseTraditionalView::resetForRegen(bool keepGeometry) {
  // Either way the metafiles recorded for this view go; without keepGeometry the view is invalid as a whole too.
  invalidateModelsForThisView();
  invalidate();
  KvGsViewDevice* device = traditionalDevice();
  if (device && !device->hasEntityChanged())
    m_changeWord = 0;
  else if (m_changeWord == 0)
    m_changeWord = kNeedsRegen;
  (void)keepGeometry;
}

void KvGsBaseTraditionalView::invalidateCachedViewportGeometry() {
  // The device asks the views it takes out of a cache relation to rebuild; that must not come back here.
  if (m_resetting)
    return;
  KvScopedValue reentry(m_resetting, true);
  resetForRegen(true);
  if (KvGsViewDevice* device = traditionalDevice())
    device->changeCompatibleCacheViewport(this);
}

bool KvGsBaseTraditionalView::modelExtents(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  for (const RootDrawable& root : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    if (!model)
      continue;
    const uint32_t localId = localViewportId(model);
    KvGeExtents3d part;
    if (auto* container = KvGsContainerNode::cast(model->drawableGsNode(root.drawable.get()))) {
      if (container->realExtents(localId, part) && part.isValidExtents())
        extents.addExt(part);
    } else if (auto* entity = dynamic_cast<KvGsEntityNode*>(model->drawableGsNode(root.drawable.get()))) {
      if (entity->extents(localId, part) && part.isValidExtents())
        extents.addExt(part);
    }
  }
  return extents.isValidExtents();
}

bool KvGsBaseTraditionalView::drawableNodeExtents(const KvGiDrawable* drawable, KvGeExtents3d& extents) const {
  if (!drawable)
    return false;
  for (KvGsModel* shown : models()) {
    auto* model = kvrxCast<KvGsBaseModel>(shown);
    KvGsNode* node = model ? model->drawableGsNode(drawable) : nullptr;
    if (!node)
      continue;
    const uint32_t localId = localViewportId(model);
    KvGeExtents3d found;
    if (auto* container = KvGsContainerNode::cast(node)) {
      if (!container->realExtents(localId, found))
        return false;
    } else if (auto* entity = dynamic_cast<KvGsEntityNode*>(node)) {
      if (!entity->extents(localId, found))
        return false;
    } else {
      return false;
    }
    extents = found;
    return true;
  }
  return false;
}

bool KvGsBaseTraditionalView::highlightedExtents(KvGeExtents3d& extents) const {
  extents = KvGeExtents3d();
  for (const RootDrawable& root : rootDrawables()) {
    auto* model = kvrxCast<KvGsBaseModel>(root.model);
    auto* container = model ? KvGsContainerNode::cast(model->drawableGsNode(root.drawable.get())) : nullptr;
    KvGeExtents3d part;
    if (container && container->getHLEntityExtents(localViewportId(model), part) && part.isValidExtents())
      extents.addExt(part);
  }
  return extents.isValidExtents();
}

void KvGsBaseTraditionalView::eyeViewportCorners(KvGePoint2d& lowerLeft, KvGePoint2d& upperRight) const {
  lowerLeft = {-fieldWidth() / 2.0, -fieldHeight() / 2.0};
  upperRight = {fieldWidth() / 2.0, fieldHeight() / 2.0};
}

bool KvGsBaseTraditionalView::viewHelperExtents(KvGeExtents3d& extents) const {
  if (modelExtents(extents))
    return true;
  bool kernelDevice = false;
  if (traditionalDevice()) {
    const KvSmartPtr<KvRxDictionary> properties = baseDevice()->properties();
    const KvString key(L"KernelDevice");
    if (properties && properties->has(key)) {
      const auto* variant = dynamic_cast<const KvRxVariant*>(properties->getAt(key).get());
      kernelDevice = variant && variant->type() == KvVariant::Type::kBool && variant->getBool();
    }
  }
  const KvGiContext* context = userGiContext();
  const auto* database = context ? static_cast<const KvDbDatabase*>(context->database()) : nullptr;
  if (!kernelDevice && database) {
    extents = isPaperSpaceView() ? KvGeExtents3d(database->pextmin(), database->pextmax())
                                 : KvGeExtents3d(database->extmin(), database->extmax());
    if (extents.isValidExtents())
      return true;
  }
  // The view's field, taken into world coordinates.
  KvGePoint2d lowerLeft, upperRight;
  eyeViewportCorners(lowerLeft, upperRight);
  const KvGeMatrix3d eyeToWorld = eyeToWorldMatrix();
  extents = KvGeExtents3d();
  extents.addPoint(eyeToWorld * KvGePoint3d(lowerLeft.x, lowerLeft.y, 0.0));
  extents.addPoint(eyeToWorld * KvGePoint3d(upperRight.x, upperRight.y, 0.0));
  return true;
}

void KvGsBaseTraditionalView::copySettingsTo(KvGsBaseTraditionalView& clone) const {
  clone.m_mode = m_mode;
  clone.m_overallView = m_overallView;
  clone.m_vectorizer.setRegenType(m_vectorizer.storedRegenType());
}
