// Block records: the model space, the paper-space block of each layout, and named blocks that block references
// insert. A block record owns its entities in drawing order and draws them in that order.
#pragma once

#include <memory>
#include <vector>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvdb/KvDbEntity.h"
#include "kvdb/tables/KvDbSymbolTable.h"

// The standard names of the two kinds of layout block (the paper-space block of further layouts gets a number).
constexpr const wchar_t* kKvDbModelSpaceName = L"*Model_Space";
constexpr const wchar_t* kKvDbPaperSpaceName = L"*Paper_Space";

// Walks the entities of a block record in drawing order, skipping erased ones unless asked not to.
class KvDbBlockTableRecordIterator {
 public:
  KvDbBlockTableRecordIterator(std::vector<KvDbObjectId> ids, bool skipErased);
  void start() {
    m_index = 0;
    skip();
  }
  bool done() const { return m_index >= m_ids.size(); }
  void step() {
    ++m_index;
    skip();
  }
  KvDbObjectId getEntityId() const { return done() ? KvDbObjectId() : m_ids[m_index]; }
  KvDbEntityPtr getEntity(KvDb::OpenMode mode = KvDb::OpenMode::kForRead) const;

 private:
  void skip();
  std::vector<KvDbObjectId> m_ids;
  size_t m_index = 0;
  bool m_skipErased;
};

class KvDbBlockTableRecord : public KvDbSymbolTableRecord {
 public:
  KVRX_DECLARE_MEMBERS(KvDbBlockTableRecord);

  // Appends an entity to the record and to the record's database (the record must be in one and open for write);
  // the entity takes the database's defaults when it has no layer yet. eInvalidInput for a null entity or one that
  // is already in a database. A viewport appended to a paper-space layout's block is a change of that layout, which
  // its reactors hear as one (opened for write and closed).
  Kvix::ErrorStatus appendKvDbEntity(KvDbObjectId& entityId, KvDbEntity* entity);
  Kvix::ErrorStatus appendKvDbEntity(KvDbEntity* entity) {
    KvDbObjectId id;
    return appendKvDbEntity(id, entity);
  }
  std::unique_ptr<KvDbBlockTableRecordIterator> newIterator(bool skipErased = true) const;
  // Every entity id in drawing order, erased ones included.
  const std::vector<KvDbObjectId>& entityIds() const { return m_entities; }

  // The base point, which a block reference puts at its position.
  KvGePoint3d origin() const { return m_origin; }
  Kvix::ErrorStatus setOrigin(const KvGePoint3d& origin);

  // The layout whose paper or model space this record is; the null id for named blocks.
  KvDbObjectId getLayoutId() const { return m_layoutId; }
  Kvix::ErrorStatus setLayoutId(const KvDbObjectId& layout);
  bool isLayout() const { return !m_layoutId.isNull(); }
  // Whether the record is its database's model space.
  bool isModelSpace() const;

 protected:
  // Draws the layout object first when this is a paper-space block (the sheet of paper), then every visible
  // entity that is not erased, in order.
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  std::vector<KvDbObjectId> m_entities;
  KvGePoint3d m_origin;
  KvDbObjectId m_layoutId;
};

using KvDbBlockTableRecordPtr = KvSmartPtr<KvDbBlockTableRecord>;

// The number of entities, not erased, that a block table record holds; 0 when the id opens no block table record.
uint32_t kvdbEntCountInBlockTable(const KvDbObjectId& block);

KVDB_DECLARE_SYMBOL_TABLE(KvDbBlockTable);
