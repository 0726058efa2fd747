// The block-record cast: the record itself with one more reference, null for null, an error for another class.
#include <gtest/gtest.h>

#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "util/KvBlockTableRecordCast.h"

namespace {

TEST(BlockTableRecordCast, AnswersTheRecordNullOrAnError) {
  auto record = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
  {
    KvSmartPtr<KvDbBlockTableRecord> cast = castToBlockTableRecord(record.get());
    EXPECT_EQ(cast.get(), record.get());
    EXPECT_EQ(kvrxNumRefs(record.get()), 2u);
  }
  EXPECT_EQ(kvrxNumRefs(record.get()), 1u);
  EXPECT_EQ(castToBlockTableRecord(nullptr), nullptr);

  auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
  EXPECT_THROW(castToBlockTableRecord(layer.get()), KvError_NotThatKindOfClass);
}

}  // namespace
