// Scenes into databases: the built-in scenes hold what they promise, and bad scene files are refused with one line
// that names the file and the place.
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/rx/KvRxClass.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/fills/KvDbFilledEntities.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/entities/raster/KvRasterDecoder.h"
#include "kvdb/tables/KvDbMaterial.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbVisualStyle.h"
#include "scenes/KvSceneError.h"
#include "scenes/KvSceneReader.h"
#include "scenes/KvSceneSummary.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Loads scenes by built-in name, from JSON text or from a data file, then checks the database that
// results or the KvSceneError that is thrown. Tests of good scenes open objects by the ids in
// KvScene::entities or through the database's tables, and compare geometry, traits and the JSON
// summary with exact values. Tests of bad scenes run tables of small inputs through kvReadScene
// and compare the start of each message, which carries the place of the fault. The last group
// works on data files whose nested blocks stand for millions of circles, so what it checks must
// come without a walk through every instance.
std::string className(const KvDbObjectId& id) {
  std::string name;
  // Each wide character is narrowed on its own, which loses nothing for the plain ASCII class
  // names that the tests compare with.
  for (const wchar_t c : std::wstring(id.objectClass()->name()))
    name += static_cast<char>(c);
  return name;
}

// Every class of entity that the scene's spaces and blocks hold.
std::set<std::string> classesIn(const KvScene& scene) {
  std::set<std::string> classes;
  KvSmartPtr<KvDbBlockTable> table = kvdbOpenObjectAs<KvDbBlockTable>(scene.database->blockTableId());
  for (const KvDbObjectId& blockId : table->recordIds()) {
    KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(blockId);
    if (!block)
      continue;  // the erased block of a removed layout
    // References are not followed here. The outer loop reaches each block's own record anyway, so
    // what a block holds is seen once however often the block is inserted.
    for (const KvDbObjectId& id : block->entityIds())
      classes.insert(className(id));
    block->close();
  }
  table->close();
  return classes;
}

TEST(BuiltinScenes, ProbeHoldsExactlyItsFourEntitiesInOrder) {
  const KvScene probe = kvLoadScene("probe");
  // An assertion that ends the test, because the indices 0 to 3 below would run past a shorter
  // list.
  ASSERT_EQ(probe.entities.size(), 4u);
  auto line = kvdbOpenObjectAs<KvDbLine>(probe.entities[0]);
  EXPECT_EQ(line->colorIndex(), 1);
  EXPECT_EQ(line->startPoint(), KvGePoint3d(50, 250, 0));
  EXPECT_EQ(line->endPoint(), KvGePoint3d(150, 250, 0));
  line->close();
  auto circle = kvdbOpenObjectAs<KvDbCircle>(probe.entities[1]);
  EXPECT_EQ(circle->colorIndex(), 3);
  EXPECT_EQ(circle->center(), KvGePoint3d(300, 200, 0));
  EXPECT_EQ(circle->radius(), 40);
  circle->close();
  auto solid = kvdbOpenObjectAs<KvDbSolid>(probe.entities[2]);
  EXPECT_EQ(solid->colorIndex(), 5);
  // Points count from zero, so this is the solid's fourth corner.
  EXPECT_EQ(solid->getPointAt(3), KvGePoint3d(150, 150, 0));
  solid->close();
  auto polyline = kvdbOpenObjectAs<KvDbPolyline>(probe.entities[3]);
  EXPECT_EQ(polyline->colorIndex(), 2);
  EXPECT_EQ(polyline->data().constantWidth(), 6);
  EXPECT_EQ(polyline->numVerts(), 2u);
  polyline->close();

  const nlohmann::json summary = nlohmann::json::parse(kvSceneSummary(probe));
  // The whole object is compared, so an entity of a further class fails the test just as a missing
  // one does. The order of the keys does not matter.
  EXPECT_EQ(summary["entities"],
            nlohmann::json({{"KvDbCircle", 1}, {"KvDbLine", 1}, {"KvDbPolyline", 1}, {"KvDbSolid", 1}}));
  EXPECT_EQ(summary["total"], 4);
  EXPECT_EQ(summary["extents"]["min"], nlohmann::json({0.0, 0.0, 0.0}));
  EXPECT_EQ(summary["extents"]["max"], nlohmann::json({400.0, 300.0, 0.0}));
}

