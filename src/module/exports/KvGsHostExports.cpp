// The exported functions of the current drawing's graphics. Each finds the current drawing surface through the
// host (current document, its first view, that view's graphics manager, the manager's surface) and answers its
// empty value at any missing link.
#include "kvgs/KvgsHostExports.h"

#include <cmath>
#include <new>

#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnSystem.h"
#include "model/contexts/KvGiDefaultContextEx.h"
#include "module/exports/KvGiImageDrawable.h"
#include "module/service/KvixGraphicsManager.h"
#include "surface/KvGsDrawingSurface.h"
#include "util/KvNumbers.h"

namespace {

// Gives a host access to the graphics of its drawing: views by viewport number, the manager, view
// and display measures, draw hooks and overlaid images. The helpers build on one another, from
// document to manager to surface to view, and each passes a null on, so an export need only test
// the last result. Nothing found is cached, so a call follows whichever document is current at
// that moment. When a query answers false, its output arguments are left unwritten, and callers
// must test the result before reading them. A group of exports touches no drawing at all and
// answers a constant.
CJnDocument* currentDocument() {
  CJnSystem* host = CJnSystem::instance();
  CJnDocumentManager* documents = host ? host->documentManager() : nullptr;
  return documents ? documents->curDocument() : nullptr;
}

KvixGraphicsManager* managerOf(CJnDocument* document) {
  CJnView* view = document ? document->viewHolder().firstView() : nullptr;
  return view ? KvixGraphicsManager::of(view->graphicsManager()) : nullptr;
}

KvGsDrawingSurface* surfaceOf(CJnDocument* document) {
  KvixGraphicsManager* manager = managerOf(document);
  return manager ? manager->surface() : nullptr;
}

KvGsDrawingSurface* currentSurface() { return surfaceOf(currentDocument()); }

KvGsView* numberedView(int viewport) {
  KvGsDrawingSurface* surface = currentSurface();
  return surface ? surface->viewForViewportNumber(viewport) : nullptr;
}

KvGsViewImpl* numberedViewImpl(int viewport) { return kvrxCast<KvGsViewImpl>(numberedView(viewport)); }

// A given document is used as it stands, and only null selects the current one. If the given
// document has no surface, the result is null; there is no second try with the current document.
KvGsBaseDevice* hookDevice(CJnDocument* document) {
  KvGsDrawingSurface* surface = surfaceOf(document ? document : currentDocument());
  return surface ? KvGsBaseDevice::cast(surface->device()) : nullptr;
}

}  // namespace

// Only a null host view leads to the current document's manager; a given view is answered with
// null.
KVGS_API KvGsManager* kvgsGetGsManager(CJnView* hostView) { return hostView ? nullptr : kvgsGetCurrentGsManager(); }

KVGS_API KvGsManager* kvgsGetCurrentGsManager() { return managerOf(currentDocument()); }

// The four view getters share one lookup, so the flag and the kernel descriptor have no influence
// on which view comes back.
KVGS_API KvGsView* kvgsGetGsView(int viewport, bool) { return numberedView(viewport); }
KVGS_API KvGsView* kvgsGetCurrentKvGsView(int viewport) { return numberedView(viewport); }
KVGS_API KvGsView* kvgsGetCurrent3dKvGsView(int viewport) { return numberedView(viewport); }
KVGS_API KvGsView* kvgsObtainKvGsView(int viewport, const KvGsKernelDescriptor&) { return numberedView(viewport); }

KVGS_API KvGsModel* kvgsGetGsModel(KvGiTransientDrawingMode, int, int) { return nullptr; }
KVGS_API KvGsModel* kvgsGetGsModel(KvGsGraphicsKernel*, KvDbDatabase*) { return nullptr; }
KVGS_API void kvgsSetGsModel(KvGiTransientDrawingMode, int, int, KvGsModel*) {}
KVGS_API KvGsModel* kvgsGetGsHighlightModel(KvDbDatabase*) { return nullptr; }
KVGS_API void kvgsSetGsHighlightModel(KvDbDatabase*, KvGsModel*) {}
// The model array and the count are not written, so a caller must not read them after the false
// result.
KVGS_API bool kvgsGetActiveModels(KvGsGraphicsKernel*, KvGsModel**, int*) { return false; }
KVGS_API bool kvgsGetActiveModels(KvDbDatabase*, KvGsModel**, int*) { return false; }
KVGS_API bool kvgsGetActiveGraphicsKernels(KvGsGraphicsKernel**, int*) { return false; }

