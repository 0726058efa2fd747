// The document side of the host singleton and the installation of the host's runtime services.
#include <memory>

#include "kvbase/gi/KvGiDrawTest.h"
#include "kvbase/rx/KvRxRegistry.h"
#include "kvcore/CJnApplication.h"
#include "kvcore/CJnDbRootLinkage.h"
#include "kvcore/CJnDecorationSettings.h"
#include "kvcore/CJnDisplayColors.h"
#include "kvcore/CJnDocumentManager.h"
#include "kvcore/CJnHostAppService.h"
#include "kvcore/CJnLayoutDisplayOptions.h"
#include "kvcore/CJnNaviCubeSettings.h"
#include "kvcore/CJnRasterImageService.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "kvcore/CJnViewportNumbering.h"
#include "kvcore/KvPsPlotStyleTable.h"
#include "kvdb/KvDbHostApplicationServices.h"
#include "kvdb/KvEditor.h"

namespace {

// Keeps the host's state in two function-local statics: the parts, which can be replaced as a
// whole, and the services, which stay for the life of the process. The CJnSystem accessors look
// the parts up on each call, so pointers they handed out into the old parts dangle after
// resetHostParts. Installing registers the services' addresses in global tables, and removing
// clears entries there without destroying the service objects. Installation runs once while the
// library's statics are initialised.
struct HostParts {
  CJnApplication application;
  CJnDocumentManager documents;
  CJnLayoutDisplayOptions ownLayoutOptions;
  CJnLayoutDisplayOptions* layoutOptions = &ownLayoutOptions;
  CJnDisplayColors colors;
  CJnViewportNumbering numbering;
  CJnInterfaceColors interfaceColors;
  CJnUcsIconSettings ownUcsIcon;
  CJnUcsIconSettings* ucsIcon = &ownUcsIcon;
  CJnCursorSettings cursor;
  CJnProfile profile;
};

// Returns the owning pointer by reference so that resetHostParts can replace the object. The parts
// live on the heap and are never moved, which keeps the pointers to their own members valid.
std::unique_ptr<HostParts>& parts() {
  static std::unique_ptr<HostParts> p = std::make_unique<HostParts>();
  return p;
}

// The services live as long as the process; the service table does not own them.
struct HostServices {
  KvStaticRxObject<CJnHostAppService> application;
  KvStaticRxObject<CJnNewViewportService> newViewport;
  KvStaticRxObject<CJnPickBoxService> pickBox;
  KvDbHostApplicationServices database;
  CJnPlotStyleFiles plotStyles;
  KvStaticRxObject<CJnRasterImageService> rasterImages;
  KvStaticRxObject<KvGiDrawTestService> drawTest;
  CJnDbRootLinkage dbLinkage;
};

// Built on first use, so the installation during static initialisation finds complete objects
// whatever the order in which source files are initialised.
HostServices& services() {
  static HostServices s;
  return s;
}

}  // namespace

CJnApplication* CJnSystem::application() const { return &parts()->application; }

CJnDocumentManager* CJnSystem::documentManager() const { return &parts()->documents; }

CJnLayoutDisplayOptions* CJnSystem::layoutDisplayOptions() const { return parts()->layoutOptions; }

// The object is borrowed and must outlive its use here; null makes the accessor answer null, and a
// reset returns to the host's own options.
void CJnSystem::setLayoutDisplayOptions(CJnLayoutDisplayOptions* options) { parts()->layoutOptions = options; }

CJnDisplayColors* CJnSystem::displayColors() const { return &parts()->colors; }

CJnInterfaceColors* CJnSystem::interfaceColors() const { return &parts()->interfaceColors; }

CJnUcsIconSettings* CJnSystem::ucsIconSettings() const { return parts()->ucsIcon; }

void CJnSystem::setUcsIconSettings(CJnUcsIconSettings* settings) { parts()->ucsIcon = settings; }

// The settings are shared by all documents and survive their closing; the current document only
// decides whether they are visible.
CJnCursorSettings* CJnSystem::cursorSettings() const {
  return parts()->documents.curDocument() ? &parts()->cursor : nullptr;
}

// The result lies inside the current document, so it must not be kept after that document closes
// or another becomes current.
CJnNaviCubeSettings* CJnSystem::naviCubeSettings() const {
  CJnDocument* document = parts()->documents.curDocument();
  return document ? &document->naviCubeSettings() : nullptr;
}

CJnProfile* CJnSystem::profile() const { return &parts()->profile; }

CJnViewportNumbering* CJnSystem::viewportNumbering() const { return &parts()->numbering; }

// Documents are closed first, while parts() still returns the object that holds them. The new
// parts are then built before the old ones are destroyed; the installed services are not touched.
void CJnSystem::resetHostParts() {
  parts()->documents.closeAll();
  parts() = std::make_unique<HostParts>();
}

// May be called again: the same addresses are registered, and search folders already set and an
// editor already registered are kept.
void CJnSystem::installHostServices() {
  HostServices& s = services();
  kvrxSetService(KvRxServiceId::kHostApplication, &s.application);
  kvrxSetService(KvRxServiceId::kNewPaperViewport, &s.newViewport);
  kvrxSetService(KvRxServiceId::kPickBoxSize, &s.pickBox);
  kvrxSetService(KvRxServiceId::kDrawTest, &s.drawTest);
  kvrxSetService(KvRxServiceId::kRasterImage, &s.rasterImages);
  kvdbSetHostApplicationServices(&s.database);
  KvGsDbRootLinkage::install(&s.dbLinkage);
  // Plot-style tables and other files named by a drawing are looked for beside the host's working folder.
  if (s.database.searchFolders().empty())
    s.database.setSearchFolders({L"."});
  if (!KvEditor::registered()) {
    // The registry owns what it holds; an entry of another class under the key is handed back and dropped.
    KvRxObjectPtr previous(kvrxSysRegistry()->putAt(kKvEditorRegistryKey, new KvRxObjectImpl<KvEditor>()),
                           kKvRxObjAttach);
  }
}

CJnPlotStyleFiles* CJnSystem::plotStyleFiles() const { return &services().plotStyles; }

// Does nothing while the host has no settings object, so it has to be called once one exists.
void CJnSystem::usePlotStyleFiles() {
  if (CJnSettings* own = settings())
    own->setPlotStyleService(&services().plotStyles);
}

void CJnSystem::removeHostServices() {
  kvrxSetService(KvRxServiceId::kHostApplication, nullptr);
  kvrxSetService(KvRxServiceId::kNewPaperViewport, nullptr);
  kvrxSetService(KvRxServiceId::kPickBoxSize, nullptr);
  kvrxSetService(KvRxServiceId::kRasterImage, nullptr);
  kvdbSetHostApplicationServices(nullptr);
  KvGsDbRootLinkage::install(nullptr);
  // The registry hands back its entry, and attaching takes over that reference without adding one,
  // so it is released when this function ends.
  KvRxObjectPtr editor(kvrxSysRegistry()->remove(kKvEditorRegistryKey), kKvRxObjAttach);
}

namespace {

// The host's services are there from the moment the library is loaded, before any module comes.
const bool kInstalled = (CJnSystem::instance()->installHostServices(), true);

}  // namespace
