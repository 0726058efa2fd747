// The entity kinds of a scene: one reader per kind, which makes the entity of the kind's class from its members,
// and the members that every kind shares. The table at the end maps each kind to its reader and its members.
//
// Sections: shared value readers (points, vertices, loops); curves; polylines; filled areas; texts; block
// references and dimensions; faces, meshes and solids; images, OLE frames and viewports; the kind table; common
// members and attributes; appendEntity.
#include <cmath>
#include <map>
#include <optional>
#include <numbers>
#include <string_view>

#include "KvSceneBuilder.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/entities/solids/KvDb3dSolid.h"
#include "kvdb/entities/KvDbBlockReference.h"
#include "kvdb/entities/curves/KvDbCurves.h"
#include "kvdb/entities/annotations/KvDbDimension.h"
#include "kvdb/entities/curves/KvDbEllipse.h"
#include "kvdb/entities/fills/KvDbFilledEntities.h"
#include "kvdb/entities/solids/KvDbMeshEntities.h"
#include "kvdb/entities/KvDbMarkerEntities.h"
#include "kvdb/entities/images/KvDbOle2Frame.h"
#include "kvdb/entities/curves/KvDbPolylines.h"
#include "kvdb/entities/images/KvDbRasterImage.h"
#include "kvdb/entities/images/KvDbUnderlayReference.h"
#include "kvdb/entities/curves/KvDbSpline.h"
#include "kvdb/entities/annotations/KvDbTable.h"
#include "kvdb/entities/annotations/KvDbTextEntities.h"

namespace {

using Space = KvSceneBuilder::Space;

// Bounds of the counts a scene may ask for, so that one number cannot ask for gigabytes.
constexpr size_t kMaxListLength = 1'000'000;
constexpr int kMaxMeshSize = 1024;
// Also keeps the counts within the uint16_t that readInsert casts them to.
constexpr int kMaxArrayCount = 1000;
constexpr int kMaxSplineDegree = 10;
// The upper bound for insert, underlay and linetype scales; each use sets its own lower bound.
constexpr double kMaxScale = 1e6;

// One row of the kind table. The reader gets a const builder, so it can look names up but not
// define any. The members are those the kind adds to kCommonMembers. An initializer_list does not
// own its strings: the static table keeps them alive, a row built in a temporary would not.
struct EntityReader {
  std::string_view kind;
  KvDbEntityPtr (*read)(const KvSceneBuilder&, const KvSceneNode&);
  std::initializer_list<std::string_view> members;
  // Where the kind may stand: everywhere, or only in blocks (attribute definitions) or layouts (viewports).
  enum class Where { kAnywhere, kBlocksOnly, kLayoutsOnly } where = Where::kAnywhere;
};

// The status of a setter that refuses what the scene gave: the reader has already checked the members, so this
// only fires for a combination that the entity rejects (parallel image vectors, an axis off the plane).
void check(const KvSceneNode& node, Kvix::ErrorStatus status, const char* what) {
  if (status != Kvix::eOk)
    node.fail(what);
}

// The new object belongs to no database yet; appendEntity adds the finished entity to its block
// record.
template <class T, class... Args>
KvSmartPtr<T> make(Args&&... args) {
  return KvRxObjectImpl<T>::createObject(std::forward<Args>(args)...);
}

// Checks the length before the caller reserves memory or loops over the elements, so callers can
// use the answer without a further upper check.
size_t listSize(const KvSceneNode& node, size_t least) {
  const size_t n = node.size();
  if (n < least)
    node.fail("expected at least " + std::to_string(least) + " elements");
  if (n > kMaxListLength)
    node.fail("too many elements");
  return n;
}

std::vector<KvGePoint3d> points(const KvSceneNode& node, size_t least) {
  std::vector<KvGePoint3d> out;
  const size_t n = listSize(node, least);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i)
    out.push_back(node[i].point());
  return out;
}

// A z given in the scene is read and then dropped.
KvGePoint2d point2d(const KvSceneNode& node) {
  const KvGePoint3d p = node.point();
  return KvGePoint2d(p.x, p.y);
}

// A vertex of a 2D polyline, hatch or region: a point, or an object with a bulge and widths.
KvDbPolylineVertex vertex(const KvSceneNode& node) {
  KvDbPolylineVertex v;
  // The short form, a plain point, leaves the bulge and widths at the defaults of
  // KvDbPolylineVertex.
  if (!node.isObject()) {
    v.point = point2d(node);
    return v;
  }
  node.allowOnly({"at", "bulge", "startWidth", "endWidth"});
  v.point = point2d(node.at("at"));
  v.bulge = node.number("bulge", 0.0, -1e6, 1e6);
  v.startWidth = node.number("startWidth", 0.0, 0.0, kSceneMaxCoordinate);
  // The end width follows the start width: a startWidth of 2 alone gives a segment that is 2 wide
  // at both ends.
  v.endWidth = node.number("endWidth", v.startWidth, 0.0, kSceneMaxCoordinate);
  return v;
}

std::vector<KvDbPolylineVertex> vertices(const KvSceneNode& node, size_t least) {
  std::vector<KvDbPolylineVertex> out;
  const size_t n = listSize(node, least);
  for (size_t i = 0; i < n; ++i)
    out.push_back(vertex(node[i]));
  return out;
}

// At least one loop, and at least three vertices in each. Hatches and regions share this reader,
// so a loop vertex may be a point or an object with a bulge.
std::vector<KvDbLoop> loops(const KvSceneNode& node) {
  std::vector<KvDbLoop> out;
  const size_t n = listSize(node, 1);
  for (size_t i = 0; i < n; ++i)
    out.push_back(vertices(node[i], 3));
  return out;
}

// --- curves

KvDbEntityPtr readLine(const KvSceneBuilder&, const KvSceneNode& n) {
  return make<KvDbLine>(n.at("from").point(), n.at("to").point());
}

