// The shader-renderer module's start-up and shut-down, its device and view creation, and its rasterisation bridge.
#include "module/entry/GLES2Module.h"

#include "kvbase/gi/KvGiPsStyles.h"
#include "module/entry/KvGsModuleClassTables.h"
#include "renderer/core/KvTrGL2RenderFactory.h"
#include "renderer/device/KvBaseTrVecView.h"
#include "renderer/device/KvBitmapTrVecDevice.h"
#include "renderer/device/KvGLES2PlatformDevices.h"
#include "renderer/device/KvTrVecDevice.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"

namespace {

// The plot-style linetype set the renderer draws with, and the pixels a unit of its patterns.
constexpr int32_t kPlotLinetypeSet = 0;
// A dash of three pattern units, for example, comes out as six bytes.
constexpr uint32_t kLinetypeUnitPixels = 2;

}  // namespace

KvGsBaseDevice* KvTrVecBaseModule::createInnerDevice() { return createPlatformDevice(); }

KvGsBaseDevice* KvTrVecBaseModule::createInnerBitmapDevice() { return createPlatformBitmapDevice(); }

// After uninitApp both pointers are already empty. If it never ran, the factory still goes before
// the resolver.
GLES2Module::~GLES2Module() {
  m_renderFactory.release();
  m_propertyResolver.release();
}

void GLES2Module::initApp() {
  const std::span<const KvGsClassRow> classes = kvgsShaderClasses();
  // The first three rows are the device, view and material texture classes; the model and storage
  // rows wait until the factory exists. Moving a row across that boundary means changing
  // kClassesBeforeFactory as well.
  kvgsRegisterClasses(classes.first(kClassesBeforeFactory));
  m_renderFactory = KvTrGL2RenderFactory::create(this);
  // KvixGsModel3d has KvixGsModel as its parent, which the classic module registers, so that
  // module must have been started before this one.
  kvgsRegisterClasses(classes.subspan(kClassesBeforeFactory));
  // The renderer's views vectorize with the renderer vectorizer, which packs their geometry into the models.
  KvBaseTrVecView::setVectorizerFactory(&kvTrCreateVectorizer);
}

// The vectorizer hook goes first and the factory last, undoing initApp. The entry point runs this
// before the classic module's shut-down, while the parent classes are still registered.
void GLES2Module::uninitApp() {
  KvBaseTrVecView::setVectorizerFactory(nullptr);
  kvgsDeleteClasses(kvgsShaderClasses());
  releasePropertyResolver();
  m_renderFactory.release();
}

KvTrVectorizerPropertyResolverPtr GLES2Module::propertyResolver() {
  // After releasePropertyResolver the next request makes a new resolver.
  if (!m_propertyResolver)
    m_propertyResolver = kvTrCreatePropertyResolver();
  return m_propertyResolver;
}

void GLES2Module::releasePropertyResolver() { m_propertyResolver.release(); }

KvBaseTrVecDevice* GLES2Module::createPlatformDevice() {
  return createTrDevice(KvPlatformGLES2Device::create(m_renderFactory.get()),
                        KvTrPlatformDeviceInterface::kWindowDefaults);
}

KvBaseTrVecDevice* GLES2Module::createPlatformBitmapDevice() {
  return createTrDevice(KvPlatformBitmapGLES2Device::create(m_renderFactory.get()),
                        KvTrPlatformDeviceInterface::kBitmapDefaults);
}

KvBaseTrVecDevice* GLES2Module::createTrDevice(KvTrPlatformDevicePtr platform, int32_t kind) {
  KvBaseTrVecDevice* device = nullptr;
  // The caller's kind alone picks the device class. The platform's answer further down can change
  // only the defaults, so a window device may end up set up with bitmap defaults.
  if (kind == KvTrPlatformDeviceInterface::kBitmapDefaults)
    device = new KvRxObjectImpl<KvBitmapTrVecDevice>();
  else
    device = new KvRxObjectImpl<KvFinalTrVecDevice>();
  // The device reaches its runtime root through two bases; the holder takes the device's own.
  KvSmartPtr<KvGsBaseDevice> holder(device, kKvRxObjAttach);
  // Without a platform device the renderer device is still returned, but unlinked and with no
  // rendition.
  if (platform) {
    device->setPlatformDevice(platform.get());
    platform->setRenderClient(device);
    // The temporary pointer ends with this statement; the reference in m_propertyResolver keeps
    // the resolver alive.
    platform->setPropertyResolver(propertyResolver().get());
    const int32_t defaultsKind = platform->defaultsKind(device);
    if (defaultsKind == KvTrPlatformDeviceInterface::kWindowDefaults ||
        defaultsKind == KvTrPlatformDeviceInterface::kBitmapDefaults)
      kind = defaultsKind;
    platform->setupDefaults(device, kind);
    // The rendition comes last, when the device is already linked and has its defaults.
    const KvTrVisRenditionPtr rendition = platform->createRendition(device);
    device->setRendition(rendition.get());
  }
  // Gives the first reference to the caller; until here the holder would release the device if a
  // step threw.
  holder.detach();
  return device;
}

KvGsBaseVectorizeView* GLES2Module::createTrView() { return new KvRxObjectImpl<KvBaseTrVecView>(); }

// The old contents of the pattern are replaced. A solid linetype also returns true, so callers
// must look at whether the pattern is empty, not at the result.
bool GLES2Module::rasterizeLinetype(uint32_t linetype, std::vector<uint8_t>& pattern, uint8_t flag) {
  pattern = kvgiGetPsLinetypesManager(kPlotLinetypeSet)
                ->rasterizeLinetype(static_cast<int32_t>(linetype), kLinetypeUnitPixels, flag);
  return true;
}

bool GLES2Module::rasterizeFillstyle(uint32_t fillstyle, std::vector<uint8_t>& pattern, uint32_t first, uint32_t second,
                                     uint8_t flag) {
  pattern =
      kvgiGetPsFillstylesManager()->rasterizeFillstyle(static_cast<int32_t>(fillstyle), 0, 0, first, second, flag);
  return true;
}