TEST(BuiltinScenes, PlanUsesEveryEntityKind) {
  const KvScene plan = kvLoadScene("plan");
  EXPECT_GE(plan.entities.size(), 200u);
  // The set also covers block definitions and the sheet, not just plan.entities. An attribute
  // definition, for one, is refused outside a block and could never be found among the scene's own
  // entities.
  const std::set<std::string> classes = classesIn(plan);
  for (const char* kind : {"KvDbLine",
                           "KvDbRay",
                           "KvDbXline",
                           "KvDbPoint",
                           "KvDbCircle",
                           "KvDbArc",
                           "KvDbEllipse",
                           "KvDbSpline",
                           "KvDbPolyline",
                           "KvDb2dPolyline",
                           "KvDb3dPolyline",
                           "KvDbSolid",
                           "KvDbTrace",
                           "KvDbHatch",
                           "KvDbText",
                           "KvDbMText",
                           "KvDbAttributeDefinition",
                           "KvDbAlignedDimension",
                           "KvDbRotatedDimension",
                           "KvDbBlockReference",
                           "KvDbMInsertBlock",
                           "KvDbFace",
                           "KvDbPolygonMesh",
                           "KvDbPolyFaceMesh",
                           "KvDb3dSolid",
                           "KvDbRegion",
                           "KvDbRasterImage",
                           "KvDbWipeout",
                           "KvDbOle2Frame",
                           "KvDbTable",
                           "KvDbViewport"})
    EXPECT_TRUE(classes.count(kind)) << kind;

  const nlohmann::json summary = nlohmann::json::parse(kvSceneSummary(plan));
  // JSON arrays compare in order, so the model layout must come first and no third layout may
  // appear.
  EXPECT_EQ(summary["layouts"], nlohmann::json({"Model", "Sheet"}));
  // One layer off and one frozen.
  int off = 0, frozen = 0;
  KvSmartPtr<KvDbLayerTable> layers = kvdbOpenObjectAs<KvDbLayerTable>(plan.database->layerTableId());
  for (const KvDbObjectId& id : layers->recordIds()) {
    auto layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(id);
    // Each flag adds 0 or 1, so the sums count layers. A layer that were both off and frozen would
    // count in both.
    off += layer->isOff();
    frozen += layer->isFrozen();
    layer->close();
  }
  layers->close();
  EXPECT_EQ(off, 1);
  EXPECT_EQ(frozen, 1);
}

TEST(BuiltinScenes, PartsAndLinesLoad) {
  const KvScene partsScene = kvLoadScene("parts");
  EXPECT_EQ(partsScene.background, 0x302821u);  // [33, 40, 48] as 0x00BBGGRR
  const nlohmann::json parts = nlohmann::json::parse(kvSceneSummary(partsScene));
  EXPECT_EQ(parts["entities"]["KvDb3dSolid"], 4);

  KvSceneOptions options;
  // The option sets the number of lines of the "lines" scene; the summary must then hold exactly
  // that many and no other class.
  options.lineCount = 1000;
  const nlohmann::json lines = nlohmann::json::parse(kvSceneSummary(kvLoadScene("lines", options)));
  EXPECT_EQ(lines["entities"], nlohmann::json({{"KvDbLine", 1000}}));
  EXPECT_EQ(lines["extents"]["max"], nlohmann::json({1920.0, 1080.0, 0.0}));
}

// A pick takes an entity's index from its handle where the scene found the handles consecutive: a false "yes"
// would report the wrong entities.
TEST(Scenes, EntitiesCountAsConsecutiveOnlyWhenTheirHandlesRunWithoutAGap) {
  EXPECT_TRUE(kvMakeLinesScene(50).consecutiveHandles);
  // The reference's attributes are made between it and the line.
  const KvScene withAttributes = kvReadScene(R"({
    "blocks": [{"name": "Tag", "base": [0, 0], "entities": [
      {"kind": "attdef", "tag": "NO", "default": "1", "at": [0, 0], "height": 5}]}],
    "entities": [{"kind": "insert", "block": "Tag", "at": [0, 0], "attributes": {"NO": "7"}},
                 {"kind": "line", "from": [0, 0], "to": [9, 9]}]})",
                                             "tags.json", L".");
  // Only the reference and the line are listed. The attribute made for the reference takes a
  // handle between theirs but has no entry, so a handle's distance from the first one would no
  // longer equal the index.
  ASSERT_EQ(withAttributes.entities.size(), 2u);
  EXPECT_FALSE(withAttributes.consecutiveHandles);
  KvScene reordered = kvMakeLinesScene(50);
  // The swap leaves the same set of handles, still without a gap between lowest and highest. Only
  // their order is broken, so a check of the range or the count alone would wrongly pass: entry 10
  // now has the handle that belongs to index 20.
  std::swap(reordered.entities[10], reordered.entities[20]);
  // The flag is stored in the scene and does not follow edits of the list, so it has to be worked
  // out again after the swap.
  kvSceneFindConsecutiveHandles(reordered);
  EXPECT_FALSE(reordered.consecutiveHandles);
}