KvDbEntityPtr readRay(const KvSceneBuilder&, const KvSceneNode& n) {
  auto ray = make<KvDbRay>();
  ray->setBasePoint(n.at("base").point());
  ray->setUnitDir(n.at("direction").direction());
  return ray;
}

KvDbEntityPtr readXline(const KvSceneBuilder&, const KvSceneNode& n) {
  auto xline = make<KvDbXline>();
  xline->setBasePoint(n.at("base").point());
  xline->setUnitDir(n.at("direction").direction());
  return xline;
}

KvDbEntityPtr readPoint(const KvSceneBuilder&, const KvSceneNode& n) {
  auto point = make<KvDbPoint>();
  point->setPosition(n.at("at").point());
  return point;
}

KvDbEntityPtr readCircle(const KvSceneBuilder&, const KvSceneNode& n) {
  auto circle = make<KvDbCircle>();
  circle->setCenter(n.at("center").point());
  circle->setRadius(n.at("radius").length());
  return circle;
}

KvDbEntityPtr readArc(const KvSceneBuilder&, const KvSceneNode& n) {
  auto arc = make<KvDbArc>();
  arc->setCenter(n.at("center").point());
  arc->setRadius(n.at("radius").length());
  arc->setStartAngle(n.at("start").angle());
  arc->setEndAngle(n.at("end").angle());
  return arc;
}

KvDbEntityPtr readEllipse(const KvSceneBuilder&, const KvSceneNode& n) {
  auto ellipse = make<KvDbEllipse>();
  const KvGeVector3d major = n.at("majorAxis").direction();
  // The ellipse is set below with the Z axis as its normal, so an axis with any z at all would
  // contradict it; the test has no tolerance.
  if (std::fabs(major.z) > 0.0)
    n.at("majorAxis").fail("the major axis must lie in the XY plane");
  // The ratio ends at 1, so the other axis cannot be longer than the one named major.
  const double ratio = n.at("ratio").number(1e-6, 1.0);
  // Without start and end the angles run from 0 to 360 degrees, a full ellipse. What set refuses
  // is reported at the whole entity, because no single member is to blame.
  check(n,
        ellipse->set(n.at("center").point(), KvGeVector3d::kZAxis, major, ratio, n.angle("start", 0.0),
                     n.angle("end", 360.0)),
        "the ellipse is not valid");
  return ellipse;
}

KvDbEntityPtr readSpline(const KvSceneBuilder&, const KvSceneNode& n) {
  auto spline = make<KvDbSpline>();
  std::vector<KvGePoint3d> control = points(n.at("controlPoints"), 2);
  // The default degree is 3, or one less than the number of points when there are few: two points
  // give 1, three give 2, five give 3.
  const int degree = n.integer("degree", std::min<int>(3, static_cast<int>(control.size()) - 1), 1, kMaxSplineDegree);
  // Tested before the closing step below, so the repeated points do not count: degree 3 needs four
  // points of the scene's own, closed or not.
  if (degree >= static_cast<int>(control.size()))
    n.at("controlPoints").fail("a spline of degree " + std::to_string(degree) + " needs more control points");
  // Five points of degree 3 become eight. setNurbsData then receives the extended list together
  // with the knots and weights just as the scene gave them.
  if (n.boolean("closed", false)) {
    // A closed curve repeats its first control points, as many as the degree.
    for (int i = 0; i < degree; ++i)
      control.push_back(control[i]);
  }
  // Members that the scene leaves out stay empty lists, and setNurbsData is called with them
  // empty.
  std::vector<double> knots, weights;
  if (auto k = n.find("knots")) {
    for (size_t i = 0; i < k->size(); ++i)
      knots.push_back((*k)[i].number(-kSceneMaxCoordinate, kSceneMaxCoordinate));
  }
  if (auto w = n.find("weights")) {
    for (size_t i = 0; i < w->size(); ++i)
      weights.push_back((*w)[i].number(1e-9, 1e9));
  }
  check(n, spline->setNurbsData(degree, std::move(control), std::move(knots), std::move(weights)),
        "the knots or weights do not fit the control points");
  return spline;
}

// --- polylines

KvDbEntityPtr readPolyline(const KvSceneBuilder&, const KvSceneNode& n) {
  auto polyline = make<KvDbPolyline>();
  polyline->setVertices(vertices(n.at("vertices"), 2));
  polyline->setClosed(n.boolean("closed", false));
  // Set only when the scene names a width; otherwise the widths of the single vertices stand.
  if (auto width = n.find("width"))
    polyline->setConstantWidth(width->number(0.0, kSceneMaxCoordinate));
  polyline->setElevation(n.number("elevation", 0.0, -kSceneMaxCoordinate, kSceneMaxCoordinate));
  return polyline;
}

KvDbEntityPtr readPolyline2d(const KvSceneBuilder&, const KvSceneNode& n) {
  auto polyline = make<KvDb2dPolyline>();
  polyline->setVertices(vertices(n.at("vertices"), 2));
  polyline->setClosed(n.boolean("closed", false));
  if (auto width = n.find("width"))
    polyline->setConstantWidth(width->number(0.0, kSceneMaxCoordinate));
  return polyline;
}

KvDbEntityPtr readPolyline3d(const KvSceneBuilder&, const KvSceneNode& n) {
  auto polyline = make<KvDb3dPolyline>();
  // Read with points rather than vertices: z is kept, and a vertex object with bulge or widths is
  // not understood here.
  polyline->setVertices(points(n.at("vertices"), 2));
  polyline->setClosed(n.boolean("closed", false));
  return polyline;
}

// --- filled areas

template <class Quad>
KvDbEntityPtr readQuad(const KvSceneNode& n, size_t least) {
  auto quad = make<Quad>();
  const KvSceneNode list = n.at("points");
  const std::vector<KvGePoint3d> corners = points(list, least);
  // points enforces the lower bound that the kind asked for; the upper bound of four is tested
  // here, before the corners are copied into the entity.
  if (corners.size() > 4)
    list.fail("expected 3 or 4 corners");
  // All four corners are set in any case. With three given, the index for the last is min(3, 2) =
  // 2, so the third corner is repeated and the shape is a triangle.
  for (int i = 0; i < 4; ++i)
    quad->setPointAt(i, corners[std::min<size_t>(i, corners.size() - 1)]);
  return quad;
}

