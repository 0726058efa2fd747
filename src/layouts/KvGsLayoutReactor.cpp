// The layout reactor and the layout-manager reactor.
#include "layouts/KvGsLayoutReactor.h"

#include "kvbase/gs/KvGsLayoutHelper.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvcore/CJnHostAppService.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbDatabaseServices.h"
#include "kvdb/KvDbNames.h"
#include "kvdb/KvDbObject.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "layouts/KvGsLayout.h"
#include "layouts/KvGsLayoutHost.h"
#include "kvbase/rx/basics/KvScopeExit.h"

KVGS_DEFINE_MEMBERS(KvGsLayoutReactor);
KVGS_DEFINE_MEMBERS(KvGsLayoutManagerReactor);

KvRxObject* createLayoutReactor() { return new KvRxObjectImpl<KvGsLayoutReactor>(); }
KvRxObject* createLayoutManagerReactor() { return new KvRxObjectImpl<KvGsLayoutManagerReactor>(); }

namespace {

// The marker bits a reactor sets for the host: the active viewport changed; a layout switch was heard.
constexpr uint32_t kActiveViewportChanged = 0x2;
// The two bits are separate, so a marker can hold both at once: 0x2 | 0x4 gives 0x6.
constexpr uint32_t kLayoutSwitched = 0x4;
// "FIELDEVAL" asks for fields to be evaluated when a layout is switched with this bit, which is also the
// evaluation's context; the evaluation runs with these flags.
constexpr int32_t kEvaluateOnLayoutSwitch = 16;
constexpr int32_t kFieldEvaluationFlags = 1;

// A null surface, or one without a marker interface, is passed over, so callers need no test of
// their own.
void markSurface(KvGsLayoutHost* surface, uint32_t bits) {
  if (IKvixGsModifiedMarker* marker = surface ? surface->markerInterface() : nullptr)
    marker->setFlags(bits, true);
}

}  // namespace

// The watched object must not keep a pointer to a reactor that is gone.
KvGsLayoutReactor::~KvGsLayoutReactor() { detach(); }

void KvGsLayoutReactor::attach(KvGsLayout* owner, const KvDbObjectId& target) {
  // Leaving the old target comes first, because detach() finds it through m_target, which is
  // overwritten below.
  detach();
  m_owner = owner;
  m_target = target;
  if (m_target.isNull())
    return;
  KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(m_target, KvDb::OpenMode::kForRead, true);
  if (!object) {
    // With a null target a later detach() has no object to open; the owner stays set.
    m_target = KvDbObjectId();
    return;
  }
  object->addReactor(this);
}

void KvGsLayoutReactor::detach() {
  // Cleared even without an owner, so that a viewport remembered from an earlier target can't
  // suppress an activation after the next attach.
  m_lastActiveViewport = KvDbObjectId();
  if (!m_owner)
    return;
  if (m_target.isValid()) {
    if (KvDbObjectPtr object = KvDbObjectIdImpl::safeOpenObject(m_target, KvDb::OpenMode::kForRead, true))
      object->removeReactor(this);
  }
  m_target = KvDbObjectId();
  // Without an owner each notification handler returns at its first test, so a detached reactor
  // does nothing.
  m_owner = nullptr;
}

void KvGsLayoutReactor::goodbye(const KvDbObject* object) {
  if (m_owner && object)
    detach();
}

// Un-erasing, where erasing is false, changes nothing here: the reactor isn't put back on the
// layout.
void KvGsLayoutReactor::erased(const KvDbObject* object, bool erasing) {
  // An erased layout object carries no viewports any longer: the reactor leaves it.
  if (m_owner && object && erasing && kvrxCast<KvDbLayout>(object))
    detach();
}

// Runs before the change and notes the viewport that is current at that time. modified() then
// compares against it, so a change to the layout that leaves the current viewport alone activates
// nothing.
void KvGsLayoutReactor::openedForModify(const KvDbObject* object) {
  const auto* layout = kvrxCast<KvDbLayout>(object);
  if (!m_owner || !layout || KvDbObjectId(static_cast<KvDbStub*>(layout->id())) != m_owner->layoutId())
    return;
  if (const CJnHostAppService* host = CJnHostAppService::get())
    m_lastActiveViewport = host->layoutCurrentViewport(layout);
}

// The casts choose the handler, which is why both handlers may use static_cast and m_owner without
// testing again.
void KvGsLayoutReactor::modified(const KvDbObject* object) {
  if (!m_owner || !object)
    return;
  if (kvrxCast<KvDbViewportTable>(object))
    viewportTableModified(*object);
  else if (kvrxCast<KvDbLayout>(object))
    layoutModified(*object);
}

// Example: if viewport A was remembered and the host now names B, B's view is activated, the
// host's marker is set and B is remembered; a second call with B returns at once.
void KvGsLayoutReactor::followCurrentViewport(const KvDbObjectId& current) {
  if (!current.isValid() || current == m_lastActiveViewport)
    return;
  m_owner->activateViewportById(current);
  markSurface(m_owner->surface(), kActiveViewportChanged);
  m_lastActiveViewport = current;
}