TEST(BuiltinScenes, LinesAreSeededShortSegmentsOnTheSheetInTheStandardColours) {
  const KvScene first = kvMakeLinesScene(500);
  // A second scene of the same size, made independently, shows that the generator repeats itself:
  // line i must start at the same point in both.
  const KvScene second = kvMakeLinesScene(500);
  for (size_t i = 0; i < first.entities.size(); ++i) {
    auto a = kvdbOpenObjectAs<KvDbLine>(first.entities[i]);
    auto b = kvdbOpenObjectAs<KvDbLine>(second.entities[i]);
    ASSERT_EQ(a->startPoint(), b->startPoint()) << i;
    const double length = a->startPoint().distanceTo(a->endPoint());
    // Lengths run from 0.5 % to 2.5 % of the sheet's width of 1920, that is from 9.6 to 48 units.
    // The 1e-9 allows for rounding when the length is worked out again from the end points.
    EXPECT_GE(length, 0.005 * 1920 - 1e-9);
    EXPECT_LE(length, 0.025 * 1920 + 1e-9);
    // Both ends are checked without a tolerance, so a line that would leave the sheet must be
    // placed or cut to lie exactly within it, edges included.
    for (const KvGePoint3d& p : {a->startPoint(), a->endPoint()}) {
      EXPECT_GE(p.x, 0);
      EXPECT_LE(p.x, 1920);
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 1080);
    }
    EXPECT_EQ(a->colorIndex(), 1 + i % 7);
    a->close();
    b->close();
  }
  // An empty lines scene is refused with the same exception as a bad file, not returned as a scene
  // without entities.
  EXPECT_THROW(kvMakeLinesScene(0), KvSceneError);
}

TEST(SceneFiles, ReferencesGetAnAttributePerDefinitionWhereTheBlockPutsIt) {
  const KvScene scene = kvReadScene(R"({
    "blocks": [{"name": "Door", "base": [0, 0], "entities": [
      {"kind": "line", "from": [0, 0], "to": [0, 90]},
      {"kind": "attdef", "tag": "NO", "default": "D00", "at": [30, 20], "height": 10},
      {"kind": "attdef", "tag": "FIRE", "default": "EI30", "at": [30, 5], "height": 5}]}],
    "entities": [{"kind": "insert", "block": "Door", "at": [100, 0], "rotation": 90, "scale": 2,
                  "attributes": {"NO": "D07"}}]})",
                                    "doors.json", L".");
  ASSERT_EQ(scene.entities.size(), 1u);
  auto reference = kvdbOpenObjectAs<KvDbBlockReference>(scene.entities[0]);
  const std::vector<KvDbObjectId> ids = reference->attributeIds();
  reference->close();
  // One attribute for each of the two definitions, in the order of the block; the line in the
  // block adds none.
  ASSERT_EQ(ids.size(), 2u);
  auto number = kvdbOpenObjectAs<KvDbAttribute>(ids[0]);
  EXPECT_EQ(number->tag(), L"NO");
  EXPECT_EQ(number->textString(), L"D07");
  // The definition's point (30, 20) is scaled by 2 to (60, 40), turned by 90 degrees to (-40, 60)
  // and moved by the insertion point (100, 0) to (60, 60). Another order of these steps would put
  // it elsewhere.
  EXPECT_TRUE(number->position().isEqualTo(KvGePoint3d(60, 60, 0)));
  // The height follows the reference's scale: 10 times 2.
  EXPECT_EQ(number->height(), 20);
  // The file gives the rotation in degrees and the database holds it in radians.
  EXPECT_NEAR(number->rotation(), std::numbers::pi / 2, 1e-12);
  // The attribute belongs to the reference itself, not to the block definition or the space that
  // holds the reference.
  EXPECT_EQ(number->ownerId(), scene.entities[0]);
  number->close();
  auto fire = kvdbOpenObjectAs<KvDbAttribute>(ids[1]);
  // The insert names a value for NO alone, so FIRE falls back to the default of its definition.
  EXPECT_EQ(fire->textString(), L"EI30");
  fire->close();
}

