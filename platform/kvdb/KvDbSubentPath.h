// Sub-entity identifiers and full paths: the way a pick names a face, edge or vertex of an entity that may sit
// inside nested block references.
#pragma once

#include <cstdint>

#include "kvdb/KvDbObjectId.h"

namespace KvDb {

enum class SubentType : int32_t {
  kNull = 0,
  kFace = 1,
  kEdge = 2,
  kVertex = 3,
  kMultilineComponent = 4,
  kClass = 5,
};

}  // namespace KvDb

// One sub-entity of an entity: its type and index, and a second index that some entities use (the class of a
// class sub-entity). Two identifiers are equal when all three are.
class KvDbSubentId {
 public:
  KvDbSubentId() = default;
  KvDbSubentId(KvDb::SubentType type, int64_t index, int64_t secondIndex = 0)
      : m_type(type), m_index(index), m_secondIndex(secondIndex) {}

  KvDb::SubentType type() const { return m_type; }
  int64_t index() const { return m_index; }
  int64_t secondIndex() const { return m_secondIndex; }
  void setType(KvDb::SubentType type) { m_type = type; }
  void setIndex(int64_t index) { m_index = index; }

  bool operator==(const KvDbSubentId& other) const = default;

 private:
  KvDb::SubentType m_type = KvDb::SubentType::kNull;
  int64_t m_index = 0;
  int64_t m_secondIndex = 0;
};

// The ids from the outermost block reference to the entity (the entity last), and the sub-entity of that entity.
// The paths that a pick reports (getSubentPathsAtGsMarker) run the other way: the entity first, the outermost
// reference last.
class KvDbFullSubentPath {
 public:
  KvDbFullSubentPath() = default;
  KvDbFullSubentPath(KvDbObjectIdArray objectIds, KvDbSubentId subentId)
      : m_objectIds(std::move(objectIds)), m_subentId(subentId) {}
  KvDbFullSubentPath(const KvDbObjectId& entity, KvDbSubentId subentId) : m_objectIds{entity}, m_subentId(subentId) {}

  const KvDbObjectIdArray& objectIds() const { return m_objectIds; }
  KvDbObjectIdArray& objectIds() { return m_objectIds; }
  const KvDbSubentId& subentId() const { return m_subentId; }
  KvDbSubentId& subentId() { return m_subentId; }

  bool operator==(const KvDbFullSubentPath& other) const = default;

 private:
  KvDbObjectIdArray m_objectIds;
  KvDbSubentId m_subentId;
};