KVGS_API bool kvgsGetViewParameters(int viewport, KvGsView* view) {
  KvGsViewImpl* source = numberedViewImpl(viewport);
  if (!source || !view)
    return false;
  // Both views are known to exist here: the numbered one is the source, the caller's one is the
  // argument.
  source->viewParameters(view);
  return true;
}

KVGS_API bool kvgsSetViewParameters(int, const KvGsView*, bool, bool) { return false; }
KVGS_API bool kvgsGetOrthoViewParameters(int, int, double*, double*) { return false; }

KVGS_API bool kvgsGetViewportInfo(int viewport, int& minX, int& minY, int& maxX, int& maxY) {
  KvGsViewImpl* view = numberedViewImpl(viewport);
  if (!view)
    return false;
  KvGsDCRect rect;
  view->getViewport(rect);
  // The corners go out as the view reports them. They are not normalized as in kvgsDisplayImage,
  // so a caller should not count on the minimum being the smaller value.
  minX = rect.m_min.x;
  minY = rect.m_min.y;
  maxX = rect.m_max.x;
  maxY = rect.m_max.y;
  return true;
}

// Size and density come from different objects: the size is that of the whole device, the density
// that of the active view. Both must be found before the first output is written.
KVGS_API bool kvgsGetDisplayInfo(int& width, int& height, int& pixelsPerUnitX, int& pixelsPerUnitY) {
  KvGsDrawingSurface* surface = currentSurface();
  auto* view = surface ? kvrxCast<KvGsViewImpl>(surface->activeView()) : nullptr;
  auto* device = view ? kvrxCast<KvGsBaseVectorizeDevice>(view->device()) : nullptr;
  if (!device)
    return false;
  KvGsDCRect size;
  device->getSize(size);
  KvGePoint2d density;
  // The density is measured at the view's target, so in a perspective view it holds for that point
  // and not for other depths.
  view->getNumPixelsInUnitSquare(view->target(), density, true);
  width = std::abs(size.m_max.x - size.m_min.x);
  // The absolute difference makes the result independent of the corner order: y values of 600 and
  // 0 give a height of 600, just as 0 and 600 do.
  height = std::abs(size.m_max.y - size.m_min.y);
  // The density is rounded to whole pixels, so a view zoomed far out, with 0.2 pixels per unit,
  // reports 0. Callers must not divide by it unchecked.
  pixelsPerUnitX = roundToInt32(density.x);
  pixelsPerUnitY = roundToInt32(density.y);
  return true;
}

KVGS_API bool kvgsGetLensLength(int viewport, double& length) {
  KvGsViewImpl* view = numberedViewImpl(viewport);
  if (!view)
    return false;
  length = view->lensLength();
  return true;
}

KVGS_API bool kvgsSetLensLength(int viewport, const double& length) {
  KvGsViewImpl* view = numberedViewImpl(viewport);
  if (!view)
    return false;
  view->setLensLength(length);
  return true;
}

KVGS_API bool kvgsSetView2D(int) { return false; }
KVGS_API void kvgsWriteViewToUndoController(int) {}
KVGS_API void* kvgsCreate2DViewLimitManager(int) { return nullptr; }
KVGS_API void kvgsDestroy2DViewLimitManager(void*) {}

KVGS_API uint32_t kvgsGetHighlightColor() { return 0; }
KVGS_API void kvgsSetHighlightColor(uint32_t) {}
KVGS_API uint32_t kvgsGetHighlightLinePattern() { return 0; }
KVGS_API void kvgsSetHighlightLinePattern(uint32_t) {}
KVGS_API uint32_t kvgsGetHighlightLineWeight() { return 0; }
KVGS_API void kvgsSetHighlightLineWeight(uint32_t) {}
KVGS_API uint32_t kvgsGetHighlightStyle() { return 0; }
KVGS_API void kvgsSetHighlightStyle(uint32_t) {}

// A null hook is refused before any lookup. False can mean a null hook, no device, or a device
// that did not accept the hook.
KVGS_API bool kvgsAddDrawHook(CJnDocument* document, KvgsDrawHookFn hook) {
  KvGsBaseDevice* device = hook ? hookDevice(document) : nullptr;
  return device && device->addDrawHook(hook);
}