// A scene text that must be refused, with the label that a failure prints.
struct BadScene {
  const char* name;
  const char* text;
  // Only the beginning of the message is compared, so a row may stop before the wording or bounds
  // it does not mean to pin down.
  const char* error;
};

const BadScene kBadScenes[] = {
    {"not JSON", "{\n  \"entities\": [\n    { \"kind\": \"line\" \n  ]\n}", "bad.json:4:3: not JSON"},
    {"unknown kind", R"({"entities": [{"kind": "lin", "from": [0, 0], "to": [1, 1]}]})",
     "bad.json: /entities/0/kind: unknown entity kind \"lin\""},
    {"unknown layer", R"({"entities": [{"kind": "point", "at": [0, 0], "layer": "Walls"}]})",
     "bad.json: /entities/0/layer: unknown layer \"Walls\""},
    {"unknown block", R"({"entities": [{"kind": "insert", "block": "Door", "at": [0, 0]}]})",
     "bad.json: /entities/0/block: unknown block \"Door\""},
    {"infinite number", R"({"entities": [{"kind": "point", "at": [1e400, 0]}]})",
     "bad.json:1:40: the number 1e400 is not finite"},
    {"absurd coordinate", R"({"entities": [{"kind": "point", "at": [0, 1e12]}]})",
     "bad.json: /entities/0/at/1: the number 1e+12 lies outside"},
    {"absurd count", R"({"entities": [{"kind": "mesh", "rows": 100000, "columns": 2, "vertices": []}]})",
     "bad.json: /entities/0/rows: the integer 100000 lies outside [2, 1024]"},
    {"negative radius", R"({"entities": [{"kind": "circle", "center": [0, 0], "radius": -1}]})",
     "bad.json: /entities/0/radius: expected a positive length"},
    {"underlay polyline of one point", R"({"entities": [{"kind": "underlay", "at": [0, 0], "sheet": [[[0, 0]]]}]})",
     "bad.json: /entities/0/sheet/0: expected at least 2 elements"},
    {"misspelt member", R"({"entities": [{"kind": "circle", "center": [0, 0], "radius": 1, "colour": 1}]})",
     "bad.json: /entities/0/colour: unknown member"},
    {"wrong type", R"({"entities": [{"kind": "circle", "center": "here", "radius": 1}]})",
     "bad.json: /entities/0/center: expected an array, found string"},
    {"block in itself",
     R"({"blocks": [{"name": "A", "entities": [{"kind": "insert", "block": "B", "at": [0, 0]}]},
                    {"name": "B", "entities": [{"kind": "insert", "block": "A", "at": [0, 0]}]}]})",
     "bad.json: /blocks/1/entities/0/block: the block \"A\" would contain itself"},
    {"attribute definition outside a block", R"({"entities": [{"kind": "attdef", "tag": "T", "at": [0, 0],
     "height": 1}]})",
     "bad.json: /entities/0/kind: an attribute definition belongs in a block"},
    {"unknown attribute",
     R"({"blocks": [{"name": "A", "entities": [{"kind": "attdef", "tag": "NO", "at": [0, 0], "height": 1}]}],
        "entities": [{"kind": "insert", "block": "A", "at": [0, 0], "attributes": {"N0": "1"}}]})",
     "bad.json: /entities/0/attributes/N0: the block has no attribute \"N0\""},
    {"unknown variable", R"({"variables": {"NOSUCHVAR": 1}})",
     "bad.json: /variables/NOSUCHVAR: unknown system variable \"NOSUCHVAR\""},
    {"duplicate layer", R"({"layers": [{"name": "A"}, {"name": "A"}]})",
     "bad.json: /layers/1/name: the layer \"A\" is defined twice"},
    {"font path", R"({"styles": [{"name": "S", "font": "../../etc/passwd"}]})",
     "bad.json: /styles/0/font: expected a font file name of the fonts folder"},
    // Messages give every digit that tells the value from its bound.
    {"just past a bound", R"({"entities": [{"kind": "point", "at": [-1000000001, 0]}]})",
     "bad.json: /entities/0/at/0: the number -1000000001 lies outside [-1e+09, 1e+09]"},
    {"just below a length", R"({"entities": [{"kind": "circle", "center": [0, 0], "radius": 1.5e-10}]})",
     "bad.json: /entities/0/radius: expected a positive length, found 1.5e-10"},
    // Each side of a mesh is within its bound, the two together are not.
    {"mesh of too many vertices", R"({"entities": [{"kind": "mesh", "rows": 1024, "columns": 1024, "vertices": []}]})",
     "bad.json: /entities/0: a mesh holds at most 1000000 vertices, not 1024 x 1024"},
    // A NUL would cut the text where it is handed on: refused, in values, names and keys alike.
    {"NUL in a text",
     "{\"entities\": [{\"kind\": \"text\", \"at\": [0, 0], \"height\": 1, \"string\": \"a\\u0000b\"}]}",
     "bad.json: /entities/0/string: a string must not hold a NUL character"},
    {"NUL in a name", "{\"layers\": [{\"name\": \"Walls\\u0000x\"}]}",
     "bad.json: /layers/0/name: a string must not hold a NUL character"},
    {"NUL in a variable", "{\"variables\": {\"PICKBOX\\u0000x\": 3}}",
     "bad.json: /variables: a name must not hold a NUL character"},
};

