// The module's graphics kernels.
#include "module/kernels/KvixGsGraphicsKernel.h"

#include <algorithm>
#include <vector>

#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnSystem.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/KvDbObjectId.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "devices/classic/KvGsClassCreator.h"
#include "kvbase/gs/KvGsBaseModule.h"

#include "module/kernels/KvWindowClientSize.h"

namespace {

// Turns a request for a view, device, model or context into an object set up for use. The public
// methods fix the sequence and call virtual makers, which the base kernel answers through its
// module and the other two kernels through their class creators. A new device first passes through
// adoptDevice, then takes its window's properties and size if it has a window, and last its
// background and palette. A null from a maker ends the sequence and reaches the caller.
constexpr uint32_t kRgbMask = 0x00FFFFFFu;
constexpr int32_t kBackgroundElement = 0;

// The view is initialised without a device. A null view, or one that is no KvGsViewImpl, fails the
// cast and is returned as it came.
KvGsView* initView(KvGsView* view, const KvGsClientViewInfo* info, bool enableLayerVisibilityPerView) {
  if (auto* impl = dynamic_cast<KvGsViewImpl*>(view))
    impl->init(nullptr, info, enableLayerVisibilityPerView);
  return view;
}

KvGsView* creatorView(KvGsClassCreator* creator, KvGsBaseModule* module) {
  KvGsBaseVectorizeView* view = creator ? creator->view() : nullptr;
  // The module is set here, before createView goes on to initialise the view.
  if (view != nullptr)
    view->setBaseModule(module);
  return view;
}

}  // namespace

KvSmartPtr<KvGiDrawable> openDrawableForModel(KvGiObjectId id) {
  try {
    KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(KvDbObjectId(id), KvDb::OpenMode::kForRead, true);
    // A KvError thrown in this block becomes null, so an object that cannot be opened does not
    // send an exception through the model that called back.
    return KvSmartPtr<KvGiDrawable>(object.get());
  } catch (const KvError&) {
    return nullptr;
  }
}

KvGsModel* KvixGsGraphicsKernel::createModel(int kind, bool withCallback) {
  if (kind != kStandardModel && kind != kModelWithoutViewCaches)
    return nullptr;
  auto* model = new KvRxObjectImpl<KvGsBaseModel>();
  if (withCallback)
    model->setOpenDrawableFn(openDrawableForModel);
  return model;
}

KvGsView* KvixGsGraphicsKernel::createView(const KvGsClientViewInfo* info, bool enableLayerVisibilityPerView,
                                           bool preview) {
  return initView(makeView(preview), info, enableLayerVisibilityPerView);
}

KvGsView* KvixGsGraphicsKernel::makeView(bool preview) {
  return preview ? m_module->createPreviewView() : m_module->createView();
}

KvGsDevice* KvixGsGraphicsKernel::makeDevice() { return m_module->createDevice(); }

KvGsDevice* KvixGsGraphicsKernel::makeBitmapDevice() { return m_module->createBitmapDevice(); }

void KvixGsGraphicsKernel::adoptDevice(KvGsBaseDevice* device, bool bitmap) {
  // The base and OpenGL families leave their bitmap devices' block support alone.
  if (!bitmap)
    device->setSupportBlocks(false);
}

KvGsDevice* KvixGsGraphicsKernel::createDevice(void* windowHandle, uint32_t kind) {
  if (kind == kOffScreenDevice)
    return createOffScreenDevice();
  // Kinds other than 1 and 2 are treated as a window device, not refused.
  if (kind == kNoDevice)
    return nullptr;
  KvGsDevice* device = makeDevice();
  if (device == nullptr)
    return nullptr;
  if (KvGsBaseDevice* base = KvGsBaseDevice::cast(device))
    adoptDevice(base, false);
  // Without a handle the device gets no window properties and no size, but still its background
  // and palette.
  if (windowHandle != nullptr) {
    if (KvSmartPtr<KvRxDictionary> props = device->properties()) {
      // Device families differ in their properties, so each one is written only if the dictionary
      // has it. The handle travels as a 64-bit integer.
      if (props->has(L"WindowHWND"))
        props->putAt(L"WindowHWND", makeInt64Variant(reinterpret_cast<intptr_t>(windowHandle)).get());
      if (props->has(L"KernelDevice"))
        props->putAt(L"KernelDevice", makeBoolVariant(true).get());
    }
    int32_t width = 0;
    int32_t height = 0;
    kvgsWindowClientSize(windowHandle, width, height);
    // An 800 by 600 window is passed as (0, 800, 600, 0); without a window system the size is zero
    // and all four values are 0.
    device->onSize(KvGsDCRect(0, width, height, 0));
  }
  applyBackgroundAndPalette(device);
  return device;
}