KvDbEntityPtr readSolid(const KvSceneBuilder&, const KvSceneNode& n) { return readQuad<KvDbSolid>(n, 3); }

// The least of 4 meets readQuad's most of 4, so a trace takes exactly four corners, while a solid
// may have three.
KvDbEntityPtr readTrace(const KvSceneBuilder&, const KvSceneNode& n) { return readQuad<KvDbTrace>(n, 4); }

// Sets the boundary first, then one of three fills chosen by the fill's type. The member check in
// appendEntity sees only the entity's own members, so each branch checks the names inside the
// nested fill object itself; a new fill member must be added to the list of its branch.
KvDbEntityPtr readHatch(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto hatch = make<KvDbHatch>();
  check(n.at("loops"), hatch->setLoops(loops(n.at("loops"))), "a loop is degenerate");
  const KvSceneNode fill = n.at("fill");
  const std::string type = fill.at("type").string();
  if (type == "solid") {
    fill.allowOnly({"type"});
    hatch->setSolidFill();
  } else if (type == "pattern") {
    fill.allowOnly({"type", "lines"});
    const KvSceneNode list = fill.at("lines");
    std::vector<KvGiHatchPatternLine> lines;
    for (size_t i = 0, count = listSize(list, 1); i < count; ++i) {
      const KvSceneNode line = list[i];
      // Each line family is a nested object as well, so its member names are checked here.
      line.allowOnly({"angle", "origin", "spacing", "shift", "dashes"});
      KvGiHatchPatternLine family;
      family.angle = line.angle("angle", 0.0);
      // Only x and y of the origin are used; without an origin the family starts at 0, 0.
      const KvGePoint3d origin = line.point("origin", KvGePoint3d::kOrigin);
      family.baseX = origin.x;
      family.baseY = origin.y;
      // The offset from one line to the next: shift along the line, spacing across it.
      const double spacing = line.at("spacing").length();
      const double shift = line.number("shift", 0.0, -kSceneMaxCoordinate, kSceneMaxCoordinate);
      // This turns the pair (shift, spacing) by the family's angle. At 90 degrees with shift 1 and
      // spacing 2 the cosine is 0 and the sine 1, so the offset is (-2, 1): each line stands 2 to
      // the left of the one before and starts 1 higher.
      family.offsetX = shift * std::cos(family.angle) - spacing * std::sin(family.angle);
      family.offsetY = shift * std::sin(family.angle) + spacing * std::cos(family.angle);
      if (auto dashes = line.find("dashes")) {
        for (size_t d = 0; d < dashes->size(); ++d)
          family.dashes.push_back((*dashes)[d].coordinate());
      }
      lines.push_back(std::move(family));
    }
    check(fill, hatch->setPattern(std::move(lines)), "the pattern is not valid");
  } else if (type == "gradient") {
    fill.allowOnly({"type", "colors", "angle", "shape"});
    const KvSceneNode colors = fill.at("colors");
    if (colors.size() != 2)
      colors.fail("expected two colours");
    const KvCmColor first = b.color(colors[0], false);
    const KvCmColor second = b.color(colors[1], false);
    // Gradients blend true colours; an index colour takes its entry of the palette for the scene's background.
    const uint32_t* palette = kvcmDispPalette(b.background().hostColor());
    // The colours were read without "bylayer" and "byblock", so only true colours and indices from
    // 1 to 255 get here, and the index can go straight into the palette.
    auto hostColor = [palette](const KvCmColor& c) {
      return c.colorMethod() == KvCmColorMethod::kByColor ? c.entityColor().hostColor() : palette[c.colorIndex()];
    };
    // The default is a valid shape, so the failing branch below is reached only when the scene
    // gave one, and at("shape") finds the member there.
    const std::string shape = fill.string("shape", "linear");
    KvGiGradientFill::Kind kind = KvGiGradientFill::Kind::kLinear;
    if (shape == "cylinder")
      kind = KvGiGradientFill::Kind::kCylinder;
    else if (shape == "spherical")
      kind = KvGiGradientFill::Kind::kSpherical;
    else if (shape != "linear")
      fill.at("shape").fail("expected \"linear\", \"cylinder\" or \"spherical\"");
    hatch->setGradient(kind, hostColor(first), hostColor(second), fill.angle("angle", 0.0));
  } else {
    fill.at("type").fail("expected \"solid\", \"pattern\" or \"gradient\"");
  }
  return hatch;
}

KvDbEntityPtr readRegion(const KvSceneBuilder&, const KvSceneNode& n) {
  auto region = make<KvDbRegion>();
  check(n.at("loops"), region->setLoops(loops(n.at("loops"))), "a loop is degenerate");
  return region;
}

KvDbEntityPtr readWipeout(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto wipeout = make<KvDbWipeout>();
  wipeout->setBoundary(points(n.at("points"), 3));
  // Takes the background as it is now, so setBackground must have run for this space before its
  // wipeouts are read.
  wipeout->setFillColor(b.background());
  return wipeout;
}

// --- texts

KvDbTextAlign::Horizontal alignment(const KvSceneNode& n) {
  const std::string align = n.string("align", "left");
  if (align == "left")
    return KvDbTextAlign::Horizontal::kLeft;
  if (align == "center")
    return KvDbTextAlign::Horizontal::kCenter;
  if (align == "right")
    return KvDbTextAlign::Horizontal::kRight;
  // No return follows, because fail does not come back. The default "left" was accepted above, so
  // the member exists when this line runs.
  n.at("align").fail("expected \"left\", \"center\" or \"right\"");
}

