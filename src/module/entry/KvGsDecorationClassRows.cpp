#include "module/entry/KvGsDecorationClassRows.h"

#include "decorations/KvGiTransientDrawable.h"
#include "decorations/cursor/KvGsCursorShape.h"
#include "decorations/grid/KvGsGrid.h"
#include "decorations/ucsicon/KvGsUcsIcon.h"

namespace {

const KvGsClassRow kRows[] = {
    kvgsClassRow<KvGiTransientDrawable, KvGiDrawable>(),
    kvgsClassRow<KvGsGrid, KvGiTransientDrawable>(KvGsGrid::pseudoConstructor),
    kvgsClassRow<KvGsUcsIcon, KvGiTransientDrawable>(KvGsUcsIcon::pseudoConstructor),
    kvgsClassRow<KvGsCursorShape, KvGiTransientDrawable>(KvGsCursorShape::pseudoConstructor),
};

}  // namespace

std::span<const KvGsClassRow> kvgsDecorationClasses() { return kRows; }
