#include "module/entry/KvGsDecorationClassRows.h"

#include "views/KvGiTransientDrawable.h"
#include "decorations/cursor/KvGsCursorShape.h"
#include "decorations/grid/KvGsGrid.h"
#include "decorations/navicube/KvGsNaviCubeAssembly.h"
#include "decorations/ucsicon/KvGsUcsIcon.h"

namespace {

const KvGsClassRow kRows[] = {
    kvgsClassRow<KvGsCursorShape, KvGiTransientDrawable>(KvGsCursorShape::pseudoConstructor),
    kvgsClassRow<KvGsGrid, KvGiTransientDrawable>(KvGsGrid::pseudoConstructor),
    kvgsClassRow<KvGsUcsIcon, KvGiTransientDrawable>(KvGsUcsIcon::pseudoConstructor),
    kvgsClassRow<KvNavicubeDrawable, KvGiTransientDrawable>(),
    // Made by class name by the views and the surface, which know the cube only through KvGsNaviCubeControl.
    kvgsClassRow<KvGsNaviCubeAssembly, KvNavicubeDrawable>(KvGsNaviCubeAssembly::pseudoConstructor),
};

}  // namespace

std::span<const KvGsClassRow> kvgsDecorationClasses() { return kRows; }
