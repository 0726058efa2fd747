// System variables by name, and layers with their colours, switches and per-viewport colours.
#include <gmock/gmock.h>

#include <cmath>

#include "KvDbTestSupport.h"
#include "kvdb/KvDbDatabaseServices.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbViewport.h"

using namespace kvdbtest;

namespace {

// A new database for each test, so the defaults checked below are not disturbed by what another
// test has set.
class SysVars : public ::testing::Test {
 protected:
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
};

TEST_F(SysVars, HeaderVariablesReadAndWriteByName) {
  // The write goes in by name and is read through the typed accessor. The next pair goes the other
  // way, which shows that both reach the same value.
  ASSERT_EQ(db->setSysVar(L"lwdisplay", KvResBuf::newInt16(1).get()), Kvix::eOk) << "names ignore case";
  EXPECT_TRUE(db->lineWeightDisplay());
  db->setPsltscale(false);
  EXPECT_EQ(db->getSysVar(L"PSLTSCALE")->getInt16(), 0);

  ASSERT_EQ(db->setSysVar(L"EXTMIN", KvResBuf::newPoint3d(KvGePoint3d(1, 2, 3)).get()), Kvix::eOk);
  EXPECT_EQ(db->extmin(), KvGePoint3d(1, 2, 3));
  // Setting EXTMIN leaves EXTMAX as it was. Empty extents are inverted, with the minimum at 1e20
  // and the maximum at -1e20, so the first real point replaces both.
  EXPECT_EQ(db->getSysVar(L"EXTMAX")->getPoint3d(), KvGePoint3d(-1e20, -1e20, -1e20)) << "empty extents";

  // Writing 0 does more than store a number: the current space moves from model space to paper
  // space.
  ASSERT_EQ(db->setSysVar(L"TILEMODE", KvResBuf::newInt16(0).get()), Kvix::eOk);
  EXPECT_FALSE(db->tilemode()) << "through the layout manager";
  EXPECT_EQ(db->currentSpaceId(), db->paperSpaceId());

  ASSERT_EQ(db->setSysVar(L"MEASUREMENT", KvResBuf::newInt32(0).get()), Kvix::eOk) << "a 32-bit value that fits";
  EXPECT_EQ(db->measurement(), KvDb::Measurement::kImperial);
  EXPECT_EQ(db->getSysVar(L"CLAYER")->getString().str(), L"0");
}

TEST_F(SysVars, StoredVariablesHaveTheirDefaults) {
  EXPECT_EQ(db->getSysVar(L"PICKBOX")->getInt16(), 3);
  EXPECT_EQ(db->getSysVar(L"FIELDEVAL")->getInt32(), 31);
  EXPECT_EQ(db->getSysVar(L"GRIDMODE")->getInt16(), 0);
  EXPECT_EQ(db->getSysVar(L"GRIDUNIT")->getPoint2d(), KvGePoint2d(10, 10));
  EXPECT_DOUBLE_EQ(db->getSysVar(L"LTSCALE")->getDouble(), 1.0);
  EXPECT_EQ(db->pickstyle(), 1);
  // An integer is widened for a real variable, so 2 reads back as 2.0. The opposite direction is
  // refused, as the table of bad values shows with 3.5 for PICKBOX.
  ASSERT_EQ(db->setSysVar(L"LTSCALE", KvResBuf::newInt16(2).get()), Kvix::eOk) << "an integer for a real";
  EXPECT_DOUBLE_EQ(db->ltscale(), 2.0);
  EXPECT_EQ(db->getSysVar(L"NOSUCHVAR"), nullptr);
  EXPECT_EQ(db->getSysVar(L"blockEditor")->getInt32(), 0) << "names ignore case";
  // The name begins with a valid one, so a lookup that cut the name short or compared a prefix
  // would wrongly find PICKBOX.
  EXPECT_EQ(db->getSysVar(L"PICKBOXPICKBOXPICKBOXPICKBOXPICKBOXPICKBOX"), nullptr) << "a name longer than any";
  EXPECT_EQ(db->getSysVar(L""), nullptr);
}

TEST_F(SysVars, BadValuesAreRefusedAndChangeNothing) {
  // The expected codes separate the reasons: an unknown name, a value of the wrong kind, a value
  // of the right kind that is out of range or not finite, and a variable that cannot be written.
  // PICKBOX shows the difference: 3.5 is the wrong kind, while 51 and 70000 are integers out of
  // range.
  const struct {
    const wchar_t* name;
    KvResBufPtr value;
    Kvix::ErrorStatus expected;
  } cases[] = {
      {L"NOSUCHVAR", KvResBuf::newInt16(1), Kvix::eKeyNotFound},
      {L"PICKBOX", KvResBuf::newDouble(3.5), Kvix::eNotThatKindOfClass},
      {L"PICKBOX", KvResBuf::newInt16(51), Kvix::eInvalidInput},
      {L"PICKBOX", KvResBuf::newInt32(70000), Kvix::eInvalidInput},
      {L"LWDISPLAY", KvResBuf::newInt16(2), Kvix::eInvalidInput},
      {L"LTSCALE", KvResBuf::newDouble(0.0), Kvix::eInvalidInput},
      {L"LTSCALE", KvResBuf::newDouble(std::nan("")), Kvix::eInvalidInput},
      {L"EXTMIN", KvResBuf::newPoint3d(KvGePoint3d(INFINITY, 0, 0)), Kvix::eInvalidInput},
      {L"GRIDUNIT", KvResBuf::newPoint3d(KvGePoint3d(1, 1, 1)), Kvix::eNotThatKindOfClass},
      {L"CLAYER", KvResBuf::newString(KvString(L"NoSuchLayer")), Kvix::eInvalidInput},
      {L"CVPORT", KvResBuf::newInt16(3), Kvix::eNotApplicable},
      {L"TILEMODE", nullptr, Kvix::eInvalidInput},
  };
  for (const auto& c : cases) {
    // The TILEMODE row holds a null pointer, so this also passes a null value. The name is
    // narrowed character by character for the message, which works because the names are plain
    // ASCII.
    EXPECT_EQ(db->setSysVar(c.name, c.value.get()), c.expected) << std::string(c.name, c.name + wcslen(c.name));
  }
  // These are the values of a new database. A refused write that had stored its value before
  // checking it would show up here.
  EXPECT_EQ(db->getSysVar(L"PICKBOX")->getInt16(), 3);
  EXPECT_FALSE(db->lineWeightDisplay());
  EXPECT_DOUBLE_EQ(db->ltscale(), 1.0);
  EXPECT_EQ(db->extmin(), KvGePoint3d(1e20, 1e20, 1e20));
  EXPECT_EQ(db->clayer(), db->layerZero());
  EXPECT_TRUE(db->tilemode());
}

TEST_F(SysVars, EveryNameReadsBackWhatWasWritten) {
  // Walks the database's own list of names, so a variable added to that list is covered without a
  // change here.
  for (const std::wstring& name : db->sysVarNames()) {
    KvResBufPtr value = db->getSysVar(name.c_str());
    ASSERT_TRUE(value) << std::string(name.begin(), name.end());
    // CVPORT can be read but refuses to be set, so its round trip ends after the read.
    if (name == L"CVPORT")
      continue;
    EXPECT_EQ(db->setSysVar(name.c_str(), value.get()), Kvix::eOk) << std::string(name.begin(), name.end());
    // Reads the variable anew and compares it with the value taken before the write. This catches
    // a setter that accepts what its getter returned but stores something different.
    EXPECT_TRUE(db->getSysVar(name.c_str())->isEqualTo(value.get())) << std::string(name.begin(), name.end());
  }
}

TEST_F(SysVars, TheDictionaryHoldsOleFrame) {
  // Starts at a value the variable does not have, so the check below proves that valueAs wrote to
  // it.
  int value = -1;
  ASSERT_TRUE(kvDbGetDictionaryVar(db.get(), L"oleframe"));
  EXPECT_TRUE(kvDbGetDictionaryVar(db.get(), L"OLEFRAME")->valueAs(value));
  EXPECT_EQ(value, 2);
  db->setSysVar(L"OLEFRAME", KvResBuf::newInt16(0).get());
  kvDbGetDictionaryVar(db.get(), L"OLEFRAME")->valueAs(value);
  EXPECT_EQ(value, 0);
  EXPECT_FALSE(kvDbGetDictionaryVar(db.get(), L"PICKBOX")) << "a system variable, not a dictionary variable";
  EXPECT_FALSE(kvDbGetDictionaryVar(nullptr, L"OLEFRAME"));

  // Both counters start at -1, so the zeros below must have been written by the call. A new
  // database has no fields to find.
  int32_t found = -1, evaluated = -1;
  EXPECT_EQ(kvdbEvaluateFields(db.get(), 16, nullptr, nullptr, L"", 1, &found, &evaluated, true), Kvix::eOk);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(evaluated, 0);
  EXPECT_FALSE(kvdbIsCustomObject(kvdbPeekObject<KvDbObject>(db->layerZero())));
  EXPECT_TRUE(kvdbIsCustomObject(kvdbPeekObject<KvDbObject>(addEntity(*db)))) << "the tests' entity is not ours";
}

class Layers : public ::testing::Test {
 protected:
  // Returns a null id when the table refuses the layer and leaves the reason in lastStatus. The
  // table is closed before returning, so that a test can open it or the new record itself.
  KvDbObjectId addLayer(const wchar_t* name) {
    auto table = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId(), KvDb::OpenMode::kForWrite);
    auto layer = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
    layer->setName(name);
    KvDbObjectId id;
    lastStatus = table->add(id, layer.get());
    table->close();
    return id;
  }
  KvDbDatabasePtr db = KvRxObjectImpl<KvDbDatabase>::createObject();
  Kvix::ErrorStatus lastStatus = Kvix::eOk;
};

