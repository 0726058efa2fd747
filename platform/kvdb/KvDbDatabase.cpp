// The database: object ownership, the standard contents of a new drawing, and the header variables.
#include "kvdb/KvDbDatabase.h"

#include <algorithm>

#include "kvbase/rx/KvRxPropDesc.h"

#include "kvdb/layouts/KvDbAbstractViewPE.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabaseSysVars.h"
#include "kvdb/KvDbModifications.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/KvDbObjectReactor.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbVisualStyle.h"

void kvdbRegisterClasses();

KVRX_DEFINE_MEMBERS(KvDbDatabaseReactor, KvRxObject, nullptr)
KVRX_DEFINE_MEMBERS(KvDbDatabase, KvRxObject, nullptr)

namespace {

template <class T>
KvSmartPtr<T> makeObject() {
  return KvRxObjectImpl<T>::createObject();
}

// Adds a root object (a table or dictionary) owned by no other object.
template <class T>
KvDbObjectId addRoot(KvDbDatabase& database) {
  KvDbObjectId id;
  database.addKvDbObject(id, makeObject<T>().get());
  return id;
}

template <class Record>
KvDbObjectId addRecord(const KvDbObjectId& tableId, const wchar_t* name) {
  KvSmartPtr<KvDbSymbolTable> table = kvdbOpenObjectAs<KvDbSymbolTable>(tableId, KvDb::OpenMode::kForWrite);
  KvSmartPtr<Record> record = makeObject<Record>();
  record->setName(name);
  KvDbObjectId id;
  table->add(id, record.get());
  table->close();
  return id;
}

}  // namespace

KvDbDatabase::KvDbDatabase()
    : m_layoutManager(new KvDbLayoutManager(this), [](KvDbLayoutManager* manager) { delete manager; }),
      m_extmin(1e20, 1e20, 1e20),
      m_extmax(-1e20, -1e20, -1e20),
      m_pextmin(1e20, 1e20, 1e20),
      m_pextmax(-1e20, -1e20, -1e20),
      m_limmin(0.0, 0.0),
      m_limmax(420.0, 297.0),
      m_plimmin(0.0, 0.0),
      m_plimmax(420.0, 297.0),
      m_sysVars(std::make_unique<KvDbDatabaseSysVars>()) {
  kvdbRegisterClasses();
  buildDefaults();
}

void KvDbDatabase::buildDefaults() {
  m_blockTableId = addRoot<KvDbBlockTable>(*this);
  m_layerTableId = addRoot<KvDbLayerTable>(*this);
  m_linetypeTableId = addRoot<KvDbLinetypeTable>(*this);
  m_textStyleTableId = addRoot<KvDbTextStyleTable>(*this);
  m_viewportTableId = addRoot<KvDbViewportTable>(*this);
  m_visualStyleDictionaryId = addRoot<KvDbVisualStyleDictionary>(*this);
  m_materialDictionaryId = addRoot<KvDbMaterialDictionary>(*this);

  m_byLayerLinetypeId = addRecord<KvDbLinetypeTableRecord>(m_linetypeTableId, L"ByLayer");
  m_byBlockLinetypeId = addRecord<KvDbLinetypeTableRecord>(m_linetypeTableId, L"ByBlock");
  m_continuousLinetypeId = addRecord<KvDbLinetypeTableRecord>(m_linetypeTableId, L"Continuous");
  m_currentLinetypeId = m_byLayerLinetypeId;

  m_layerZeroId = addRecord<KvDbLayerTableRecord>(m_layerTableId, L"0");
  if (auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(m_layerZeroId, KvDb::OpenMode::kForWrite)) {
    layer->setLinetypeObjectId(m_continuousLinetypeId);
    layer->close();
  }
  m_currentLayerId = m_layerZeroId;

  m_textStyleId = addRecord<KvDbTextStyleTableRecord>(m_textStyleTableId, L"Standard");
  addRecord<KvDbViewportTableRecord>(m_viewportTableId, viewportActiveNameStr());

  {
    auto styles = kvdbOpenObjectAs<KvDbVisualStyleDictionary>(m_visualStyleDictionaryId, KvDb::OpenMode::kForWrite);
    const struct {
      const wchar_t* name;
      KvDb::VisualStyleType type;
    } kStandardStyles[] = {
        {L"2dWireframe", KvDb::VisualStyleType::k2DWireframe}, {L"Wireframe", KvDb::VisualStyleType::k3DWireframe},
        {L"Hidden", KvDb::VisualStyleType::kHidden},           {L"Realistic", KvDb::VisualStyleType::kRealistic},
        {L"Conceptual", KvDb::VisualStyleType::kConceptual},   {L"Shaded", KvDb::VisualStyleType::kGouraud},
    };
    for (const auto& standard : kStandardStyles) {
      KvSmartPtr<KvDbVisualStyle> style = makeObject<KvDbVisualStyle>();
      style->setName(standard.name);
      style->setType(standard.type);
      KvDbObjectId id;
      styles->add(id, style.get());
    }
    styles->close();
  }

  m_modelSpaceId = addRecord<KvDbBlockTableRecord>(m_blockTableId, kKvDbModelSpaceName);
  m_paperSpaceId = addRecord<KvDbBlockTableRecord>(m_blockTableId, kKvDbPaperSpaceName);
  m_layoutManager->addLayoutFor(kKvDbModelLayoutName, m_modelSpaceId, 0);
  const KvDbObjectId paperLayout = m_layoutManager->addLayoutFor(L"Layout1", m_paperSpaceId, 1);
  m_layoutManager->m_current = m_layoutManager->findLayoutNamed(kKvDbModelLayoutName);
  m_layoutManager->m_lastPaperLayout = paperLayout;
}