void KvGsLayoutReactor::viewportTableModified(const KvDbObject& object) {
  if (m_owner->isPaperSpace())
    return;
  const auto& table = static_cast<const KvDbViewportTable&>(object);
  for (const KvDbObjectId& id : table.recordIds()) {
    KvSmartPtr<KvDbViewportTableRecord> record = kvdbOpenObjectAs<KvDbViewportTableRecord>(id);
    if (!record)
      continue;
    // Only records bearing the active configuration's name get a view, and -1 means that the owner
    // has none for this record yet. This keeps repeated notifications from adding a view twice.
    if (kvdbNamesEqual(record->getName(), viewportActiveNameStr()) && m_owner->reactorIndexOfViewport(id) == -1)
      m_owner->addViewForViewport(record.get());
    record->close();
  }
  // Follows the loop because activation looks up an existing view, and the current viewport may be
  // one that was added just now.
  if (const CJnHostAppService* host = CJnHostAppService::get())
    followCurrentViewport(host->viewportTableCurrentViewport(&table));
}

void KvGsLayoutReactor::layoutModified(const KvDbObject& object) {
  const auto& layout = static_cast<const KvDbLayout&>(object);
  if (!m_owner->isPaperSpace() || layout.isErased() ||
      KvDbObjectId(static_cast<KvDbStub*>(layout.id())) != m_owner->layoutId())
    return;
  bool added = false;
  for (const KvDbObjectId& id : layout.getViewportArray()) {
    if (m_owner->reactorIndexOfViewport(id) != -1)
      continue;
    if (KvDbObjectPtr viewport = KvDbObjectIdImpl::safeOpenObject(id, KvDb::OpenMode::kForRead, false)) {
      // The call stands left of the || so that it runs for each new viewport; with added first,
      // the second one would be skipped.
      added = m_owner->addViewForViewport(viewport.get()) != nullptr || added;
      viewport->close();
    }
  }
  // However many viewports came, the layout is drawn once.
  if (added)
    m_owner->update(nullptr);
  if (const CJnHostAppService* host = CJnHostAppService::get())
    followCurrentViewport(host->layoutCurrentViewport(&layout));
}

// The event handlers ask this first, so past it they can use m_surface without a null test.
bool KvGsLayoutManagerReactor::concerns(const KvDbObjectId& layoutId) const {
  KvDbDatabase* database = m_surface ? m_surface->database() : nullptr;
  return database && layoutId.isValid() && layoutId.database() == database;
}

void KvGsLayoutManagerReactor::layoutCreated(const wchar_t*, const KvDbObjectId& layoutId) {
  // The new layout is cached; it becomes current when the host switches to it.
  if (concerns(layoutId))
    KvGsLayout::createForLayout(layoutId, m_surface);
}

void KvGsLayoutManagerReactor::layoutToBeRemoved(const wchar_t* name, const KvDbObjectId& layoutId) {
  if (!concerns(layoutId))
    return;
  m_surface->dropCachedLayouts();
  m_surface->removeLayout(name ? name : L"", layoutId);
}

void KvGsLayoutManagerReactor::layoutSwitched(const wchar_t* name, const KvDbObjectId& layoutId) {
  if (!concerns(layoutId))
    return;
  KvGsLayoutHost* surface = m_surface;
  surface->countModelNodes();
  KvGsLayout* current = surface->currentLayout();
  // With no current layout this id is null and can't equal the valid layoutId, so a first switch
  // goes on.
  const KvDbObjectId currentId = current ? current->layoutId() : KvDbObjectId();
  if (currentId == layoutId)
    return;
  const std::wstring layoutName = name ? name : L"";
  KvSmartPtr<KvGsLayout> layout(surface->findLayout(layoutName, layoutId));
  // Nothing cached: the outgoing layout's helper releases its cache before the new layout is made.
  if (!layout) {
    if (current && surface->database() && current->helper())
      current->helper()->releaseCache();
    layout = KvGsLayout::createForLayout(layoutId, surface);
  }
  if (layout) {
    KvDbDatabase* database = surface->database();
    const CJnHostAppService* host = CJnHostAppService::get();
    // Fields are evaluated while the outgoing layout is still current, with its model
    // notifications off for that time.
    if (current && database && host) {
      KvResBufPtr value = host->getSysVar(database, L"FIELDEVAL");
      // A bit test, not a comparison: a value of 31 contains 16 and evaluates, 15 doesn't. A
      // variable that can't be read skips the evaluation.
      if (value && (value->getInt32() & kEvaluateOnLayoutSwitch)) {
        // The earlier state is kept rather than assumed to be on, so a model that was already
        // muted stays muted.
        const bool notify = current->isModelNotifyEnabled();
        current->setModelNotify(false);
        // The old model hears again also when the evaluation throws.
        KvScopeExit restore([&] { current->setModelNotify(notify); });
        kvdbEvaluateFields(database, kEvaluateOnLayoutSwitch, nullptr, nullptr, L"", kFieldEvaluationFlags, nullptr,
                           nullptr, true);
      }
    }
    surface->activateLayout(layoutName, layoutId);
    surface->setLayoutOption(surface->layoutOption());
    if (!surface->isGles2Module())
      surface->update(nullptr, true);
  }
  // Reached also when no layout could be made; only a switch to the layout that is already
  // current, or one that doesn't concern this surface, leaves the marker unset.
  markSurface(surface, kLayoutSwitched);
}