// Position, height, rotation and style for the two kinds derived from the same text members, text
// and attdef. Without a style in the scene the entity keeps the one it was created with.
template <class Text>
KvSmartPtr<Text> readTextCommon(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto text = make<Text>();
  text->setPosition(n.at("at").point());
  text->setHeight(n.at("height").length());
  text->setRotation(n.angle("rotation", 0.0));
  if (auto style = n.find("style"))
    text->setTextStyle(b.textStyle(*style));
  return text;
}

KvDbEntityPtr readText(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto text = readTextCommon<KvDbText>(b, n);
  text->setTextString(kvSceneWide(n.at("string").string()));
  text->setHorizontalMode(alignment(n));
  return text;
}

KvDbEntityPtr readAttdef(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto attdef = readTextCommon<KvDbAttributeDefinition>(b, n);
  // The tag goes through check because the entity may refuse it; the default text and the prompt
  // may be missing and are then empty.
  check(n.at("tag"), attdef->setTag(kvSceneWide(n.at("tag").string())), "a tag must be a word without spaces");
  attdef->setTextString(kvSceneWide(n.string("default", "")));
  attdef->setPrompt(kvSceneWide(n.string("prompt", "")));
  attdef->setInvisible(n.boolean("invisible", false));
  return attdef;
}

KvDbEntityPtr readMText(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto mtext = make<KvDbMText>();
  mtext->setLocation(n.at("at").point());
  mtext->setTextHeight(n.at("height").length());
  mtext->setWidth(n.number("width", 0.0, 0.0, kSceneMaxCoordinate));
  mtext->setRotation(n.angle("rotation", 0.0));
  mtext->setContents(kvSceneWide(n.at("string").string()));
  if (auto style = n.find("style"))
    mtext->setTextStyle(b.textStyle(*style));
  return mtext;
}

KvDbEntityPtr readTable(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto table = make<KvDbTable>();
  std::vector<double> columns, rows;
  const KvSceneNode columnList = n.at("columns");
  for (size_t i = 0, count = listSize(columnList, 1); i < count; ++i)
    columns.push_back(columnList[i].length());
  const KvSceneNode rowList = n.at("rows");
  for (size_t i = 0, count = listSize(rowList, 1); i < count; ++i)
    rows.push_back(rowList[i].length());
  // The grid comes before the cell texts, since those are addressed by a row and a column of it.
  table->setGrid(n.at("at").point(), columns, rows);
  if (auto height = n.find("textHeight"))
    table->setTextHeight(height->length());
  if (auto style = n.find("style"))
    table->setTextStyle(b.textStyle(*style));
  if (auto cells = n.find("cells")) {
    // Fewer rows of cells than table rows are fine, and so are short rows. In a table of 3 rows
    // and 2 columns, cells of [["a"]] set only the cell at row 0, column 0; the others get no text
    // here.
    if (cells->size() > rows.size())
      cells->fail("more rows of cells than the table has");
    for (size_t r = 0; r < cells->size(); ++r) {
      const KvSceneNode row = (*cells)[r];
      if (row.size() > columns.size())
        row.fail("more cells than the table has columns");
      for (size_t c = 0; c < row.size(); ++c)
        table->setTextString(static_cast<uint32_t>(r), static_cast<uint32_t>(c), kvSceneWide(row[c].string()));
    }
  }
  return table;
}

// --- block references and dimensions

KvDbEntityPtr readInsert(const KvSceneBuilder& b, const KvSceneNode& n) {
  // Either member alone makes an array, and the missing count becomes 1: rows 4 without columns
  // gives one column of four copies. With neither, a plain reference is made.
  const bool array = n.has("columns") || n.has("rows");
  KvDbBlockReferencePtr reference =
      array ? KvDbBlockReferencePtr(make<KvDbMInsertBlock>()) : KvDbBlockReferencePtr(make<KvDbBlockReference>());
  // The builder knows only the blocks added so far, so a reference can name nothing that comes
  // later in the reading order.
  reference->setBlockTableRecord(b.block(n.at("block")));
  reference->setPosition(n.at("at").point());
  reference->setRotation(n.angle("rotation", 0.0));
  if (auto scale = n.find("scale")) {
    // Negative factors are allowed and mirror the block. A factor of nearly 0 is refused, as it
    // would flatten the block to nothing along that axis.
    auto factor = [](const KvSceneNode& f) {
      const double s = f.number(-kMaxScale, kMaxScale);
      if (std::fabs(s) < 1e-9)
        f.fail("a scale factor must not be 0");
      return s;
    };
    if (scale->isArray()) {
      if (scale->size() != 3)
        scale->fail("expected a scale [x, y, z]");
      reference->setScaleFactors(KvGeScale3d(factor((*scale)[0]), factor((*scale)[1]), factor((*scale)[2])));
    } else {
      // A single number passes the same check as each of the three.
      reference->setScaleFactors(KvGeScale3d(factor(*scale)));
    }
  }
  if (array) {
    const int columns = n.integer("columns", 1, 1, kMaxArrayCount);
    const int rows = n.integer("rows", 1, 1, kMaxArrayCount);
    // The cast holds because the same flag made the object a KvDbMInsertBlock above; keep the two
    // conditions identical.
    static_cast<KvDbMInsertBlock*>(reference.get())
        ->setArray(static_cast<uint16_t>(columns), static_cast<uint16_t>(rows),
                   n.number("columnSpacing", 0.0, -kSceneMaxCoordinate, kSceneMaxCoordinate),
                   n.number("rowSpacing", 0.0, -kSceneMaxCoordinate, kSceneMaxCoordinate));
  }
  return reference;
}