KvDbDatabase::~KvDbDatabase() {
  // Everyone hears the goodbye while every object is still alive, so that reactors can detach from others.
  notifyReactors([this](KvDbDatabaseReactor* reactor) { reactor->goodbye(this); });
  for (KvDbStub* impl : m_ids) {
    if (KvDbObject* object = impl->object())
      object->notifyReactors([object](KvDbObjectReactor* reactor) { reactor->goodbye(object); });
  }
  m_reactors.clear();
  m_layoutManager.reset();
  for (KvDbStub* impl : m_ids) {
    impl->m_database = nullptr;
    if (impl->m_object) {
      impl->m_object->m_reactors.reset();
      // The object keeps its record, so that it never says goodbye a second time.
      impl->m_object.release();
    }
  }
  for (KvDbStub* impl : m_ids)
    impl->release();
  kvdbCountModification();
}

Kvix::ErrorStatus KvDbDatabase::addKvDbObject(KvDbObjectId& id, KvDbObject* object, const KvDbObjectId& ownerId) {
  id = KvDbObjectId();
  if (!object || !object->isNewObject())
    return Kvix::eInvalidInput;
  // Handles are never given out twice, so a database that ran out of them takes no further object.
  if (m_nextHandle > KvDbStub::kMaxHandle)
    return Kvix::eOutOfMemory;
  kvdbCountModification();
  auto* impl = new KvDbStub(this, static_cast<uint32_t>(m_nextHandle++));
  impl->addRef();
  impl->m_object = object;
  m_ids.push_back(impl);
  // The object holds its record too, so that it can still name it after the database let it go.
  impl->addRef();
  object->m_id = impl;
  object->m_ownerId = ownerId;
  id = KvDbObjectId(impl);
  object->onAppended();
  notifyReactors([this, object](KvDbDatabaseReactor* reactor) { reactor->objectAppended(this, object); });
  return Kvix::eOk;
}

KvDbObjectId KvDbDatabase::getKvDbObjectId(uint64_t handle) const {
  // Handles are given out in order from 1, so a handle is its record's position plus one.
  if (handle == 0 || handle > m_ids.size())
    return {};
  return KvDbObjectId(m_ids[handle - 1]);
}

KvDbObjectId KvDbDatabase::currentSpaceId() const {
  if (m_tilemode)
    return m_modelSpaceId;
  const KvDbObjectId layoutId = m_layoutManager->activeLayoutId();
  if (const auto* layout = kvdbPeekObject<KvDbLayout>(layoutId)) {
    if (!layout->activeViewportId().isNull())
      return m_modelSpaceId;
  }
  return m_paperSpaceId;
}

void KvDbDatabase::notifyHeaderChange(const wchar_t* name) {
  notifyReactors([this, name](KvDbDatabaseReactor* reactor) { reactor->headerSysVarChanged(this, name); });
}

void KvDbDatabase::notePropertyChange(const KvDbObject* object, const KvRxPropDesc* property) {
  const auto noted = std::find_if(m_propertyChanges.begin(), m_propertyChanges.end(), [&](const auto& change) {
    return change.first == object && change.second.get() == property;
  });
  if (noted == m_propertyChanges.end())
    m_propertyChanges.emplace_back(object, KvSmartPtr<KvRxPropDesc>(const_cast<KvRxPropDesc*>(property)));
}

