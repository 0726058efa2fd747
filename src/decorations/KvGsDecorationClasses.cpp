/*
 * Lists the decoration classes with their parents for registration, parent before child; only the
 * grid supplies a pseudo-constructor.
 */
#include "decorations/KvGsDecorationClasses.h"

#include "decorations/KvGiTransientDrawable.h"
#include "decorations/grid/KvGsGrid.h"

namespace {

const KvGsClassRow kRows[] = {
    kvgsClassRow<KvGiTransientDrawable, KvGiDrawable>(),
    kvgsClassRow<KvGsGrid, KvGiTransientDrawable>(KvGsGrid::pseudoConstructor),
};

}  // namespace

std::span<const KvGsClassRow> kvgsDecorationClasses() { return kRows; }