KvDbEntityPtr readDimension(const KvSceneBuilder&, const KvSceneNode& n) {
  KvSmartPtr<KvDbDimension> dimension;
  // The presence of the member decides, not its value: a rotation of 0 still makes a rotated
  // dimension, which measures along that fixed angle, while no rotation makes an aligned one.
  if (auto rotation = n.find("rotation")) {
    auto rotated = make<KvDbRotatedDimension>();
    rotated->setRotation(rotation->angle());
    dimension = rotated;
  } else {
    dimension = make<KvDbAlignedDimension>();
  }
  dimension->setXLine1Point(n.at("from").point());
  dimension->setXLine2Point(n.at("to").point());
  dimension->setDimLinePoint(n.at("line").point());
  if (auto height = n.find("textHeight"))
    dimension->setTextHeight(height->length());
  if (auto size = n.find("arrowSize"))
    dimension->setArrowSize(size->length());
  if (auto text = n.find("text"))
    dimension->setDimensionText(kvSceneWide(text->string()));
  return dimension;
}

// --- faces, meshes and solids

KvDbEntityPtr readFace(const KvSceneBuilder&, const KvSceneNode& n) {
  auto face = make<KvDbFace>();
  const KvSceneNode list = n.at("points");
  const std::vector<KvGePoint3d> corners = points(list, 3);
  if (corners.size() > 4)
    list.fail("expected 3 or 4 corners");
  // The fourth vertex repeats the third when only three are given, as in readQuad.
  for (int i = 0; i < 4; ++i)
    face->setVertexAt(i, corners[std::min<size_t>(i, corners.size() - 1)]);
  // Edges are numbered from 0 to 3, also for a face of three corners. Naming an edge twice just
  // sets the same flag again.
  if (auto hidden = n.find("hiddenEdges")) {
    for (size_t i = 0; i < hidden->size(); ++i)
      face->setEdgeVisibleAt((*hidden)[i].integer(0, 3), false);
  }
  return face;
}

KvDbEntityPtr readMesh(const KvSceneBuilder&, const KvSceneNode& n) {
  auto mesh = make<KvDbPolygonMesh>();
  const int rows = n.at("rows").integer(2, kMaxMeshSize);
  const int columns = n.at("columns").integer(2, kMaxMeshSize);
  // Both sides may reach their bound, but not at once: the vertices are a list, held to the lists' bound.
  if (size_t(rows) * size_t(columns) > kMaxListLength)
    n.fail("a mesh holds at most " + std::to_string(kMaxListLength) + " vertices, not " + std::to_string(rows) + " x " +
           std::to_string(columns));
  const KvSceneNode list = n.at("vertices");
  std::vector<KvGePoint3d> grid = points(list, 1);
  // points asked for only one vertex, so the exact count is tested here. The product was bounded
  // to a million above, so computing it as an int in the message cannot overflow.
  if (grid.size() != size_t(rows) * columns)
    list.fail("expected rows x columns = " + std::to_string(rows * columns) + " vertices");
  mesh->setMesh(static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), std::move(grid));
  mesh->setClosed(n.boolean("closedRows", false), n.boolean("closedColumns", false));
  return mesh;
}

KvDbEntityPtr readPolyface(const KvSceneBuilder&, const KvSceneNode& n) {
  auto mesh = make<KvDbPolyFaceMesh>();
  // The vertices are read before the faces because their number bounds the face indices, and they
  // are moved into the mesh only after the last index has been checked.
  std::vector<KvGePoint3d> vertexList = points(n.at("vertices"), 3);
  const KvSceneNode faceList = n.at("faces");
  std::vector<std::vector<int32_t>> faces;
  for (size_t i = 0, count = listSize(faceList, 1); i < count; ++i) {
    const KvSceneNode face = faceList[i];
    if (face.size() != 3 && face.size() != 4)
      face.fail("expected 3 or 4 vertex indices");
    std::vector<int32_t> indices;
    // Indices count from 0: with eight vertices, 0 to 7 are accepted.
    for (size_t k = 0; k < face.size(); ++k)
      indices.push_back(face[k].integer(0, static_cast<int>(vertexList.size()) - 1));
    faces.push_back(std::move(indices));
  }
  mesh->setMesh(std::move(vertexList), std::move(faces));
  return mesh;
}

// Builds the shape first, then refuses members that belong to another shape, then colours the
// faces. The kind table has to list the members of all four shapes together, so the general name
// check cannot catch a box with a radius; the loop over kShapeMembers does.
KvDbEntityPtr readSolid3d(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto solid = make<KvDb3dSolid>();
  const KvSceneNode shapeNode = n.at("shape");
  const std::string shape = shapeNode.string();
  if (shape == "box") {
    const KvSceneNode size = n.at("size");
    if (size.size() != 3)
      size.fail("expected a size [dx, dy, dz]");
    solid->createBox(n.at("corner").point(), KvGeVector3d(size[0].length(), size[1].length(), size[2].length()));
  } else if (shape == "cylinder") {
    solid->createCylinder(n.at("center").point(), n.at("radius").length(), n.at("height").length());
  } else if (shape == "sphere") {
    solid->createSphere(n.at("center").point(), n.at("radius").length());
  } else if (shape == "torus") {
    const double major = n.at("majorRadius").length();
    const double minor = n.at("minorRadius").length();
    if (minor >= major)
      n.at("minorRadius").fail("the tube must be thinner than the ring");
    solid->createTorus(n.at("center").point(), major, minor);
  } else {
    shapeNode.fail("expected \"box\", \"cylinder\", \"sphere\" or \"torus\"");
  }
  // Each shape takes only its own members.
  static const std::map<std::string, std::vector<std::string_view>> kShapeMembers = {
      {"box", {"corner", "size"}},
      {"cylinder", {"center", "radius", "height"}},
      {"sphere", {"center", "radius"}},
      {"torus", {"center", "majorRadius", "minorRadius"}}};
  // An unknown shape has already failed, so the lookup of the own list succeeds. For a box,
  // "radius" in the cylinder's list is not its own and fails if given; for a sphere, "center" in
  // the cylinder's list is also its own and passes.
  for (const auto& [name, members] : kShapeMembers) {
    if (name == shape)
      continue;
    for (std::string_view member : members) {
      bool own = false;
      for (std::string_view mine : kShapeMembers.at(shape))
        own = own || mine == member;
      if (!own && n.has(member))
        n.at(member).fail("a " + shape + " has no \"" + std::string(member) + "\"");
    }
  }
  if (auto colors = n.find("faceColors")) {
    // The number of faces is asked of the finished solid, so this must follow its creation. The
    // list has to colour every face; a partial list is refused.
    if (static_cast<int>(colors->size()) != solid->numFaces())
      colors->fail("a " + shape + " has " + std::to_string(solid->numFaces()) + " faces");
    // Face colours must be explicit: "bylayer" and "byblock" are refused here, though the solid's
    // own colour may use them.
    for (size_t i = 0; i < colors->size(); ++i)
      solid->setFaceColor(static_cast<int>(i), b.color((*colors)[i], false));
  }
  return solid;
}

