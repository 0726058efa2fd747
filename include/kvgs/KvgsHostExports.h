// The exported functions through which the host and other modules reach the graphics of the current drawing: its
// managers and views, view parameters, the transient-graphics manager, draw hooks and an image laid over a view.
// "Current" follows the host: the current document, its first view, that view's graphics manager and the manager's
// drawing surface; at any missing link an export answers its empty value (false, null, 0 or nothing) and never
// throws. A viewport number names a view of the surface's current layout (viewForViewportNumber).
//
// Several exports keep a place in the host's interface without doing anything: each is marked "constant" and
// answers the same for any arguments, null pointers included.
#pragma once

#include <cstdint>

#include "kvbase/gi/KvGiTransientManager.h"
#include "kvgs/KvgsExport.h"

class CJnDocument;
class CJnView;
class KvDbDatabase;
class KvGiContext;
class KvGsDevice;
class KvGsGraphicsKernel;
class KvGsKernelDescriptor;
class KvGsManager;
class KvGsModel;
class KvGsView;
// A picture of a view; no export makes one.
class KvGsScreenShot;

using KvgsDrawHookFn = void (*)(const KvGsView* view);

extern "C" {
// Managers, views and models.
// The current document's first view's manager; null for any non-null host view.
KVGS_API KvGsManager* kvgsGetGsManager(CJnView* hostView);
KVGS_API KvGsManager* kvgsGetCurrentGsManager();
// The numbered view of the current surface; the flag changes nothing.
KVGS_API KvGsView* kvgsGetGsView(int viewport, bool create);
KVGS_API KvGsView* kvgsGetCurrentKvGsView(int viewport);
KVGS_API KvGsView* kvgsGetCurrent3dKvGsView(int viewport);
// The descriptor changes nothing.
KVGS_API KvGsView* kvgsObtainKvGsView(int viewport, const KvGsKernelDescriptor& descriptor);
// Constant null (also the overload for a kernel and a database below).
KVGS_API KvGsModel* kvgsGetGsModel(KvGiTransientDrawingMode mode, int subMode, int viewport);
// Constant: nothing.
KVGS_API void kvgsSetGsModel(KvGiTransientDrawingMode mode, int subMode, int viewport, KvGsModel* model);
KVGS_API KvGsModel* kvgsGetGsHighlightModel(KvDbDatabase* database);
KVGS_API void kvgsSetGsHighlightModel(KvDbDatabase* database, KvGsModel* model);
// Constant false (also the overload for a database below).
KVGS_API bool kvgsGetActiveModels(KvGsGraphicsKernel* kernel, KvGsModel** models, int* count);
KVGS_API bool kvgsGetActiveGraphicsKernels(KvGsGraphicsKernel** kernels, int* count);

// View parameters.
// Copies the numbered view's camera, viewport and modes into the given view; false when the numbered view is
// missing or not a view of the base library's kind.
KVGS_API bool kvgsGetViewParameters(int viewport, KvGsView* view);
// Constant false.
KVGS_API bool kvgsSetViewParameters(int viewport, const KvGsView* view, bool regen, bool transition);
KVGS_API bool kvgsGetOrthoViewParameters(int viewport, int orthoView, double* direction, double* up);
// The numbered view's viewport in device pixels: minimum x, minimum y, maximum x, maximum y.
KVGS_API bool kvgsGetViewportInfo(int viewport, int& minX, int& minY, int& maxX, int& maxY);
// The active view's device size in pixels and its pixels per drawing unit at its target, rounded.
KVGS_API bool kvgsGetDisplayInfo(int& width, int& height, int& pixelsPerUnitX, int& pixelsPerUnitY);
KVGS_API bool kvgsGetLensLength(int viewport, double& length);
KVGS_API bool kvgsSetLensLength(int viewport, const double& length);
// Constant false.
KVGS_API bool kvgsSetView2D(int viewport);
// Constant: nothing.
KVGS_API void kvgsWriteViewToUndoController(int viewport);
// Constant null.
KVGS_API void* kvgsCreate2DViewLimitManager(int viewport);
// Constant: nothing.
KVGS_API void kvgsDestroy2DViewLimitManager(void* manager);

// Highlighting; all constant (nothing, or 0).
KVGS_API uint32_t kvgsGetHighlightColor();
KVGS_API void kvgsSetHighlightColor(uint32_t color);
KVGS_API uint32_t kvgsGetHighlightLinePattern();
KVGS_API void kvgsSetHighlightLinePattern(uint32_t pattern);
KVGS_API uint32_t kvgsGetHighlightLineWeight();
KVGS_API void kvgsSetHighlightLineWeight(uint32_t weight);
KVGS_API uint32_t kvgsGetHighlightStyle();
KVGS_API void kvgsSetHighlightStyle(uint32_t style);

// Drawing and transient graphics.
// The hook is called with each view of the document's window after the view is drawn (document null: the current
// one). False for a null hook, one already added (or, to remove, not added), or at any missing link.
KVGS_API bool kvgsAddDrawHook(CJnDocument* document, KvgsDrawHookFn hook);
KVGS_API bool kvgsRemoveDrawHook(CJnDocument* document, KvgsDrawHookFn hook);
// Constant false.
KVGS_API bool kvgsSetCustomUpdateMethod(void* method);
// Constant: nothing.
KVGS_API void kvgsRedrawShortTermGraphics(int viewport);
// Constant false.
KVGS_API bool kvgsRemoveAnonymousGraphics(int viewport);
// Lays width x height pixels (4 bytes each, blue, green, red, alpha, row after row from the top) over the numbered
// view with the first pixel at device point (x, y) from the view's top left, one image pixel per device pixel, until
// the window switches layouts (or zooms or pans). transparent: the alpha bytes blend the image in. False for null
// pixels, at any missing link, or when the size does not fit in memory; a width or height below 1 lays an empty
// image and answers true.
KVGS_API bool kvgsDisplayImage(int viewport, int x, int y, int width, int height, const void* pixels, int transparent);
// Constant null (the view is looked up and not used).
KVGS_API KvGsScreenShot* kvgsGetScreenShot(int viewport);
KVGS_API void kvgsSetViewportRenderFlag(int viewport);
// Constant false.
KVGS_API bool kvgsDrawableCached(const void* drawable);
KVGS_API bool kvgsDrawableErased(const void* drawable);
KVGS_API bool kvgsDrawableModified(const void* drawable);
// The current surface's transient manager; null without a surface.
KVGS_API KvGiTransientManager* kvgiGetTransientManager();
// The surface keeps its own manager: no effect.
KVGS_API void kvgiSetTransientManager(KvGiTransientManager* manager);
// The host-flag word of one of the module's graphics contexts; 0 for any other context and for null.
KVGS_API uint32_t kvgiContextHostFlags(const KvGiContext* context);
}

// The exports' types, for a host that finds them by name in the loaded library.
using KvgiGetTransientManagerFn = decltype(&kvgiGetTransientManager);
using KvgsDisplayImageFn = decltype(&kvgsDisplayImage);

// The overloads with C++ linkage.
KVGS_API KvGsModel* kvgsGetGsModel(KvGsGraphicsKernel* kernel, KvDbDatabase* database);
KVGS_API bool kvgsGetActiveModels(KvDbDatabase* database, KvGsModel** models, int* count);
