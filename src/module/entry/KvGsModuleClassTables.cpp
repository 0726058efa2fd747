// The class tables. A class joins its table at its place in the order as soon as it exists; the order itself is
// fixed, because a parent of this library must be registered before its children.
#include "module/entry/KvGsModuleClassTables.h"

#include <initializer_list>
#include <vector>

#include "module/entry/KvGsDecorationClassRows.h"
#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "views/KvGiTransientDrawable.h"
#include "views/KvGsVisualView.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "metafile/base/KvMfMetafilerBase.h"
#include "metafile/front/KvGiMetafilerEx.h"
#include "metafile/mf3d/KvMfGeoContainer3d.h"
#include "metafile/play3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/mf3d/KvMfMetafiler3d.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/players/KvMfGeoRecordPlayer.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "metafile/select/KvGsSelectProcessor.h"
#include "metafile/select/KvMfGeoRecordSelector.h"
#include "module/entry/KvGsModuleEx.h"
#include "model/gsmodel/KvixGsModel.h"
#include "module/service/KvixGraphicSystemServiceImpl.h"

#include "module/entry/KvGsWindowClassRows.h"
#include "renderer/device/KvGsBaseTrDevice.h"
#include "renderer/device/KvGsBaseTrView.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/storage/KvTrMfElementStorage.h"
#include "renderer/vectorizer/KvTrVecMaterialTextureData.h"

namespace {

KvRxObject* createVectorizeView() { return new KvRxObjectImpl<KvGsVectorizeView>(); }
KvRxObject* createVisualView() { return new KvRxObjectImpl<KvGsVisualView>(); }

// The classic table in its order; the rows of the classes over Windows objects come from the leg's own file.
const KvGsClassRow kClassicHead[] = {
    // The traditional view derives from the base library's multithreaded view, so casts to that view succeed.
    kvgsClassRow<KvGsBaseTraditionalView, KvGsBaseVectorizeViewMT>(),
    // The classic creator's views answer isA with their own classes, which must exist for casts to find them.
    kvgsClassRow<KvGsVectorizeView, KvGsBaseTraditionalView>(createVectorizeView),
    kvgsClassRow<KvGsVisualView, KvGsVectorizeView>(createVisualView),
    kvgsClassRow<KvGsModuleEx, KvGsBaseModule>(),
    kvgsClassRow<KvixGraphicSystemServiceImpl, KvRxObject>(createGraphicSystemService),
};
const KvGsClassRow kClassicDevices[] = {
    kvgsClassRow<KvGsBaseTraditionalDevice, KvGsBaseDevice>(),
};
// The base of the module's transient drawables, after the images and before the decorations that derive from it.
const KvGsClassRow kTransientDrawables[] = {
    kvgsClassRow<KvGiTransientDrawable, KvGiDrawable>(KvGiTransientDrawable::pseudoConstructor),
};
const KvGsClassRow kClassicContexts[] = {
    kvgsClassRow<KvGiDefaultContextEx, KvGiContextForDbDatabase>(createDefaultContextEx),
    kvgsClassRow<KvGiGraphicContext, KvGiDefaultContextEx>(createGraphicContext),
};

const KvGsClassRow kMetafileClasses[] = {
    kvgsClassRow<KvixGsModel, KvGsBaseModel>(createKvixGsModel),
    kvgsClassRow<KvGiMetafilerEx, KvRxObject>(createKvGiMetafilerEx),
    kvgsClassRow<KvMfGeometryContainer, KvRxObject>(),
    // The base library's conveyor nodes are no runtime classes: the node's runtime parent is the root.
    kvgsClassRow<KvMfConveyorNode, KvRxObject>(),
    kvgsClassRow<KvMfMetafilerBase, KvMfConveyorNode>(),
    kvgsClassRow<KvMfGeoRecordSelector, KvRxObject>(),
    kvgsClassRow<KvMfGeoRecordPlayer, KvRxObject>(),
    kvgsClassRow<KvMfGeoContainerOpt2d, KvMfGeometryContainer>(kvMfCreateGeoContainerOpt2d),
    kvgsClassRow<KvMfMetafilerOpt2d, KvMfMetafilerBase>(kvMfCreateMetafilerOpt2d),
    kvgsClassRow<KvMfGeoRecordSelectorOpt2d, KvMfGeoRecordSelector>(kvMfCreateGeoRecordSelectorOpt2d),
    kvgsClassRow<KvMfGeoRecordPlayerOpt2d, KvMfGeoRecordPlayer>(kvMfCreateGeoRecordPlayerOpt2d),
    kvgsClassRow<KvMfGeoContainer3d, KvMfGeometryContainer>(KvMfGeoContainer3d::pseudoConstructor),
    kvgsClassRow<KvMfMetafiler3d, KvMfMetafilerBase>(KvMfMetafiler3d::pseudoConstructor),
    kvgsClassRow<KvMfGeoRecordPlayer3d, KvMfGeoRecordPlayer>(KvMfGeoRecordPlayer3d::pseudoConstructor),
    kvgsClassRow<KvMfGeoRecordSelector3d, KvMfGeoRecordSelector>(kvMfCreateGeoRecordSelector3d),
};

// The select processor first; the visual selectors follow it in their fixed order.
const KvGsClassRow kSelectionClasses[] = {
    kvgsClassRow<KvGsSelectProcessor, KvGiSelectProc>(kvgsCreateSelectProcessor),
};

// The shader renderer's classes; the module makes its render factory after the first three.
const KvGsClassRow kShaderClasses[] = {
    kvgsClassRow<KvGsBaseTrDevice, KvGsBaseDevice>(),
    kvgsClassRow<KvGsBaseTrView, KvGsBaseVectorizeView>(),
    kvgsClassRow<KvTrVecMaterialTextureData, KvGiMaterialTextureData>(KvTrVecMaterialTextureData::pseudoConstructor),
    kvgsClassRow<KvixGsModel3d, KvixGsModel>(KvixGsModel3d::pseudoConstructor),
    kvgsClassRow<KvTrMfElementStorage, KvMfStorage>(KvTrMfElementStorage::pseudoConstructor),
};

}  // namespace

std::span<const KvGsClassRow> kvgsClassicClasses() {
  static const std::vector<KvGsClassRow> table = [] {
    std::vector<KvGsClassRow> rows;
    for (std::span<const KvGsClassRow> part :
         {std::span<const KvGsClassRow>(kClassicHead), kvgsWindowServiceRows(),
          std::span<const KvGsClassRow>(kClassicDevices), kvgsWindowImageRows(),
          std::span<const KvGsClassRow>(kTransientDrawables), kvgsDecorationClasses(),
          std::span<const KvGsClassRow>(kClassicContexts)})
      rows.insert(rows.end(), part.begin(), part.end());
    return rows;
  }();
  return table;
}
std::span<const KvGsClassRow> kvgsMetafileClasses() { return kMetafileClasses; }
std::span<const KvGsClassRow> kvgsSelectionClasses() { return kSelectionClasses; }
std::span<const KvGsClassRow> kvgsShaderClasses() { return kShaderClasses; }