// --- images, OLE frames, viewports

KvDbEntityPtr readImage(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto image = make<KvDbRasterImage>();
  image->setImageFile(b.image(n.at("image")));
  const KvSceneNode size = n.at("size");
  if (size.size() != 2)
    size.fail("expected a size [width, height]");
  const double rotation = n.angle("rotation", 0.0);
  // Two unit vectors at right angles, which the size then stretches. At 90 degrees and a size of
  // [4, 3] the width runs along (0, 4, 0) and the height along (-3, 0, 0).
  const KvGeVector3d along(std::cos(rotation), std::sin(rotation), 0.0);
  const KvGeVector3d up(-std::sin(rotation), std::cos(rotation), 0.0);
  image->setOrientation(n.at("at").point(), along * size[0].length(), up * size[1].length());
  if (auto clip = n.find("clip")) {
    std::vector<KvGePoint2d> boundary;
    for (size_t i = 0, count = listSize(*clip, 2); i < count; ++i)
      boundary.push_back(point2d((*clip)[i]));
    image->setClipBoundary(std::move(boundary));
  }
  // Brightness and contrast default to the middle of their range, 50, and fade to none.
  check(n,
        image->setDisplayValues(n.number("brightness", 50.0, 0.0, 100.0), n.number("contrast", 50.0, 0.0, 100.0),
                                n.number("fade", 0.0, 0.0, 100.0)),
        "the display values are not valid");
  return image;
}

// --- lights

// What every light shares: its colour, intensity, fall-off with distance and whether it is on.
KvSmartPtr<KvDbLight> makeLight(const KvSceneBuilder& b, const KvSceneNode& n, KvDbLight::Kind kind,
                                const KvGePoint3d& position) {
  auto light = make<KvDbLight>();
  check(n, light->set(kind, position), "the light cannot stand there");
  // This is the colour of the light itself. The common member "color" is separate and is applied
  // to the entity later, in applyCommonMembers.
  if (auto color = n.find("lightColor"))
    light->setLightColor(b.color(*color, false).entityColor());
  light->setIntensity(n.number("intensity", 1.0, 0.0, 1e6));
  const std::string attenuation = n.string("attenuation", "none");
  // Checked before the mapping below, which would quietly turn any other word into kNone. Distant
  // lights do not list this member, so they take the default.
  if (attenuation != "none" && attenuation != "linear" && attenuation != "square")
    n.at("attenuation").fail("expected \"none\", \"linear\" or \"square\"");
  light->setAttenuation(attenuation == "linear"   ? KvGiLightAttenuation::kInverseLinear
                        : attenuation == "square" ? KvGiLightAttenuation::kInverseSquare
                                                  : KvGiLightAttenuation::kNone);
  light->setOn(n.boolean("on", true));
  return light;
}

KvDbEntityPtr readPointLight(const KvSceneBuilder& b, const KvSceneNode& n) {
  return makeLight(b, n, KvDbLight::Kind::kPoint, n.at("at").point());
}

KvDbEntityPtr readSpotLight(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto light = makeLight(b, n, KvDbLight::Kind::kSpot, n.at("at").point());
  const KvGePoint3d target = n.at("target").point();
  // Equal points would leave the light without a direction. The position is read a second time
  // here because makeLight does not hand it back.
  if (target == n.at("at").point())
    n.at("target").fail("the target must differ from the light's position");
  const double falloff = n.angle("falloff", 45.0);
  // angle takes its default in degrees and answers in radians, so the falloff is converted back
  // before it can serve as a default. A falloff of 60 degrees gives a hotspot of 40; one of 30
  // gives about 30.
  const double hotspot = n.angle("hotspot", std::min(40.0, falloff * 180.0 / std::numbers::pi));
  // The test is written as a negated range, so that a NaN would fail it too.
  if (!(falloff > 0.0 && falloff <= std::numbers::pi))
    n.at("falloff").fail("expected a cone angle above 0 and up to 180 degrees");
  if (!(hotspot >= 0.0 && hotspot <= falloff))
    n.at("hotspot").fail("expected a cone angle from 0 up to the falloff");
  check(n, light->setSpot(target, hotspot, falloff), "the drawing refuses this spot light");
  return light;
}

KvDbEntityPtr readDistantLight(const KvSceneBuilder& b, const KvSceneNode& n) {
  // This kind has no "at" member; the default point only fills makeLight's parameter, and the
  // direction set next is what the scene controls.
  auto light = makeLight(b, n, KvDbLight::Kind::kDistant, KvGePoint3d());
  check(n, light->setDirection(n.at("direction").direction()), "the drawing refuses this distant light");
  return light;
}

KvDbEntityPtr readOle(const KvSceneBuilder&, const KvSceneNode& n) {
  auto frame = make<KvDbOle2Frame>();
  const KvSceneNode size = n.at("size");
  if (size.size() != 2)
    size.fail("expected a size [width, height]");
  frame->setFrame(n.at("at").point(), size[0].length(), size[1].length());
  frame->setCaption(kvSceneWide(n.string("caption", "")));
  return frame;
}

