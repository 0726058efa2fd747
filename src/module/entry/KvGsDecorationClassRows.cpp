#include "module/entry/KvGsDecorationClassRows.h"

#include "views/KvGiTransientDrawable.h"
#include "decorations/cursor/KvGsCursorShape.h"
#include "decorations/grid/KvGsGrid.h"
#include "decorations/ucsicon/KvGsUcsIcon.h"

namespace {

const KvGsClassRow kRows[] = {
    kvgsClassRow<KvGsCursorShape, KvGiTransientDrawable>(KvGsCursorShape::pseudoConstructor),
    kvgsClassRow<KvGsGrid, KvGiTransientDrawable>(KvGsGrid::pseudoConstructor),
    kvgsClassRow<KvGsUcsIcon, KvGiTransientDrawable>(KvGsUcsIcon::pseudoConstructor),
};

}  // namespace

std::span<const KvGsClassRow> kvgsDecorationClasses() { return kRows; }