std::vector<KvSmartPtr<KvRxPropDesc>> KvDbDatabase::takePropertyChanges(const KvDbObject* object) {
  std::vector<KvSmartPtr<KvRxPropDesc>> taken;
  std::erase_if(m_propertyChanges, [&](auto& change) {
    if (change.first != object)
      return false;
    taken.push_back(std::move(change.second));
    return true;
  });
  return taken;
}

void KvDbDatabase::addReactor(KvDbDatabaseReactor* reactor) {
  if (!reactor)
    return;
  for (const auto& held : m_reactors) {
    if (held.get() == reactor)
      return;
  }
  m_reactors.emplace_back(reactor);
}

void KvDbDatabase::removeReactor(KvDbDatabaseReactor* reactor) {
  std::erase_if(m_reactors, [reactor](const auto& held) { return held.get() == reactor; });
}

void KvDbDatabase::setExtmin(const KvGePoint3d& point) { setHeaderValue(m_extmin, point, L"EXTMIN"); }

void KvDbDatabase::setExtmax(const KvGePoint3d& point) { setHeaderValue(m_extmax, point, L"EXTMAX"); }

void KvDbDatabase::setPextmin(const KvGePoint3d& point) { setHeaderValue(m_pextmin, point, L"PEXTMIN"); }

void KvDbDatabase::setPextmax(const KvGePoint3d& point) { setHeaderValue(m_pextmax, point, L"PEXTMAX"); }

void KvDbDatabase::setLimmin(const KvGePoint2d& point) { setHeaderValue(m_limmin, point, L"LIMMIN"); }

void KvDbDatabase::setLimmax(const KvGePoint2d& point) { setHeaderValue(m_limmax, point, L"LIMMAX"); }

void KvDbDatabase::setPlimmin(const KvGePoint2d& point) { setHeaderValue(m_plimmin, point, L"PLIMMIN"); }

void KvDbDatabase::setPlimmax(const KvGePoint2d& point) { setHeaderValue(m_plimmax, point, L"PLIMMAX"); }

Kvix::ErrorStatus KvDbDatabase::setTilemode(bool on) {
  if (on == m_tilemode)
    return Kvix::eOk;
  const KvDbObjectId target =
      on ? m_layoutManager->findLayoutNamed(kKvDbModelLayoutName) : m_layoutManager->m_lastPaperLayout;
  return m_layoutManager->setCurrentLayoutId(target);
}

void KvDbDatabase::setLineWeightDisplay(bool on) {
  m_lineWeightDisplay = on;
  notifyHeaderChange(L"LWDISPLAY");
}

void KvDbDatabase::setPsltscale(bool on) {
  m_psltscale = on;
  notifyHeaderChange(L"PSLTSCALE");
}

void KvDbDatabase::setMeasurement(KvDb::Measurement measurement) {
  m_measurement = measurement;
  notifyHeaderChange(L"MEASUREMENT");
}

void KvDbDatabase::setPlotStyleMode(bool colorDependent) {
  m_plotStyleMode = colorDependent;
  notifyHeaderChange(L"PSTYLEMODE");
}

int16_t KvDbDatabase::pickstyle() const { return m_sysVars->int16Value(L"PICKSTYLE"); }

double KvDbDatabase::ltscale() const { return m_sysVars->realValue(L"LTSCALE"); }

namespace {

// Whether an id names a live record of the given class in the given database.
bool isRecordOf(const KvDbDatabase* database, const KvDbObjectId& id, KvRxClass* cls) {
  return id.database() == database && !id.isErased() && id.objectClass() && id.objectClass()->isDerivedFrom(cls);
}

}  // namespace

Kvix::ErrorStatus KvDbDatabase::setTextstyle(const KvDbObjectId& style) {
  if (!isRecordOf(this, style, KvDbTextStyleTableRecord::desc()))
    return Kvix::eInvalidInput;
  m_textStyleId = style;
  notifyHeaderChange(L"TEXTSTYLE");
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDatabase::setClayer(const KvDbObjectId& layer) {
  if (!isRecordOf(this, layer, KvDbLayerTableRecord::desc()))
    return Kvix::eInvalidInput;
  m_currentLayerId = layer;
  notifyHeaderChange(L"CLAYER");
  return Kvix::eOk;
}

Kvix::ErrorStatus KvDbDatabase::setCeltype(const KvDbObjectId& linetype) {
  if (!isRecordOf(this, linetype, KvDbLinetypeTableRecord::desc()))
    return Kvix::eInvalidInput;
  m_currentLinetypeId = linetype;
  notifyHeaderChange(L"CELTYPE");
  return Kvix::eOk;
}

void kvdbSetDatabaseGsNode(KvDbDatabase* database, KvGsNode* node) {
  if (database)
    database->setGsNode(node);
}