KvDbEntityPtr readViewport(const KvSceneBuilder& b, const KvSceneNode& n) {
  auto viewport = make<KvDbViewport>();
  const KvSceneNode size = n.at("size");
  if (size.size() != 2)
    size.fail("expected a size [width, height]");
  viewport->setCenterPoint(n.at("center").point());
  viewport->setWidth(size[0].length());
  viewport->setHeight(size[1].length());
  // A copy of the viewport's view: fields not touched below keep their values, and the changes
  // take effect only through setView.
  KvDbViewParams view = viewport->view();
  // The scene's viewCenter becomes the target, and the view's own centre is put at 0, 0 relative
  // to it, so the viewport looks straight at the named point.
  view.target = n.at("viewCenter").point();
  view.viewCenter = KvGePoint2d(0.0, 0.0);
  view.viewHeight = n.at("viewHeight").length();
  viewport->setView(view);
  viewport->setOn(n.boolean("on", true));
  viewport->setLocked(n.boolean("locked", false));
  // Layers are resolved by name at once, so they must be in the layer table before the layouts are
  // read; an unknown name fails at its own element.
  if (auto frozen = n.find("frozenLayers")) {
    for (size_t i = 0; i < frozen->size(); ++i)
      viewport->freezeLayer(b.layer((*frozen)[i]), true);
  }
  return viewport;
}

KvDbEntityPtr readUnderlay(const KvSceneBuilder&, const KvSceneNode& n) {
  auto underlay = make<KvDbUnderlayReference>();
  const KvSceneNode sheet = n.at("sheet");
  // Sized once from the checked length and then filled by index; each polyline needs at least two
  // points, whose z is dropped.
  std::vector<KvDbUnderlayReference::Polyline> polylines(listSize(sheet, 1));
  for (size_t i = 0; i < polylines.size(); ++i) {
    const KvSceneNode polyline = sheet[i];
    for (size_t k = 0, count = listSize(polyline, 2); k < count; ++k)
      polylines[i].push_back(point2d(polyline[k]));
  }
  underlay->setSheet(std::move(polylines));
  // The scale must be positive here, so unlike a block reference an underlay cannot be mirrored by
  // it.
  underlay->setPlacement(n.at("at").point(), n.number("scale", 1.0, 1e-6, kMaxScale), n.angle("rotation", 0.0));
  return underlay;
}

// Accepted for every kind on top of its own members. "kind" has to be here too, or the name check
// in appendEntity would refuse the very member that selected the reader.
const std::initializer_list<std::string_view> kCommonMembers = {
    "kind", "layer", "color", "lineweight", "linetype", "linetypeScale", "transparency", "material"};

// The single place where a kind is tied to its reader. A member that a reader looks for must also
// be listed in its row, because appendEntity refuses unlisted names before the reader runs. Lookup
// takes the first row that matches, so a kind may appear only once; otherwise the order of rows
// has no effect.
const EntityReader kReaders[] = {
    {"line", readLine, {"from", "to"}},
    {"ray", readRay, {"base", "direction"}},
    {"xline", readXline, {"base", "direction"}},
    {"point", readPoint, {"at"}},
    {"circle", readCircle, {"center", "radius"}},
    {"arc", readArc, {"center", "radius", "start", "end"}},
    {"ellipse", readEllipse, {"center", "majorAxis", "ratio", "start", "end"}},
    {"spline", readSpline, {"controlPoints", "degree", "weights", "knots", "closed"}},
    {"polyline", readPolyline, {"vertices", "closed", "width", "elevation"}},
    {"polyline2d", readPolyline2d, {"vertices", "closed", "width"}},
    {"polyline3d", readPolyline3d, {"vertices", "closed"}},
    {"solid", readSolid, {"points"}},
    {"trace", readTrace, {"points"}},
    {"hatch", readHatch, {"loops", "fill"}},
    {"text", readText, {"at", "height", "string", "rotation", "style", "align"}},
    {"mtext", readMText, {"at", "height", "string", "width", "rotation", "style"}},
    {"attdef",
     readAttdef,
     {"tag", "at", "height", "default", "prompt", "style", "invisible", "rotation"},
     EntityReader::Where::kBlocksOnly},
    {"insert",
     readInsert,
     {"block", "at", "scale", "rotation", "attributes", "columns", "rows", "columnSpacing", "rowSpacing"}},
    {"dimension", readDimension, {"from", "to", "line", "rotation", "textHeight", "arrowSize", "text"}},
    {"face", readFace, {"points", "hiddenEdges"}},
    {"mesh", readMesh, {"rows", "columns", "vertices", "closedRows", "closedColumns"}},
    {"polyface", readPolyface, {"vertices", "faces"}},
    {"solid3d",
     readSolid3d,
     {"shape", "corner", "size", "center", "radius", "height", "majorRadius", "minorRadius", "faceColors"}},
    {"region", readRegion, {"loops"}},
    {"image", readImage, {"image", "at", "size", "rotation", "clip", "brightness", "contrast", "fade"}},
    {"wipeout", readWipeout, {"points"}},
    {"pointLight", readPointLight, {"at", "lightColor", "intensity", "attenuation", "on"}},
    {"spotLight",
     readSpotLight,
     {"at", "target", "hotspot", "falloff", "lightColor", "intensity", "attenuation", "on"}},
    {"distantLight", readDistantLight, {"direction", "lightColor", "intensity", "on"}},
    {"ole", readOle, {"at", "size", "caption"}},
    {"underlay", readUnderlay, {"at", "scale", "rotation", "sheet"}},
    {"table", readTable, {"at", "columns", "rows", "cells", "textHeight", "style"}},
    {"viewport",
     readViewport,
     {"center", "size", "viewCenter", "viewHeight", "frozenLayers", "on", "locked"},
     EntityReader::Where::kLayoutsOnly},
};

// Compares names exactly, case included. The reference stays valid because the table is static.
const EntityReader& readerOf(const KvSceneNode& kindNode) {
  const std::string kind = kindNode.string();
  for (const EntityReader& reader : kReaders) {
    if (reader.kind == kind)
      return reader;
  }
  kindNode.fail("unknown entity kind \"" + kind + "\"");
}