TEST_F(Layers, NamesAreUniqueIgnoringCase) {
  const KvDbObjectId walls = addLayer(L"Walls");
  ASSERT_EQ(lastStatus, Kvix::eOk);
  EXPECT_TRUE(addLayer(L"WALLS").isNull());
  EXPECT_EQ(lastStatus, Kvix::eDuplicateKey);
  auto table = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId());
  EXPECT_EQ(table->getAt(L"walls"), walls);
  // Layer 0 and Walls: the refused duplicate left no record behind.
  EXPECT_EQ(table->recordIds().size(), 2u);
  table->close();

  auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(walls, KvDb::OpenMode::kForWrite);
  EXPECT_EQ(layer->setName(L"0"), Kvix::eDuplicateKey) << "renaming onto another layer";
  // The search for a duplicate must leave out the record being renamed, or a change of case alone
  // would clash with itself.
  EXPECT_EQ(layer->setName(L"walls"), Kvix::eOk) << "its own name in another case";
  EXPECT_EQ(layer->linetypeObjectId(), db->continuousLinetype()) << "a new layer is continuous";
  layer->close();
}

TEST_F(Layers, SwitchesAndViewportColours) {
  const KvDbObjectId doors = addLayer(L"Doors");
  KvDbObjectId viewportA, viewportB;
  {
    auto paper = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->paperSpaceId(), KvDb::OpenMode::kForWrite);
    // Goes over pointers to the two ids, so that each append fills in the caller's variable.
    for (KvDbObjectId* id : {&viewportA, &viewportB}) {
      auto viewport = KvRxObjectImpl<KvDbViewport>::createObject();
      viewport->setWidth(50.0);
      viewport->setHeight(50.0);
      paper->appendKvDbEntity(*id, viewport.get());
    }
    paper->close();
  }
  auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(doors, KvDb::OpenMode::kForWrite);
  EXPECT_EQ(layer->color().colorIndex(), 7) << "white by default";
  ASSERT_EQ(layer->setColor(KvCmColor::fromRGB(10, 20, 30), viewportA), Kvix::eOk);
  // The layer's own colour is set after the override of viewport A. The reads below show that the
  // two are stored apart: A keeps its RGB colour while B follows the new red.
  ASSERT_EQ(layer->setColor([] {
    KvCmColor red;
    red.setColorIndex(1);
    return red;
  }()),
            Kvix::eOk);
  EXPECT_EQ(layer->color(viewportA), KvCmColor::fromRGB(10, 20, 30));
  EXPECT_EQ(layer->color(viewportB).colorIndex(), 1) << "no override: the layer's own colour";
  EXPECT_TRUE(layer->hasColorOverride(viewportA));
  EXPECT_EQ(layer->removeColorOverride(viewportA), Kvix::eOk);
  // The second removal finds nothing and says so. From here viewport A falls back to the layer's
  // own colour 1.
  EXPECT_EQ(layer->removeColorOverride(viewportA), Kvix::eKeyNotFound);
  EXPECT_EQ(layer->color(viewportA).colorIndex(), 1);
  EXPECT_EQ(layer->setColor(KvCmColor()), Kvix::eInvalidInput) << "a layer's colour cannot be by layer";

  EXPECT_TRUE(layer->isVisible());
  layer->setIsOff(true);
  EXPECT_FALSE(layer->isVisible());
  // Switched on again before freezing, so that the next answer comes from the frozen state alone.
  layer->setIsOff(false);
  layer->setIsFrozen(true);
  EXPECT_FALSE(layer->isVisible());
  EXPECT_EQ(layer->setLineWeight(KvGiLineWeight::kByLayer), Kvix::eInvalidInput);
  EXPECT_EQ(layer->setLineWeight(KvGiLineWeight::k050), Kvix::eOk);
  layer->close();

  auto zero = kvdbOpenObjectAs<KvDbLayerTableRecord>(db->layerZero(), KvDb::OpenMode::kForWrite);
  EXPECT_EQ(zero->setIsFrozen(true), Kvix::eNotApplicable) << "layer 0 cannot be frozen";
  EXPECT_FALSE(zero->isFrozen());
  zero->close();
}