TEST(BuiltinScenes, MaterialsHoldTheirTexturesLightsAndViewStyle) {
  // Called before the load, since the scene's materials bring in texture images that are decoded
  // while it is read.
  kvRasterRegisterServices();
  const KvScene scene = kvLoadScene("materials");
  KvDbDatabase& db = *scene.database;
  EXPECT_FALSE(db.defaultLighting());
  auto materials = kvdbOpenObjectAs<KvDbMaterialDictionary>(db.materialDictionaryId());
  auto quadrants = kvdbOpenObjectAs<KvDbMaterial>(materials->getAt(L"quadrants half"));
  ASSERT_TRUE(quadrants);
  const KvGiMaterialMap& map = quadrants->traits().diffuseMap;
  ASSERT_TRUE(map.hasImage());
  EXPECT_EQ(map.image()->width, 64u);
  // The pixel is packed with alpha in the top byte, then red: FF, E6, 1E, 1E. With red and blue
  // exchanged it would read 0xFF1E1EE6, so the value checks the channel order as well as the row
  // order.
  EXPECT_EQ(map.image()->pixels.front(), 0xFFE61E1Eu) << "the top-left texel, red, first";
  EXPECT_EQ(map.blendFactor(), 0.5);
  EXPECT_EQ(map.mapper().autoTransform(), KvGiMapper::AutoTransform::kObject);
  auto glass = kvdbOpenObjectAs<KvDbMaterial>(materials->getAt(L"Glass"));
  EXPECT_EQ(glass->traits().opacity, 0.5);
  // A colour of the material's own is marked as an override, while the ambient colour, checked
  // next, stays inherited.
  EXPECT_EQ(glass->traits().diffuse.method(), KvGiMaterialColor::Method::kOverride);
  EXPECT_EQ(glass->traits().ambient.method(), KvGiMaterialColor::Method::kInherit);

  int spots = 0, textured = 0;
  auto space = kvdbOpenObjectAs<KvDbBlockTableRecord>(db.modelSpaceId());
  for (const KvDbObjectId& id : space->entityIds()) {
    auto entity = kvdbOpenObjectAs<KvDbEntity>(id);
    textured += entity->materialId() == materials->getAt(L"Quadrants");
    // The cast gives null for an entity that is no light, so the kind is asked of lights only.
    if (auto light = KvSmartPtr<KvDbLight>::cast(entity.get()); light && light->kind() == KvDbLight::Kind::kSpot) {
      ++spots;
      // Scene files give the cone's angle in degrees; the light holds radians.
      EXPECT_NEAR(light->spotTraits().falloff, 40.0 * std::numbers::pi / 180.0, 1e-12);
      EXPECT_EQ(light->spotTraits().target, KvGePoint3d(295, 80, 0));
    }
  }
  EXPECT_EQ(spots, 1);
  EXPECT_EQ(textured, 1);

  auto table = kvdbOpenObjectAs<KvDbViewportTable>(db.viewportTableId());
  auto record = kvdbOpenObjectAs<KvDbViewportTableRecord>(table->currentViewportId());
  // The style is reached through the current viewport's record, so this checks that the scene's
  // setting was applied to the view and not merely that the style was defined.
  auto style = kvdbOpenObjectAs<KvDbVisualStyle>(record->visualStyleId());
  ASSERT_TRUE(style);
  EXPECT_EQ(style->name(), L"Outlined");
  // The trait is a set of bits; one flag is tested and others may be set beside it.
  EXPECT_TRUE(style->trait(KvDbVisualStyle::kEdgeStyle) & KvDbVisualStyle::kSilhouettes);
  EXPECT_TRUE(style->trait(KvDbVisualStyle::kDisplayStyle) & KvDbVisualStyle::kDisplayMaterials);
}