KVGS_API bool kvgsRemoveDrawHook(CJnDocument* document, KvgsDrawHookFn hook) {
  KvGsBaseDevice* device = hook ? hookDevice(document) : nullptr;
  return device && device->removeDrawHook(hook);
}

KVGS_API bool kvgsSetCustomUpdateMethod(void*) { return false; }
KVGS_API void kvgsRedrawShortTermGraphics(int) {}
KVGS_API bool kvgsRemoveAnonymousGraphics(int) { return false; }

// Lays a copy of the caller's pixels over the view and leaves the drawable with the surface. A
// width or height below 1 still answers true: the drawable is then registered without pixels and
// draws nothing.
KVGS_API bool kvgsDisplayImage(int viewport, int x, int y, int width, int height, const void* pixels, int transparent) {
  KvGsDrawingSurface* surface = pixels ? currentSurface() : nullptr;
  KvGsViewImpl* view = surface ? kvrxCast<KvGsViewImpl>(surface->viewForViewportNumber(viewport)) : nullptr;
  KvGiTransientManager* manager = view ? surface->transientManager() : nullptr;
  if (!manager)
    return false;
  // The image's first pixel sits at (x, y) from the view's top left corner; device rows grow downwards.
  const KvGsDCRect screen = view->screenRect().normalized();
  // With the view's top left corner at (100, 50), an offset of x = 10 and y = 20 gives the device
  // point (110, 70).
  KvGePoint3d position(double(screen.m_min.x) + x, double(screen.m_min.y) + y, 0.0);
  // The drawable stores a world point, so the device point goes back through the inverse matrix.
  // The image therefore stays at that place in the drawing when the view moves later.
  position.transformBy(view->worldToDeviceMatrix().inverse());
  KvSmartPtr<KvGiImageDrawable> image;
  try {
    // Creating the drawable also copies the pixels, so the caller's buffer is not needed after the
    // call. Running out of memory becomes a false result instead of an exception that leaves the
    // exported function.
    image = KvRxObjectImpl<KvGiImageDrawable>::createObject(width, height, transparent, position, pixels);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The two kinds of module differ in drawing mode and in the id they use. The shader branch takes
  // the id from the view's client information and requests the redraw itself; the other branch
  // passes the caller's viewport number and requests none.
  if (surface->isGles2Module()) {
    const uint32_t ids[] = {static_cast<uint32_t>(view->getClientViewInfo().viewportId)};
    manager->addTransient(image.get(), KvGiTransientDrawingMode::kDirectShortTerm, 1, ids);
    surface->invalidateRect(nullptr);
    surface->postRedraw(nullptr, 1, false);
  } else {
    const uint32_t ids[] = {static_cast<uint32_t>(viewport)};
    manager->addTransient(image.get(), KvGiTransientDrawingMode::kDirectTopmost, 0, ids);
  }
  // The surface keeps the image until it drops the drawables it owns; on shader windows too, so that none leaks.
  surface->adoptTransientImage(image.detach());
  return true;
}

KVGS_API KvGsScreenShot* kvgsGetScreenShot(int viewport) {
  numberedView(viewport);
  return nullptr;
}

KVGS_API void kvgsSetViewportRenderFlag(int) {}
KVGS_API bool kvgsDrawableCached(const void*) { return false; }
KVGS_API bool kvgsDrawableErased(const void*) { return false; }
KVGS_API bool kvgsDrawableModified(const void*) { return false; }

KVGS_API KvGiTransientManager* kvgiGetTransientManager() {
  KvGsDrawingSurface* surface = currentSurface();
  return surface ? surface->transientManager() : nullptr;
}

// Without a current surface the call has no effect, and the caller is not told.
KVGS_API void kvgiSetTransientManager(KvGiTransientManager* manager) {
  if (KvGsDrawingSurface* surface = currentSurface())
    surface->setTransientManager(manager);
}

// Works on the context passed in and not on the current drawing. A context of another class gives
// 0, which cannot be told from a context whose flags are all clear.
KVGS_API uint32_t kvgiContextHostFlags(const KvGiContext* context) {
  const auto* module = kvrxCast<KvGiDefaultContextEx>(context);
  return module ? module->hostFlags() : 0;
}