KvGsDevice* KvixGsGraphicsKernel::createOffScreenDevice() {
  KvGsDevice* device = makeBitmapDevice();
  if (device == nullptr)
    return nullptr;
  if (KvGsBaseDevice* base = KvGsBaseDevice::cast(device))
    adoptDevice(base, true);
  applyBackgroundAndPalette(device);
  return device;
}

void KvixGsGraphicsKernel::applyBackgroundAndPalette(KvGsDevice* device) const {
  CJnSystem* host = CJnSystem::instance();
  CJnDisplayColors* colors = host != nullptr ? host->displayColors() : nullptr;
  if (colors != nullptr)
    device->setBackgroundColor(colors->backgroundColor(kBackgroundElement) & kRgbMask);
  // The colour is read back from the device, so that without host colours the palette still
  // matches the background the device already has. The mask clears the top byte: 0xFF336699
  // becomes 0x00336699.
  const uint32_t background = device->getBackgroundColor() & kRgbMask;
  // The zero fill gives every entry a defined value when there is no standard palette for this
  // background.
  std::vector<uint32_t> palette(kPaletteSize, 0u);
  if (const uint32_t* standard = kvcmDispPalette(background))
    std::copy(standard, standard + kPaletteSize, palette.begin());
  // This must follow the copy, which would otherwise overwrite entry 0 with the standard palette's
  // colour.
  palette[0] = background;
  device->setLogicalPalette(palette.data(), kPaletteSize);
}

KvSmartPtr<KvGiContext> KvixGsGraphicsKernel::createDefaultContext() {
  KvRxClass* cls = KvGiDefaultContextEx::desc();
  KvRxObject* object = cls != nullptr ? cls->create() : nullptr;
  auto* context = dynamic_cast<KvGiContext*>(object);
  if (context == nullptr) {
    // An object of the wrong class is freed here, as nobody else holds it; deleting null does
    // nothing.
    delete object;
    return nullptr;
  }
  // Attaching hands the new object's first reference to the smart pointer. Adding another would
  // keep the context alive for good.
  return KvSmartPtr<KvGiContext>(context, kKvRxObjAttach);
}

void KvixGsGraphicsKernel::addReactor(KvGsReactor* reactor) { m_module->addReactor(reactor); }

void KvixGsGraphicsKernel::removeReactor(KvGsReactor* reactor) { m_module->removeReactor(reactor); }

KvixGsGraphicsKernelOpenGL::KvixGsGraphicsKernelOpenGL(KvGsBaseModule* module) : KvixGsGraphicsKernel(module) {}

// The preview flag has no effect in this family: both kinds of view come from the same creator.
KvGsView* KvixGsGraphicsKernelOpenGL::makeView(bool) { return creatorView(kvgsOpenGLCreator(), module()); }

KvGsDevice* KvixGsGraphicsKernelOpenGL::makeDevice() {
  KvGsClassCreator* creator = kvgsOpenGLCreator();
  return creator ? creator->device() : nullptr;
}

KvGsDevice* KvixGsGraphicsKernelOpenGL::makeBitmapDevice() {
  KvGsClassCreator* creator = kvgsOpenGLCreator();
  return creator ? creator->bitmapDevice() : nullptr;
}

// The module makes the devices' views, so that views made by the device are the module's own.
void KvixGsGraphicsKernelOpenGL::adoptDevice(KvGsBaseDevice* device, bool bitmap) {
  // The module is set only if it differs, so a device that already has it is left alone.
  if (device->baseModule() != module())
    device->setBaseModule(module());
  KvixGsGraphicsKernel::adoptDevice(device, bitmap);
}

KvixGsGraphicsKernelSelfDraw::KvixGsGraphicsKernelSelfDraw(KvGsBaseModule* module) : KvixGsGraphicsKernel(module) {}

KvGsView* KvixGsGraphicsKernelSelfDraw::makeView(bool) { return creatorView(kvgsSelfDrawCreator(), module()); }

KvGsDevice* KvixGsGraphicsKernelSelfDraw::makeDevice() {
  KvGsClassCreator* creator = kvgsSelfDrawCreator();
  return creator ? creator->device() : nullptr;
}

KvGsDevice* KvixGsGraphicsKernelSelfDraw::makeBitmapDevice() {
  KvGsClassCreator* creator = kvgsSelfDrawCreator();
  return creator ? creator->bitmapDevice() : nullptr;
}

void KvixGsGraphicsKernelSelfDraw::adoptDevice(KvGsBaseDevice* device, bool) {
  if (device->baseModule() != module())
    device->setBaseModule(module());
  // Unlike the other two families, this one switches block support off for bitmap devices as well,
  // which is why the flag is ignored.
  device->setSupportBlocks(false);
}
