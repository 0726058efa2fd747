// The class tables. A class joins its table at its place in the order as soon as it exists; the order itself is
// fixed, because a parent of this library must be registered before its children.
#include "module/entry/KvGsModuleClassTables.h"

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "views/KvGsVisualView.h"
#include "model/contexts/KvGiGraphicContext.h"
#include "metafile/base/KvMfMetafilerBase.h"
#include "metafile/front/KvGiMetafilerEx.h"
#include "metafile/mf3d/KvMfGeoContainer3d.h"
#include "metafile/mf3d/KvMfGeoRecordPlayer3d.h"
#include "metafile/mf3d/KvMfMetafiler3d.h"
#include "metafile/opt2d/KvMfGeoContainerOpt2d.h"
#include "metafile/opt2d/KvMfMetafilerOpt2d.h"
#include "metafile/players/KvMfGeoRecordPlayer.h"
#include "metafile/players/KvMfGeoRecordPlayerOpt2d.h"
#include "module/entry/KvGsModuleEx.h"
#include "model/gsmodel/KvixGsModel.h"
#include "module/service/KvixGraphicSystemServiceImpl.h"

// Classes over Windows objects (DIB images, layouts on a window) exist on the Windows leg only; the native leg registers the rest in the same order.
#ifdef _WIN32
#include "pixels/win32/KvGiDibRasterImage.h"
#include "layouts/KvGsModelSpaceLayout.h"
#include "module/service/KvixGraphicsManager.h"
#endif

namespace {

KvRxObject* createVectorizeView() { return new KvRxObjectImpl<KvGsVectorizeView>(); }
KvRxObject* createVisualView() { return new KvRxObjectImpl<KvGsVisualView>(); }

const KvGsClassRow kClassicClasses[] = {
    // The traditional view derives from the base library's multithreaded view, so casts to that view succeed.
    kvgsClassRow<KvGsBaseTraditionalView, KvGsBaseVectorizeViewMT>(),
    // The classic creator's views answer isA with their own classes, which must exist for casts to find them.
    kvgsClassRow<KvGsVectorizeView, KvGsBaseTraditionalView>(createVectorizeView),
    kvgsClassRow<KvGsVisualView, KvGsVectorizeView>(createVisualView),
    kvgsClassRow<KvGsModuleEx, KvGsBaseModule>(),
    kvgsClassRow<KvixGraphicSystemServiceImpl, KvRxObject>(createGraphicSystemService),
#ifdef _WIN32
    kvgsClassRow<KvixGraphicsManager, KvRxObject>(),
    kvgsClassRow<KvGsLayout, KvRxObject>(),
    kvgsClassRow<KvGsModelSpaceLayout, KvGsLayout>(createModelSpaceLayout),
#endif
    kvgsClassRow<KvGsBaseTraditionalDevice, KvGsBaseDevice>(),
#ifdef _WIN32
    kvgsClassRow<KvGiDibRasterImage, KvGiRasterImage>(KvGiDibRasterImage::pseudoConstructor),
#endif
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
    kvgsClassRow<KvMfGeoRecordPlayer, KvRxObject>(),
    kvgsClassRow<KvMfGeoContainerOpt2d, KvMfGeometryContainer>(kvMfCreateGeoContainerOpt2d),
    kvgsClassRow<KvMfMetafilerOpt2d, KvMfMetafilerBase>(kvMfCreateMetafilerOpt2d),
    kvgsClassRow<KvMfGeoRecordPlayerOpt2d, KvMfGeoRecordPlayer>(kvMfCreateGeoRecordPlayerOpt2d),
    kvgsClassRow<KvMfGeoContainer3d, KvMfGeometryContainer>(KvMfGeoContainer3d::pseudoConstructor),
    kvgsClassRow<KvMfMetafiler3d, KvMfMetafilerBase>(KvMfMetafiler3d::pseudoConstructor),
    kvgsClassRow<KvMfGeoRecordPlayer3d, KvMfGeoRecordPlayer>(KvMfGeoRecordPlayer3d::pseudoConstructor),
};

}  // namespace

std::span<const KvGsClassRow> kvgsClassicClasses() { return kClassicClasses; }
std::span<const KvGsClassRow> kvgsMetafileClasses() { return kMetafileClasses; }
std::span<const KvGsClassRow> kvgsSelectionClasses() { return {}; }
std::span<const KvGsClassRow> kvgsShaderClasses() { return {}; }
