// The classes over Windows objects, registered on the Windows leg.
#include "module/entry/KvGsWindowClassRows.h"

#include "layouts/KvGsLayoutReactor.h"
#include "decorations/lens/KvGsScreenLens.h"
#include "layouts/KvGsModelSpaceLayout.h"
#include "layouts/KvGsPaperSpaceLayout.h"
#include "layouts/KvGsViewportReactor.h"
#include "module/service/KvixGraphicsManager.h"
#include "output/opengl/KvGiOpenGLMaterialTextureData.h"
#include "pixels/win32/KvGiDibRasterImage.h"

namespace {

// Two fixed tables describe the Windows-only classes to the class registration, and the two
// functions at the end hand them out as spans. Each row pairs a class with its parent and, for
// some classes, a function that creates an instance. A parent listed here stands above its
// children, as KvGsLayout does above the two layouts derived from it.
const KvGsClassRow kServiceRows[] = {
    kvgsClassRow<KvixGraphicsManager, KvRxObject>(),
    kvgsClassRow<KvGsLayout, KvRxObject>(),
    kvgsClassRow<KvGsModelSpaceLayout, KvGsLayout>(createModelSpaceLayout),
    kvgsClassRow<KvGsPaperSpaceLayout, KvGsLayout>(createPaperSpaceLayout),
    kvgsClassRow<KvGsLayoutManagerReactor, KvDbLayoutManagerReactor>(createLayoutManagerReactor),
    kvgsClassRow<KvGsLayoutReactor, KvDbObjectReactor>(createLayoutReactor),
    kvgsClassRow<KvGsViewportReactor, KvDbObjectReactor>(),
    kvgsClassRow<KvGsPSViewportReactor, KvGsViewportReactor>(createPSViewportReactor),
    kvgsClassRow<KvGsMSViewportReactor, KvGsViewportReactor>(createMSViewportReactor),
};

// The three rows derive from classes outside this table, so none depends on another row here.
const KvGsClassRow kImageRows[] = {
    kvgsClassRow<KvGiDibRasterImage, KvGiRasterImage>(KvGiDibRasterImage::pseudoConstructor),
    kvgsClassRow<KvGiOpenGLMaterialTextureData, KvGiMaterialTextureData>(
        KvGiOpenGLMaterialTextureData::pseudoConstructor),
    kvgsClassRow<KvGsScreenLens, KvRxObject>(KvGsScreenLens::pseudoConstructor),
};

}  // namespace

// The span points into the static array without copying it.
std::span<const KvGsClassRow> kvgsWindowServiceRows() { return kServiceRows; }
std::span<const KvGsClassRow> kvgsWindowImageRows() { return kImageRows; }