// A material whose texture cannot be read refuses the scene, and so does a name that no material has.
TEST(BadScenes, MaterialsAndLightsAreRefusedWhereTheyAreWrong) {
  kvRasterRegisterServices();
  // Rows that end in a colon fix only the place of the fault and leave the wording after it free.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"materials": [{"name": "M", "diffuseMap": {"file": "no-such.png"}}]})",
       "bad.json: /materials/0/diffuseMap/file: the texture file cannot be read"},
      {R"({"entities": [{"kind": "face", "points": [[0, 0], [1, 0], [1, 1]], "material": "M"}]})",
       "bad.json: /entities/0/material: no material \"M\""},
      {R"({"materials": [{"name": "M", "opacity": 2}]})", "bad.json: /materials/0/opacity:"},
      {R"({"entities": [{"kind": "spotLight", "at": [0, 0, 1], "target": [0, 0, 0], "falloff": 200}]})",
       "bad.json: /entities/0/falloff:"},
      {R"({"entities": [{"kind": "distantLight", "direction": [0, 0, 0]}]})", "bad.json: /entities/0/direction:"},
      {R"({"settings": {"visualStyle": "Nope"}})", "bad.json: /settings/visualStyle: no visual style"},
      {R"({"visualStyles": [{"name": "V", "faceColor": "pink"}]})", "bad.json: /visualStyles/0/faceColor:"},
  };
  for (const auto& c : cases) {
    try {
      kvReadScene(c.text, "bad.json", L".");
      // Reached only when the text was read without an exception. The failure is recorded and the
      // loop goes on, so one run shows every row that was wrongly accepted.
      ADD_FAILURE() << c.text << ": accepted";
    } catch (const KvSceneError& error) {
      EXPECT_THAT(std::string(error.what()), StartsWith(c.error)) << c.text;
    }
  }
}

TEST(BadScenes, AreRefusedWithOneLineNamingTheFileAndThePlace) {
  for (const BadScene& bad : kBadScenes) {
    try {
      kvReadScene(bad.text, "bad.json", L".");
      ADD_FAILURE() << bad.name << ": accepted";
    } catch (const KvSceneError& error) {
      const std::string message = error.what();
      EXPECT_THAT(message, StartsWith(bad.error)) << bad.name;
      // The command line prints such a message as a single line of error, so a line break inside
      // it would break that promise.
      EXPECT_EQ(message.find('\n'), std::string::npos) << bad.name;
    }
  }
}

TEST(BadScenes, BlocksNestedTooDeepAreRefused) {
  // Block i inserts block i + 1: a chain of 100 definitions, deeper than any drawing needs.
  nlohmann::json scene = {{"blocks", nlohmann::json::array()}};
  for (int i = 0; i < 100; ++i) {
    // The last block keeps this empty array, which ends the chain. Each other block refers to one
    // defined after it, so the reader has to accept forward references.
    nlohmann::json block = {{"name", "B" + std::to_string(i)}, {"entities", nlohmann::json::array()}};
    if (i + 1 < 100)
      block["entities"].push_back({{"kind", "insert"}, {"block", "B" + std::to_string(i + 1)}, {"at", {0, 0}}});
    scene["blocks"].push_back(block);
  }
  // The scene has no entities at all, so the depth must be judged from the definitions themselves
  // and not from what is inserted.
  EXPECT_THROW(kvReadScene(scene.dump(), "deep.json", L"."), KvSceneError);
  // Taking the first 40 away leaves B40 to B99, a chain of 60 that must load, so the limit lies
  // somewhere between 60 and 100 levels. Blocks removed from the end instead would leave an insert
  // of an unknown block, which is refused for another reason.
  scene["blocks"].erase(scene["blocks"].begin(), scene["blocks"].begin() + 40);
  EXPECT_NO_THROW(kvReadScene(scene.dump(), "deep.json", L"."));
}