TEST_F(Layers, EntitiesTakeTheCurrentLayer) {
  const KvDbObjectId doors = addLayer(L"Doors");
  // Written in lower case while the layer is named Doors, so the current layer is looked up
  // without regard to case.
  ASSERT_EQ(db->setSysVar(L"CLAYER", KvResBuf::newString(KvString(L"doors")).get()), Kvix::eOk);
  const KvDbObjectId id = addEntity(*db);
  auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
  EXPECT_EQ(entity->layerId(), doors);
  EXPECT_EQ(entity->linetypeId(), db->byLayerLinetype());
  EXPECT_EQ(entity->setLayer(L"0"), Kvix::eOk);
  EXPECT_EQ(entity->setLayer(L"Nope"), Kvix::eKeyNotFound);
  EXPECT_EQ(entity->setLayer(db->modelSpaceId()), Kvix::eInvalidInput) << "a block record is no layer";
  // The two refused calls leave the layer set by the accepted one, which was layer 0.
  EXPECT_EQ(entity->layerId(), db->layerZero());
  EXPECT_EQ(entity->colorIndex(), 256) << "by layer";
  EXPECT_EQ(entity->setLineWeight(static_cast<KvGiLineWeight>(7)), Kvix::eInvalidInput);
  entity->close();
}

