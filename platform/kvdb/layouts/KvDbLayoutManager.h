// The layouts of a database: creating, removing, renaming and switching them, and the reactors that hear of it.
// The database owns one manager. Switching makes a layout current: the model layout turns tile mode on, a
// paper-space layout turns it off and its block becomes the database's paper-space block.
#pragma once

#include <string>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbObjectId.h"

class KvDbDatabase;

// The notifications keep this order, which the graphics module's reactor counts on. The manager sends
// layoutCreated, layoutToBeRemoved, layoutRemoved and layoutSwitched; it copies, renames and reorders no layouts and
// its operations are not aborted half way, so the other slots are never called.
class KvDbLayoutManagerReactor : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvDbLayoutManagerReactor);

  virtual void layoutCreated(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void layoutToBeRemoved(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void layoutRemoved(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void abortLayoutRemoved(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void layoutToBeCopied(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void layoutCopied(const wchar_t* oldName, const KvDbObjectId& oldId, const wchar_t* newName,
                            const KvDbObjectId& newId) {}
  virtual void abortLayoutCopied(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void layoutToBeRenamed(const wchar_t* oldName, const wchar_t* newName, const KvDbObjectId& layoutId) {}
  virtual void layoutRenamed(const wchar_t* oldName, const wchar_t* newName, const KvDbObjectId& layoutId) {}
  virtual void abortLayoutRename(const wchar_t* oldName, const wchar_t* newName, const KvDbObjectId& layoutId) {}
  virtual void layoutSwitched(const wchar_t* name, const KvDbObjectId& layoutId) {}
  virtual void plotStyleTableChanged(const wchar_t* newTableName, const KvDbObjectId& layoutId) {}
  virtual void layoutsReordered() {}
};

using KvDbLayoutManagerReactorPtr = KvSmartPtr<KvDbLayoutManagerReactor>;

// The name of the model layout.
constexpr const wchar_t* kKvDbModelLayoutName = L"Model";

class KvDbLayoutManager {
 public:
  explicit KvDbLayoutManager(KvDbDatabase* database) : m_database(database) {}

  KvDbDatabase* database() const { return m_database; }

  // Makes a paper-space layout with its own block record and its sheet viewport. eInvalidInput for an empty
  // name, eDuplicateKey for a name that is taken (ignoring case).
  Kvix::ErrorStatus createLayout(const wchar_t* name, KvDbObjectId& layoutId, KvDbObjectId& blockId);
  // Erases a paper-space layout and its block record; the current layout is left first for the one before it in
  // tab order. eKeyNotFound for an unknown name, eNotApplicable for the model layout and the last paper-space
  // layout.
  Kvix::ErrorStatus deleteLayout(const wchar_t* name);
  // Makes a layout current; switching to the current layout sends nothing. eKeyNotFound for an unknown name.
  Kvix::ErrorStatus setCurrentLayout(const wchar_t* name);
  Kvix::ErrorStatus setCurrentLayoutId(const KvDbObjectId& layoutId);

  // The layout of that name (ignoring case), not erased; the null id when none.
  KvDbObjectId findLayoutNamed(const wchar_t* name) const;
  KvDbObjectId getActiveLayoutBTRId() const;
  KvDbObjectId activeLayoutId() const { return m_current; }
  std::wstring getActiveLayoutName() const;
  // The layouts that are not erased, in tab order (the model layout first).
  KvDbObjectIdArray layoutIds() const;
  int countLayouts() const { return static_cast<int>(layoutIds().size()); }

  void addReactor(KvDbLayoutManagerReactor* reactor);
  void removeReactor(KvDbLayoutManagerReactor* reactor);

 private:
  friend class KvDbDatabase;
  // Adds a layout object for a block record that exists already (the database's first two layouts).
  KvDbObjectId addLayoutFor(const wchar_t* name, const KvDbObjectId& blockId, int tabOrder);
  void switchTo(const KvDbObjectId& layoutId, bool notify);
  template <class Notify>
  void notifyReactors(Notify notify) const;

  KvDbDatabase* m_database;
  KvDbObjectIdArray m_layouts;  // in creation order, erased ones included
  KvDbObjectId m_current;
  KvDbObjectId m_lastPaperLayout;
  int m_paperBlockCount = 0;
  std::vector<KvDbLayoutManagerReactorPtr> m_reactors;
};