// KV_TEST_DATA is a string literal that the build defines as the folder of the data files. The
// result is a path, which kvLoadScene takes as well as a built-in name.
std::string dataFile(const char* name) { return std::string(KV_TEST_DATA) + "/" + name; }

// A few hundred bytes of nested blocks or arrays can ask for 2^30 circles or 10^12 points: refused while reading,
// at the entity that passes the bound, long before anything is drawn.
TEST(SceneBounds, NestedBlocksAndArraysPastTheDrawnBoundAreRefusedWhileReading) {
  for (const char* name : {"nested-blocks-2e30.json", "array-of-arrays.json"}) {
    try {
      kvLoadScene(dataFile(name));
      ADD_FAILURE() << name << ": accepted";
    } catch (const KvSceneError& error) {
      // The message starts with the path as it was given, which differs between machines, so the
      // comparison begins at the file's name. The bound is 10^8 drawn items: 2^30 is about 1.07 x
      // 10^9 and passes it, while the 2^24 of the next test, about 1.7 x 10^7, does not.
      EXPECT_THAT(error.what(),
                  HasSubstr(std::string(name) + ": /entities/0: the scene would draw more than 100000000"));
    }
  }
}

// 2^24 circles through 24 levels of blocks, under the bound: the extents come from each block's box once, not from
// a walk through every instance, and they follow a change inside the innermost block.
TEST(SceneBounds, ExtentsOfNestedReferencesComeFromTheirBlocksBoxes) {
  const KvScene scene = kvLoadScene(dataFile("nested-blocks-2e24.json"));
  // Circles of radius 1 at x = 0, 2, 4, ... 2^25 - 2.
  EXPECT_EQ(scene.database->extmin(), KvGePoint3d(-1, -1, 0));
  // The last of the 2^24 centres lies at 2 x (2^24 - 1) = 33554430, and the radius adds 1.
  EXPECT_EQ(scene.database->extmax(), KvGePoint3d(33554431, 1, 0));

  KvSmartPtr<KvDbBlockTable> table = kvdbOpenObjectAs<KvDbBlockTable>(scene.database->blockTableId());
  const KvDbObjectId innermost = table->getAt(L"L0");
  table->close();
  KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(innermost);
  const KvDbObjectId circleId = block->entityIds().front();
  block->close();
  // Opened for writing because the centre is changed. This one circle stands for all 2^24
  // instances, so the edit lifts the whole row by 5.
  auto circle = kvdbOpenObjectAs<KvDbCircle>(circleId, KvDb::OpenMode::kForWrite);
  ASSERT_EQ(circle->setCenter(KvGePoint3d(0, 5, 0)), Kvix::eOk);
  circle->close();

  // The outermost reference was not touched itself. Its box can be right only if the change
  // reached it through every level of blocks between.
  auto top = kvdbOpenObjectAs<KvDbBlockReference>(scene.entities.front());
  KvGeExtents3d extents;
  ASSERT_TRUE(top->bounds(extents));
  top->close();
  // With the centres at y = 5 and a radius of 1 the box runs from 4 to 6, and x stays as it was. A
  // box kept from before the edit would still give -1 to 1.
  EXPECT_EQ(extents.minPoint(), KvGePoint3d(-1, 4, 0));
  EXPECT_EQ(extents.maxPoint(), KvGePoint3d(33554431, 6, 0));
}

// A misspelt built-in name and a missing file end alike, in a KvSceneError that callers can
// report, not in an empty scene.
TEST(BadScenes, UnknownSceneNamesNeitherABuiltinNorAFile) { EXPECT_THROW(kvLoadScene("no-such-scene"), KvSceneError); }

}  // namespace
