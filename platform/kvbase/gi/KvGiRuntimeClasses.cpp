// The runtime classes of the graphics-interface interfaces. Their descriptors register on first use.
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/simplifier/KvGiFill.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/traits/KvGiLayerTraitsTaker.h"
#include "kvbase/gi/vectorizer/KvGiLinetypeTaker.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/gi/raster/KvGiRasterImage.h"
#include "kvbase/gi/KvGiSelectProc.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/KvGiTransientManager.h"
#include "kvbase/gi/KvGiViewport.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

// Links each class to its parent in the runtime-class chain through the second macro argument,
// while the third names a function that creates an object, or is null. The two concrete fills pass
// such a function; the classes listed before them pass null. Casts to the two Ex interfaces go
// through dynamic_cast instead of that chain. The rest supplies a layer's starting traits and the
// destructors that the headers only declare.
KVRX_DEFINE_MEMBERS(KvGiDrawable, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiCommonDraw, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiWorldDraw, KvGiCommonDraw, nullptr)
KVRX_DEFINE_MEMBERS(KvGiViewportDraw, KvGiCommonDraw, nullptr)
KVRX_DEFINE_MEMBERS(KvGiGeometry, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiWorldGeometry, KvGiGeometry, nullptr)
KVRX_DEFINE_MEMBERS(KvGiViewportGeometry, KvGiGeometry, nullptr)
KVRX_DEFINE_MEMBERS(KvGiSubEntityTraits, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiSubEntityTraitsEx, KvGiSubEntityTraits, nullptr)
KVRX_DEFINE_MEMBERS(KvGiViewport, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiContext, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiContextEx, KvGiContext, nullptr)
KVRX_DEFINE_MEMBERS(KvGiDefaultContext, KvGiContextEx, nullptr)
KVRX_DEFINE_MEMBERS(KvGiContextForDbDatabase, KvGiDefaultContext, nullptr)
KVRX_DEFINE_MEMBERS(KvGiFill, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiPolyline, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiSelfGdiDrawable, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiRasterImage, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiMaterialTextureData, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiSelectProcBase, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvGiSelectProc, KvGiSelectProcBase, nullptr)

namespace {
// Declared ahead because the two macros that follow name these functions before their bodies
// appear.
KvRxObject* newHatchPattern();
KvRxObject* newGradientFill();
}  // namespace
KVRX_DEFINE_MEMBERS(KvGiHatchPattern, KvGiFill, newHatchPattern)
KVRX_DEFINE_MEMBERS(KvGiGradientFill, KvGiFill, newGradientFill)

namespace {
// detach takes the object out of the temporary smart pointer, which would otherwise release it at
// the end of the statement; the caller takes over that reference.
KvRxObject* newHatchPattern() { return KvRxObjectImpl<KvGiHatchPattern>::createObject().detach(); }
KvRxObject* newGradientFill() { return KvRxObjectImpl<KvGiGradientFill>::createObject().detach(); }
}  // namespace

// Vectorizers implement the traits beside several other runtime interfaces, so the runtime-class chain alone cannot
// tell; the language's cast can.
KvGiSubEntityTraitsEx* KvGiSubEntityTraitsEx::safeCast(KvGiSubEntityTraits* traits) {
  // Null traits give null, and so do traits without the Ex interface, so callers must test the
  // result.
  return dynamic_cast<KvGiSubEntityTraitsEx*>(traits);
}

// As with the traits, a plain context answers null here rather than failing.
KvGiContextEx* KvGiContextEx::cast(KvGiContext* context) { return dynamic_cast<KvGiContextEx*>(context); }
const KvGiContextEx* KvGiContextEx::cast(const KvGiContext* context) {
  return dynamic_cast<const KvGiContextEx*>(context);
}

KVRX_DEFINE_MEMBERS(KvGiLayerTraitsTaker, KvGiSubEntityTraits, nullptr)
KVRX_DEFINE_MEMBERS(KvGiLinetypeTaker, KvGiLayerTraitsTaker, nullptr)

// A layer's traits before its drawable sets them: the foreground colour and the default line weight.
KvGiLayerTraitsTaker::KvGiLayerTraitsTaker() {
  m_data.setColor(kKvCmIndexForeground);
  // kByDefault is -3, a marker and not a width: code that reads the weight must resolve it before
  // treating it as hundredths of a millimetre.
  m_data.setLineWeight(KvGiLineWeight::kByDefault);
}

// A derived destructor calls its base's, so even these abstract classes need a destructor body.
KvGiTransientManager::~KvGiTransientManager() = default;
KvGsSelectionReactorBase::~KvGsSelectionReactorBase() = default;
KvGsSelectionReactor::~KvGsSelectionReactor() = default;