// Layer and linetype are set in any case, to layer zero and "bylayer" when the scene is silent.
// The remaining members are touched only when given, so a reader's or the class's own defaults
// survive. It runs after the kind's reader and before the entity joins the drawing.
void applyCommonMembers(const KvSceneBuilder& b, const KvSceneNode& n, KvDbEntity& entity) {
  entity.setLayer(n.has("layer") ? b.layer(n.at("layer")) : b.database()->layerZero());
  if (auto color = n.find("color"))
    entity.setColor(b.color(*color, true));
  if (auto weight = n.find("lineweight"))
    entity.setLineWeight(b.lineWeight(*weight, true));
  entity.setLinetype(n.has("linetype") ? b.linetype(n.at("linetype"), true) : b.database()->byLayerLinetype());
  if (auto scale = n.find("linetypeScale"))
    entity.setLinetypeScale(scale->number(1e-6, kMaxScale));
  if (auto transparency = n.find("transparency"))
    entity.setTransparency(b.transparency(*transparency, true));
  if (auto material = n.find("material"))
    entity.setMaterial(b.material(*material));
}

// Attributes of a new reference: one per attribute definition of its block, in the block's order, placed where the
// definition stands in the reference's space; the scene's values replace the defaults.
void appendAttributes(const KvSceneBuilder& b, const KvSceneNode& n, KvDbBlockReference& reference) {
  std::map<std::wstring, std::wstring> values;
  std::optional<KvSceneNode> given = n.find("attributes");
  if (given) {
    if (!given->isObject())
      given->fail("expected an object of tags and values");
    for (const auto& item : given->json().items()) {
      // kvSceneWide stops at a NUL, so without this test a key such as "A", NUL, "B" would pass
      // for the tag "A".
      if (item.key().find('\0') != std::string::npos)
        given->fail("a tag must not hold a NUL character");
      values[kvSceneWide(item.key())] = kvSceneWide(given->at(item.key()).string());
    }
  }
  KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(reference.blockTableRecord());
  // The ids are copied out so that the block can be closed before its entities are opened one by
  // one.
  const std::vector<KvDbObjectId> ids = block->entityIds();
  block->close();
  const KvGeMatrix3d transform = reference.blockTransform();
  // The text height follows the reference's y factor without its sign, so a mirrored reference
  // keeps positive heights: a y factor of -3 turns a height of 0.5 into 1.5.
  const double scale = std::fabs(reference.scaleFactors().sy);
  for (const KvDbObjectId& id : ids) {
    KvSmartPtr<KvDbAttributeDefinition> definition =
        KvSmartPtr<KvDbAttributeDefinition>::cast(KvDbObjectIdImpl::safeOpenObject(id).get());
    // The cast gives null for lines, circles and whatever else the block holds; only attribute
    // definitions go on.
    if (!definition)
      continue;
    auto attribute = make<KvDbAttribute>();
    attribute->setTag(definition->tag());
    auto value = values.find(definition->tag());
    attribute->setTextString(value != values.end() ? value->second : definition->textString());
    // Used values are taken out, so that what remains after the loop are tags the block does not
    // define. If two definitions share a tag, the first gets the scene's value and the second its
    // default text.
    if (value != values.end())
      values.erase(value);
    attribute->setPosition(transform * definition->position());
    attribute->setHeight(definition->height() * scale);
    attribute->setRotation(definition->rotation() + reference.rotation());
    attribute->setTextStyle(definition->textStyle());
    attribute->setHorizontalMode(definition->horizontalMode());
    attribute->setInvisible(definition->isInvisible());
    // The layer comes from the reference but the colour from the definition.
    attribute->setLayer(reference.layerId());
    attribute->setColor(definition->color());
    // Closed once its last value has been copied, before the new attribute is appended to the
    // reference.
    definition->close();
    KvDbObjectId attributeId;
    reference.appendAttribute(attributeId, attribute.get());
  }
  // Values can remain only if the scene gave attributes, so given is set here. One leftover tag is
  // reported, the first in the map's sorted order.
  if (!values.empty()) {
    std::string tag;
    for (wchar_t c : values.begin()->first)
      tag += static_cast<char>(c);
    given->at(tag).fail("the block has no attribute \"" + tag + "\"");
  }
}

}  // namespace

// Finds the reader for the kind, checks names and place, builds the entity, applies the common
// members, appends it and finally fills in attributes. The order matters: a failure in any step up
// to the reading leaves the record as it was, and attributes need the id that the append assigns.
KvDbObjectId KvSceneBuilder::appendEntity(const KvSceneNode& node, KvDbBlockTableRecord& record, Space space) {
  const EntityReader& reader = readerOf(node.at("kind"));
  // Runs before the reader, which looks only for the members it knows; a misspelt optional member
  // would otherwise be ignored without a word.
  node.allowOnly(kCommonMembers, reader.members);
  if (reader.where == EntityReader::Where::kBlocksOnly && space != Space::kBlock)
    node.at("kind").fail("an attribute definition belongs in a block");
  if (reader.where == EntityReader::Where::kLayoutsOnly && space != Space::kLayout)
    node.at("kind").fail("a viewport belongs in a layout");
  KvDbEntityPtr entity = reader.read(*this, node);
  applyCommonMembers(*this, node, *entity);
  KvDbObjectId id;
  if (record.appendKvDbEntity(id, entity.get()) != Kvix::eOk)
    node.fail("the entity could not be added to the drawing");
  // Also true for the array form, since KvDbMInsertBlock derives from KvDbBlockReference.
  if (entity->isKindOf(KvDbBlockReference::desc())) {
    // Attributes join the reference once it is in the database, which owns them through it.
    KvDbBlockReferencePtr reference = kvdbOpenObjectAs<KvDbBlockReference>(id, KvDb::OpenMode::kForWrite);
    appendAttributes(*this, node, *reference);
    reference->close();
  } else if (node.has("attributes")) {
    node.at("attributes").fail("only block references have attributes");
  }
  return id;
}