// The entity keeps its line weight in two bytes beside its other small members: every weight reads back as it was
// set, a refused value changes nothing, and none of the neighbours is disturbed.
TEST_F(Layers, EveryLineWeightReadsBackBesideTheOtherSmallMembers) {
  const KvDbObjectId id = addEntity(*db);
  auto entity = kvdbOpenObjectAs<TestEntity>(id, KvDb::OpenMode::kForWrite);
  // The neighbours get values other than their defaults first, so that a write which spills over
  // into them would be seen.
  ASSERT_EQ(entity->setColorIndex(5), Kvix::eOk);
  KvCmTransparency half;
  half.setAlpha(128);
  ASSERT_EQ(entity->setTransparency(half), Kvix::eOk);
  ASSERT_EQ(entity->setVisibility(false), Kvix::eOk);
  int accepted = 0;
  // The range goes beyond what one signed byte holds on both sides, so weights such as 211 and
  // refused values such as 256 are both tried.
  for (int32_t value = -300; value <= 300; ++value) {
    const KvGiLineWeight before = entity->lineWeight();
    const auto weight = static_cast<KvGiLineWeight>(value);
    if (entity->setLineWeight(weight) == Kvix::eOk) {
      ++accepted;
      EXPECT_EQ(entity->lineWeight(), weight) << value;
    } else {
      EXPECT_EQ(entity->lineWeight(), before) << value;
    }
  }
  EXPECT_EQ(accepted, 27) << "-3 to -1 and the 24 weights from 0 to 2.11 mm";
  // 65536 + 50 keeps 50 in its low two bytes, and 50 is a valid weight. The check must therefore
  // come before the value is narrowed, or this would be stored as 0.50 mm.
  EXPECT_EQ(entity->setLineWeight(static_cast<KvGiLineWeight>(65536 + 50)), Kvix::eInvalidInput)
      << "a value whose low two bytes are a weight";
  // The loop climbs, so the last weight it accepted was 211, and the refused values after it left
  // that in place.
  EXPECT_EQ(entity->lineWeight(), KvGiLineWeight::k211);
  EXPECT_EQ(entity->colorIndex(), 5);
  EXPECT_EQ(entity->transparency().alpha(), 128);
  EXPECT_FALSE(entity->visibility());
  EXPECT_FALSE(entity->isErased());
  // Erasing sets one more of the small members, and the line weight and visibility read afterwards
  // must not change with it.
  ASSERT_EQ(entity->erase(), Kvix::eOk);
  EXPECT_TRUE(entity->isErased());
  EXPECT_EQ(entity->lineWeight(), KvGiLineWeight::k211);
  EXPECT_FALSE(entity->visibility());
  entity->close();
}

}  // namespace
