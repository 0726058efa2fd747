// The runtime classes of the database library, registered as the library loads, so that modules can derive from
// them by name (registering "KvGsLayoutReactor" under "KvDbObjectReactor", say) before any database exists.
#include "kvbase/gi/KvGiDefaultContext.h"
#include "kvdb/KvDbAnnotationPE.h"
#include "kvdb/KvDbGripPoints.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/KvDbSelection.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "kvdb/KvEditor.h"

void kvdbRegisterClasses() {
  static const bool registered = [] {
    KvRxClass* (*const classes[])() = {
        &KvDbObject::desc,
        &KvDbEntity::desc,
        &KvDbObjectReactor::desc,
        &KvDbDatabase::desc,
        &KvDbDatabaseReactor::desc,
        &KvDbSymbolTable::desc,
        &KvDbSymbolTableRecord::desc,
        &KvDbBlockTable::desc,
        &KvDbBlockTableRecord::desc,
        &KvDbLayerTable::desc,
        &KvDbLayerTableRecord::desc,
        &KvDbLinetypeTable::desc,
        &KvDbLinetypeTableRecord::desc,
        &KvDbTextStyleTable::desc,
        &KvDbTextStyleTableRecord::desc,
        &KvDbViewportTable::desc,
        &KvDbViewportTableRecord::desc,
        &KvDbViewport::desc,
        &KvDbPlotSettings::desc,
        &KvDbLayout::desc,
        &KvDbLayoutPaperPE::desc,
        &KvDbLayoutManagerReactor::desc,
        &KvDbVisualStyle::desc,
        &KvDbVisualStyleDictionary::desc,
        &KvDbMaterial::desc,
        &KvDbMaterialDictionary::desc,
        &KvAbstractViewPE::desc,
        &KvDbAbstractViewportData::desc,
        &KvDbSelectionMethod::desc,
        &KvDbVisualSelection::desc,
        &KvDbGripPointsPE::desc,
        &KvDbAnnotativeObjectPE::desc,
        &KvDbPaperOrientationPE::desc,
        &KvRxEventReactor::desc,
        &KvEditorReactor::desc,
        &KvEditor::desc,
    };
    for (auto desc : classes)
      desc();
    kvdbInitViewExtensions();
    kvdbInitGripPoints();
    KvGiContextForDbDatabase::setOpenDrawableFn(&kvdbOpenDrawable);
    return true;
  }();
  (void)registered;
}

namespace {

// Runs when the library is loaded.
const bool kLoaded = (kvdbRegisterClasses(), true);

}  // namespace
