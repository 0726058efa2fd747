// Reading a scene: the file's text into JSON, then its sections in the order that lets each refer to the ones
// before (settings, variables, linetypes, styles, layers, images, blocks, model space, layouts), into a new
// database that is handed out only when everything was read.
//
// Sections: parsing the JSON, with the line and column of an error; settings and extents; variables, linetypes,
// styles, layers and images; blocks in the order they insert each other; layouts and the current one; the entries
// kvReadScene and kvLoadScene.
#include "KvSceneReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "KvSceneBuilder.h"
#include "KvSceneError.h"
#include "kvbase/cm/KvCmPalette.h"
#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/rx/basics/KvResBuf.h"
#include "kvbase/rx/basics/KvString.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"
#include "kvdb/tables/KvDbViewportTableRecord.h"
#include "kvdb/tables/KvDbVisualStyle.h"

namespace {

// A section must be listed here and also read in kvReadScene; a name missing from the list makes
// the whole scene fail as having an unknown member.
const std::initializer_list<std::string_view> kTopMembers = {"settings", "variables", "linetypes", "styles",
                                                             "layers",   "images",    "materials", "visualStyles",
                                                             "blocks",   "entities",  "layouts",   "current"};
// The paper layout that a new database starts with; readLayouts removes it once the scene has its
// own.
constexpr const char* kDefaultPaperLayout = "Layout1";
// In millimetres, width before height. Used when a layout gives no paper, or a paper without a
// size.
constexpr double kDefaultPaperWidth = 420.0;
constexpr double kDefaultPaperHeight = 297.0;
constexpr size_t kMaxDashes = 64;
// Counted in blocks along a chain of insertions: 64 are accepted and a 65th is refused.
constexpr size_t kMaxBlockNesting = 64;

// The line and column (from 1) of a byte offset in the text.
std::string lineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1;
  size_t column = 1;
  // Counts bytes up to the offset: in "a", newline, "bc", offset 3 is the "c" and gives "2:2". A
  // character of several UTF-8 bytes advances the column by as many.
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

// Turns the JSON library's exceptions into KvSceneError, so that callers meet one kind of error
// for bad text as well as for bad values.
nlohmann::json parseJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The library's message starts with its own tag and position; keep only what it says is wrong.
    std::string what = e.what();
    // Searching from "parse error" onwards finds the colon that ends the position, not an earlier
    // one. If the text has another form, the message is kept whole.
    const size_t reason = what.find(": ", what.find("parse error"));
    what = reason == std::string::npos ? what : what.substr(reason + 2);
    // The offset points just past the offending character.
    throw KvSceneError(file + ":" + lineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": not JSON: " + what);
  } catch (const nlohmann::json::out_of_range& e) {
    // A number too large for a double; the library names it but not its place, so the place is where the number's
    // text first stands.
    const std::string what = e.what();
    // The number is the part between the first two quotes of the message. Should they be missing,
    // the error is still raised, but without a line and column.
    const size_t open = what.find('\'');
    const size_t close = open == std::string::npos ? open : what.find('\'', open + 1);
    const std::string number = close == std::string::npos ? std::string() : what.substr(open + 1, close - open - 1);
    const size_t at = number.empty() ? std::string::npos : text.find(number);
    throw KvSceneError(file + (at == std::string::npos ? std::string() : ":" + lineAndColumn(text, at)) +
                       ": the number " + number + " is not finite");
  }
}

template <class T>
KvSmartPtr<T> openForWrite(const KvDbObjectId& id) {
  return kvdbOpenObjectAs<T>(id, KvDb::OpenMode::kForWrite);
}

// Closes an open object when the scope ends, also when a scene error passes.
template <class T>
class Opened {
 public:
  explicit Opened(KvSmartPtr<T> object) : m_object(std::move(object)) {}
  ~Opened() {
    if (m_object)
      m_object->close();
  }
  // Two copies would each close the same object, so copying is ruled out.
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
  T* operator->() const { return m_object.get(); }
  T& operator*() const { return *m_object; }

 private:
  KvSmartPtr<T> m_object;
};

// Names starting with "*" are refused for all named things read through here.
std::string nameOf(const KvSceneNode& node) {
  const std::string name = node.at("name").string();
  if (name.empty() || name.front() == '*')
    node.at("name").fail("a name must not be empty or start with '*'");
  return name;
}

// Once the section exists, every on/off setting and the measurement are written, with the defaults
// given here when a member is absent. The members extents, visualStyle and lighting are only
// admitted here; readExtents, readViewStyle and readViewLighting read them later.
void readSettings(KvSceneBuilder& b, const KvSceneNode& top) {
  auto settings = top.find("settings");
  if (!settings)
    return;
  settings->allowOnly({"background", "extents", "lineweightDisplay", "ltscale", "psltscale", "measurement",
                       "defaultLighting", "visualStyle", "lighting"});
  KvDbDatabase* db = b.database();
  if (auto background = settings->find("background"))
    b.setBackground(b.color(*background, false).entityColor());
  // A true colour stays as it is; an index colour becomes its palette entry, so that wipeouts cover with it.
  if (!b.background().isByColor())
    b.setBackground(KvCmEntityColor::fromHostColor(kvcmDarkPalette()[b.background().colorIndex()]));
  db->setLineWeightDisplay(settings->boolean("lineweightDisplay", false));
  db->setPsltscale(settings->boolean("psltscale", true));
  db->setDefaultLighting(settings->boolean("defaultLighting", true));
  if (auto ltscale = settings->find("ltscale")) {
    // Goes through the system variable, which may refuse the value. Since readVariables runs
    // afterwards, an LTSCALE given there replaces this one.
    if (db->setSysVar(L"LTSCALE", KvResBuf::newDouble(ltscale->number(1e-6, 1e6)).get()) != Kvix::eOk)
      ltscale->fail("the drawing refuses this linetype scale");
  }
  const std::string measurement = settings->string("measurement", "metric");
  if (measurement != "metric" && measurement != "imperial")
    settings->at("measurement").fail("expected \"metric\" or \"imperial\"");
  db->setMeasurement(measurement == "metric" ? KvDb::Measurement::kMetric : KvDb::Measurement::kImperial);
}

// The visual style that the model's current viewport shows its view with.
void readViewStyle(KvSceneBuilder& b, const KvSceneNode& top) {
  auto settings = top.find("settings");
  auto style = settings ? settings->find("visualStyle") : std::nullopt;
  if (!style)
    return;
  KvDbDatabase* db = b.database();
  auto styles = kvdbOpenObjectAs<KvDbVisualStyleDictionary>(db->visualStyleDictionaryId());
  // A dictionary that does not open and a name that is not in it both lead to a null id, and so to
  // the same error.
  const KvDbObjectId id = styles ? styles->getAt(kvSceneWide(style->string()).c_str()) : KvDbObjectId();
  if (id.isNull())
    style->fail("no visual style \"" + style->string() + "\" is defined");
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(db->viewportTableId());
  Opened record(openForWrite<KvDbViewportTableRecord>(table->currentViewportId()));
  record->setVisualStyleId(id);
}

// The lighting traits of the model's current viewport: its brightness and ambient light colour.
void readViewLighting(KvSceneBuilder& b, const KvSceneNode& top) {
  auto settings = top.find("settings");
  auto lighting = settings ? settings->find("lighting") : std::nullopt;
  if (!lighting)
    return;
  lighting->allowOnly({"brightness", "ambient"});
  KvDbDatabase* db = b.database();
  auto table = kvdbOpenObjectAs<KvDbViewportTable>(db->viewportTableId());
  Opened record(openForWrite<KvDbViewportTableRecord>(table->currentViewportId()));
  // Changes a copy of the whole view and writes it back, so that the view direction and other
  // parameters stay as they were.
  KvDbViewParams view = record->view();
  view.lightingTraits = true;
  if (auto brightness = lighting->find("brightness"))
    view.brightness = brightness->number(0.0, 200.0);
  if (auto ambient = lighting->find("ambient"))
    view.ambientLightColor = b.color(*ambient, false).entityColor();
  record->setView(view);
}

// Uses the extents given in the scene, or else the union of the bounds of the model's entities;
// only given extents also set the limits. It has to run after the entities are read, or the union
// would be empty.
void readExtents(KvSceneBuilder& b, const KvSceneNode& top, const KvScene& scene) {
  KvDbDatabase* db = b.database();
  std::optional<KvSceneNode> given;
  if (auto settings = top.find("settings"))
    given = settings->find("extents");
  KvGeExtents3d extents;
  if (given) {
    given->allowOnly({"min", "max"});
    const KvGePoint3d min = given->at("min").point();
    const KvGePoint3d max = given->at("max").point();
    // A flat drawing may have equal z values, but width and height must be positive.
    if (!(min.x < max.x && min.y < max.y && min.z <= max.z))
      given->fail("the minimum must lie below the maximum");
    extents.set(min, max);
    db->setLimmin(KvGePoint2d(min.x, min.y));
    db->setLimmax(KvGePoint2d(max.x, max.y));
  } else {
    KvSmartPtr<KvDbBlockTableRecord> model = kvdbOpenObjectAs<KvDbBlockTableRecord>(db->modelSpaceId());
    for (const KvDbObjectId& id : model->entityIds()) {
      KvDbEntityPtr entity = kvdbOpenObjectAs<KvDbEntity>(id);
      KvGeExtents3d part;
      // Entities without bounds are skipped instead of adding an unset box.
      if (entity && entity->bounds(part))
        extents.addExt(part);
      if (entity)
        entity->close();
    }
    model->close();
  }
  // An empty model leaves the extents invalid, and the database then keeps the values it started
  // with.
  if (extents.isValidExtents()) {
    db->setExtmin(extents.minPoint());
    db->setExtmax(extents.maxPoint());
  }
}

// A system variable takes the scene's value in the variable's own type.
void readVariables(KvSceneBuilder& b, const KvSceneNode& top) {
  auto variables = top.find("variables");
  if (!variables)
    return;
  if (!variables->isObject())
    variables->fail("expected an object of names and values");
  KvDbDatabase* db = b.database();
  // Walks the names as written in the scene, since they are data here and cannot be checked
  // against a fixed list. The database decides whether a name exists.
  for (const auto& item : variables->json().items()) {
    const KvSceneNode value = variables->at(item.key());
    if (item.key().find('\0') != std::string::npos)
      variables->fail("a name must not hold a NUL character");
    const std::wstring name = kvSceneWide(item.key());
    // The current value serves only to learn the type, which decides how the scene's value is
    // read: an Int16 variable refuses 40000 at the reader instead of cutting it to 16 bits.
    KvResBufPtr current = db->getSysVar(name.c_str());
    if (!current)
      value.fail("unknown system variable \"" + item.key() + "\"");
    KvResBufPtr next;
    switch (current->type()) {
      case KvResBuf::Type::kInt16:
        next = KvResBuf::newInt16(static_cast<int16_t>(value.integer(INT16_MIN, INT16_MAX)));
        break;
      case KvResBuf::Type::kInt32:
        next = KvResBuf::newInt32(value.integer(INT32_MIN, INT32_MAX));
        break;
      case KvResBuf::Type::kDouble:
        next = KvResBuf::newDouble(value.number(-kSceneMaxCoordinate, kSceneMaxCoordinate));
        break;
      case KvResBuf::Type::kString:
        next = KvResBuf::newString(KvString(kvSceneWide(value.string())));
        break;
      case KvResBuf::Type::kPoint2d: {
        const KvGePoint3d p = value.point();
        next = KvResBuf::newPoint2d(KvGePoint2d(p.x, p.y));
        break;
      }
      case KvResBuf::Type::kPoint3d:
        next = KvResBuf::newPoint3d(value.point());
        break;
      case KvResBuf::Type::kNone:
        value.fail("the system variable \"" + item.key() + "\" cannot be set");
    }
    // The readers above check only what the type can hold; the narrower range of each variable is
    // enforced by the database.
    if (db->setSysVar(name.c_str(), next.get()) != Kvix::eOk)
      value.fail("the value is out of the range of \"" + item.key() + "\"");
  }
}

void readLinetypes(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("linetypes");
  if (!list)
    return;
  Opened table(openForWrite<KvDbLinetypeTable>(b.database()->linetypeTableId()));
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "dashes"});
    const std::string name = nameOf(node);
    const KvSceneNode dashes = node.at("dashes");
    if (dashes.size() == 0 || dashes.size() > kMaxDashes)
      dashes.fail("expected 1 to " + std::to_string(kMaxDashes) + " dash lengths");
    std::vector<double> pattern;
    // Read as coordinates, not lengths, because a pattern may hold zero and negative elements, as
    // in [5, -2.5].
    for (size_t d = 0; d < dashes.size(); ++d)
      pattern.push_back(dashes[d].coordinate());
    auto record = KvRxObjectImpl<KvDbLinetypeTableRecord>::createObject();
    record->setName(kvSceneWide(name).c_str());
    record->setDashes(std::move(pattern));
    // Tested on the finished record, so that the linetype's own idea of its length decides.
    if (record->patternLength() <= 0.0)
      dashes.fail("the pattern has no length");
    if (table->add(record.get()) != Kvix::eOk)
      node.at("name").fail("the linetype \"" + name + "\" is defined twice or is a standard one");
  }
}

void readStyles(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("styles");
  if (!list)
    return;
  Opened table(openForWrite<KvDbTextStyleTable>(b.database()->textStyleTableId()));
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "font", "width"});
    const std::string name = nameOf(node);
    const std::string font = node.at("font").string();
    // Fonts are file names in the fonts folder; a path could reach any file.
    if (font.empty() || font.find_first_of("/\\:") != std::string::npos)
      node.at("font").fail("expected a font file name of the fonts folder");
    auto record = KvRxObjectImpl<KvDbTextStyleTableRecord>::createObject();
    record->setName(kvSceneWide(name).c_str());
    record->setFileName(kvSceneWide(font).c_str());
    // The width factor defaults to 1 and stays well away from zero.
    record->setXScale(node.number("width", 1.0, 0.01, 100.0));
    if (table->add(record.get()) != Kvix::eOk)
      node.at("name").fail("the text style \"" + name + "\" is defined twice");
  }
}

void readLayers(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("layers");
  if (!list)
    return;
  Opened table(openForWrite<KvDbLayerTable>(b.database()->layerTableId()));
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "color", "lineweight", "linetype", "transparency", "on", "frozen", "plot"});
    const std::string name = nameOf(node);
    auto record = KvRxObjectImpl<KvDbLayerTableRecord>::createObject();
    record->setName(kvSceneWide(name).c_str());
    if (auto color = node.find("color"))
      record->setColor(b.color(*color, false));
    if (auto weight = node.find("lineweight"))
      record->setLineWeight(b.lineWeight(*weight, false));
    // A layer always gets a linetype id. Named linetypes are looked up among those defined, which
    // is why readLinetypes comes before this.
    record->setLinetypeObjectId(node.has("linetype") ? b.linetype(node.at("linetype"), false)
                                                     : b.database()->continuousLinetype());
    if (auto transparency = node.find("transparency"))
      record->setTransparency(b.transparency(*transparency, false));
    // The scene says "on" and the record stores "off", hence the negation; a layer that says
    // nothing is on, thawed and plottable.
    record->setIsOff(!node.boolean("on", true));
    record->setIsFrozen(node.boolean("frozen", false));
    record->setIsPlottable(node.boolean("plot", true));
    if (table->add(record.get()) != Kvix::eOk)
      node.at("name").fail("the layer \"" + name + "\" is defined twice");
  }
}

// Only registers the full path under the name; this function does not open the file. Names are
// compared exactly, in a set of their own.
void readImages(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("images");
  if (!list)
    return;
  std::set<std::string> names;
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "file"});
    const std::string name = nameOf(node);
    if (!names.insert(name).second)
      node.at("name").fail("the image \"" + name + "\" is defined twice");
    const std::filesystem::path file(std::u8string(reinterpret_cast<const char8_t*>(node.at("file").string().c_str())));
    const std::filesystem::path full = file.is_absolute() ? file : std::filesystem::path(b.folder()) / file;
    b.addImage(name, full.lexically_normal().wstring());
  }
}

// The blocks that a block's entities insert, by name (names that are not blocks are reported later, where they
// stand).
std::vector<std::pair<std::string, KvSceneNode>> insertedBlocks(const KvSceneNode& block) {
  std::vector<std::pair<std::string, KvSceneNode>> out;
  auto entities = block.find("entities");
  if (!entities)
    return out;
  for (size_t i = 0; i < entities->size(); ++i) {
    const KvSceneNode entity = (*entities)[i];
    if (entity.isObject() && entity.has("kind") && entity.at("kind").isString() &&
        entity.at("kind").string() == "insert" && entity.has("block") && entity.at("block").isString())
      out.emplace_back(entity.at("block").string(), entity.at("block"));
  }
  return out;
}

// The instances that drawing an entity (already read) walks: 1, or for a block reference each of its copies and
// everything each copy draws. Counts stop just past the limit, so that no product overflows.
double drawnInstances(const KvSceneBuilder& b, const KvSceneNode& entity) {
  if (entity.at("kind").string() != "insert")
    return 1.0;
  // Multiplied as doubles, since two counts near 2^31 would overflow an int.
  const double cells = double(entity.integer("columns", 1, 1, INT32_MAX)) * entity.integer("rows", 1, 1, INT32_MAX);
  // Each copy counts itself and its content: 3 columns by 2 rows of a block with 4 instances give
  // 6 * (1 + 4) = 30. The block's own count must already be stored, which the filling order of
  // readBlocks provides.
  return std::min(cells * (1.0 + b.blockInstances(entity.at("block").string())), kSceneMaxDrawnInstances + 1.0);
}

// Works in three passes: create every block empty and register its name, sort the blocks so that
// inserted ones come first, then fill them in that order. Creating all records first lets a block
// insert one that stands later in the file.
void readBlocks(KvSceneBuilder& b, const KvSceneNode& top) {
  auto list = top.find("blocks");
  if (!list)
    return;
  std::map<std::string, size_t> index;
  std::vector<KvDbObjectId> ids;
  {
    // The inner scope closes the block table before the records are opened for filling.
    Opened table(openForWrite<KvDbBlockTable>(b.database()->blockTableId()));
    for (size_t i = 0; i < list->size(); ++i) {
      const KvSceneNode node = (*list)[i];
      node.allowOnly({"name", "base", "entities"});
      const std::string name = nameOf(node);
      if (index.count(name))
        node.at("name").fail("the block \"" + name + "\" is defined twice");
      auto record = KvRxObjectImpl<KvDbBlockTableRecord>::createObject();
      record->setName(kvSceneWide(name).c_str());
      record->setOrigin(node.point("base", KvGePoint3d::kOrigin));
      KvDbObjectId id;
      if (table->add(id, record.get()) != Kvix::eOk)
        node.at("name").fail("the block \"" + name + "\" cannot be defined");
      index[name] = i;
      // ids runs parallel to the list, so position i in the list, marks, heights and ids is the
      // same block.
      ids.push_back(id);
      b.addBlock(name, id);
    }
  }
  // Blocks are filled after the blocks they insert, so that a reference finds its block's attribute definitions;
  // the walk also finds blocks that insert themselves.
  enum class Mark { kNone, kOpen, kDone };
  std::vector<Mark> marks(list->size(), Mark::kNone);
  std::vector<size_t> order;
  // The height of a block: 1, or 1 more than the highest block it inserts.
  std::vector<size_t> heights(list->size(), 0);
  // Drawing walks nested blocks recursively; a chain deeper than this is no drawing but a way to exhaust the stack
  // (of the drawing, and of this walk, which therefore stops at that depth too).
  std::function<void(size_t, size_t)> visit = [&](size_t i, size_t depth) {
    if (depth > kMaxBlockNesting)
      (*list)[i].at("name").fail("blocks are nested more than " + std::to_string(kMaxBlockNesting) + " deep");
    marks[i] = Mark::kOpen;
    size_t height = 1;
    for (const auto& [name, place] : insertedBlocks((*list)[i])) {
      auto it = index.find(name);
      if (it == index.end())
        continue;
      if (marks[it->second] == Mark::kOpen)
        place.fail("the block \"" + name + "\" would contain itself");
      if (marks[it->second] == Mark::kNone)
        visit(it->second, depth + 1);
      height = std::max(height, heights[it->second] + 1);
    }
    // Depth alone misses chains listed from the inside out: each visit then starts at depth 1 and
    // finds its inner block done. The height grows from block to block all the same, and reaches
    // 65 at the 65th.
    if (height > kMaxBlockNesting)
      (*list)[i].at("name").fail("blocks are nested more than " + std::to_string(kMaxBlockNesting) + " deep");
    heights[i] = height;
    marks[i] = Mark::kDone;
    order.push_back(i);
  };
  for (size_t i = 0; i < list->size(); ++i) {
    if (marks[i] == Mark::kNone)
      visit(i, 1);
  }
  for (size_t i : order) {
    const KvSceneNode node = (*list)[i];
    auto entities = node.find("entities");
    if (!entities)
      continue;
    // Opened anew for each block and closed at the end of the round, before a later block that
    // inserts it is filled.
    Opened record(openForWrite<KvDbBlockTableRecord>(ids[i]));
    double instances = 0.0;
    for (size_t e = 0; e < entities->size(); ++e) {
      b.appendEntity((*entities)[e], *record, KvSceneBuilder::Space::kBlock);
      // Capped after each addition, so nested products stay finite while still showing that the
      // limit is passed.
      instances = std::min(instances + drawnInstances(b, (*entities)[e]), kSceneMaxDrawnInstances + 1.0);
    }
    // Stored as soon as the block is full, because blocks later in the order multiply this number.
    b.setBlockInstances(nameOf(node), instances);
  }
}

// Appends a list of entities to model space or to a layout and adds their ids to out in file
// order. Since out is shared by all calls, the ids of the model come first and those of the
// layouts follow.
void readEntities(KvSceneBuilder& b, const KvSceneNode& list, const KvDbObjectId& space, KvSceneBuilder::Space kind,
                  std::vector<KvDbObjectId>& out) {
  Opened record(openForWrite<KvDbBlockTableRecord>(space));
  const size_t n = list.size();
  out.reserve(out.size() + n);
  for (size_t i = 0; i < n; ++i) {
    // Appended before counting, because drawnInstances expects an entity that has already been
    // read.
    out.push_back(b.appendEntity(list[i], *record, kind));
    // Drawing walks every instance that nested blocks and arrays multiply out; a few bytes of scene can ask for
    // more than any drawing holds, so the walk is bounded here, while reading.
    b.countDrawnInstances(drawnInstances(b, list[i]));
    // The count is kept in the builder and runs on from the model through all layouts, so the
    // limit holds for the whole scene and not for each space.
    if (b.drawnInstances() > kSceneMaxDrawnInstances)
      list[i].fail("the scene would draw more than " + std::to_string(size_t(kSceneMaxDrawnInstances)) +
                   " entities (block references and arrays multiply what their blocks hold)");
  }
}

KvDb::PlotRotation plotRotation(const KvSceneNode& node) {
  // The range check refuses values outside 0 to 270, and the last line those in between, such as
  // 45. fail() does not return, so no value is needed after it.
  switch (node.integer(0, 270)) {
    case 0:
      return KvDb::PlotRotation::k0degrees;
    case 90:
      return KvDb::PlotRotation::k90degrees;
    case 180:
      return KvDb::PlotRotation::k180degrees;
    case 270:
      return KvDb::PlotRotation::k270degrees;
  }
  node.fail("expected 0, 90, 180 or 270");
}

// The layout's sheet viewport, its view of paper space, shows the whole paper with its shadow and a margin of a
// twentieth of the paper's larger side around it.
void frameSheet(const KvDbLayout& layout) {
  // The first viewport in the array is taken as the sheet's own; a layout without any is left
  // alone.
  const KvDbObjectIdArray viewports = layout.getViewportArray();
  if (viewports.empty())
    return;
  KvGePoint3d sheet[4], printable[4];
  layout.paperCorners(sheet, printable, layout.plotPaperUnits() == KvDb::PlotPaperUnits::kInches);
  // Corners 0 and 2 lie diagonally opposite, so their differences are the sides of the sheet.
  const double width = sheet[2].x - sheet[0].x;
  const double height = sheet[2].y - sheet[0].y;
  // For a sheet of 420 by 297 the margin is 21, which makes the viewport 462 by 339.
  const double margin = std::max(width, height) / 20.0;
  Opened viewport(openForWrite<KvDbViewport>(viewports.front()));
  viewport->setCenterPoint(KvGePoint3d((sheet[0].x + sheet[2].x) / 2.0, (sheet[0].y + sheet[2].y) / 2.0, 0.0));
  viewport->setWidth(width + 2.0 * margin);
  viewport->setHeight(height + 2.0 * margin);
}

// Makes each layout, sets its paper, frames its sheet viewport and then fills it. A missing or
// empty list returns early and so keeps the drawing's default layout.
void readLayouts(KvSceneBuilder& b, const KvSceneNode& top, KvScene& scene) {
  auto list = top.find("layouts");
  if (!list || list->size() == 0)
    return;
  KvDbLayoutManager* manager = b.database()->layoutManager();
  std::set<std::string> names;
  for (size_t i = 0; i < list->size(); ++i) {
    const KvSceneNode node = (*list)[i];
    node.allowOnly({"name", "paper", "entities"});
    const std::string name = nameOf(node);
    // "Model" is reserved for model space, and readCurrent relies on that when it reads the name.
    if (!names.insert(name).second || name == "Model")
      node.at("name").fail("the layout \"" + name + "\" is defined twice");
    KvDbObjectId layoutId, blockId;
    if (manager->createLayout(kvSceneWide(name).c_str(), layoutId, blockId) != Kvix::eOk)
      node.at("name").fail("the layout \"" + name + "\" cannot be made");
    {
      // The scope closes the layout before its entities are appended.
      Opened layout(openForWrite<KvDbLayout>(layoutId));
      // Sizes and margins in a scene are in millimetres.
      layout->setPlotPaperUnits(KvDb::PlotPaperUnits::kMillimeters);
      if (auto paper = node.find("paper")) {
        paper->allowOnly({"size", "margins", "rotation", "plotStyle"});
        double width = kDefaultPaperWidth, height = kDefaultPaperHeight;
        if (auto size = paper->find("size")) {
          if (size->size() != 2)
            size->fail("expected a paper size [width, height]");
          width = (*size)[0].length();
          height = (*size)[1].length();
        }
        layout->setPlotPaperSize(width, height);
        if (auto margins = paper->find("margins")) {
          if (margins->size() != 4)
            margins->fail("expected margins [left, bottom, right, top]");
          double m[4];
          for (size_t k = 0; k < 4; ++k)
            m[k] = (*margins)[k].number(0.0, kSceneMaxCoordinate);
          // Opposite margins are added up, left with right and bottom with top. On a width of 420,
          // left and right margins of 210 each leave nothing and are refused.
          if (m[0] + m[2] >= width || m[1] + m[3] >= height)
            margins->fail("the margins leave no printable area");
          layout->setPlotPaperMargins(m[0], m[1], m[2], m[3]);
        }
        if (auto rotation = paper->find("rotation"))
          layout->setPlotRotation(plotRotation(*rotation));
        if (auto style = paper->find("plotStyle"))
          layout->setCurrentStyleSheet(kvSceneWide(style->string()).c_str());
      } else {
        layout->setPlotPaperSize(kDefaultPaperWidth, kDefaultPaperHeight);
      }
      // Comes after size, margins and rotation, since it asks the layout for the corners that
      // result from them.
      frameSheet(*layout);
    }
    if (auto entities = node.find("entities"))
      readEntities(b, *entities, blockId, KvSceneBuilder::Space::kLayout, scene.entities);
  }
  // The scene's layouts replace the new drawing's default one (unless the scene names one so).
  if (!names.count(kDefaultPaperLayout) && manager->deleteLayout(kvSceneWide(kDefaultPaperLayout).c_str()) != Kvix::eOk)
    list->fail("the drawing's default layout cannot be replaced");
}

// Runs after readLayouts, as a layout must exist before it can become current. Without the member,
// model space is shown.
void readCurrent(KvSceneBuilder& b, const KvSceneNode& top) {
  KvDbDatabase* db = b.database();
  auto current = top.find("current");
  const std::string name = current ? current->string() : std::string("Model");
  if (name == "Model") {
    db->setTilemode(true);
    return;
  }
  // current is set whenever this is reached, because an absent member gives "Model" and has
  // returned above.
  if (db->layoutManager()->setCurrentLayout(kvSceneWide(name).c_str()) != Kvix::eOk)
    current->fail("unknown layout \"" + name + "\"");
}

std::string readFile(const std::filesystem::path& path, const std::string& label) {
  // Binary mode keeps the bytes as they are, so that the parser's offsets and the lines and
  // columns computed from them fit the file.
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw KvSceneError(label + ": cannot be read");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// The names kvLoadScene accepts as built in. "lines" is among them but is generated, while the
// others are each read from a JSON file of that name.
const std::vector<std::string>& kvSceneBuiltinNames() {
  static const std::vector<std::string> names = {"probe", "plan", "parts", "materials", "lines"};
  return names;
}

// Runs the section readers in a fixed order, where each may rely on those before it. Any of them
// may throw, and then the partly filled database goes with the local scene and the caller receives
// nothing.
KvScene kvReadScene(const std::string& text, const std::string& file, const std::wstring& folder) {
  const nlohmann::json root = parseJson(text, file);
  // top and every node made from it point into root and at file, so both must live until the last
  // section is read.
  const KvSceneNode top(root, "", file);
  top.allowOnly(kTopMembers);

  KvScene scene;
  scene.database = KvRxObjectImpl<KvDbDatabase>::createObject();
  KvSceneBuilder b(scene.database.get(), folder);
  readSettings(b, top);
  readVariables(b, top);
  readLinetypes(b, top);
  readStyles(b, top);
  readLayers(b, top);
  readImages(b, top);
  kvSceneReadMaterials(b, top);
  kvSceneReadVisualStyles(b, top);
  readViewStyle(b, top);
  readViewLighting(b, top);
  // Comes after layers, styles, images and materials, which entities may name, and before the
  // model's entities, which may insert blocks.
  readBlocks(b, top);
  if (auto entities = top.find("entities"))
    readEntities(b, *entities, scene.database->modelSpaceId(), KvSceneBuilder::Space::kModel, scene.entities);
  readLayouts(b, top, scene);
  readCurrent(b, top);
  // Left until the model is filled, as it may have to measure the entities.
  readExtents(b, top, scene);
  scene.background = b.background().hostColor();
  // Needs the complete list of entities, the layouts' included.
  kvSceneFindConsecutiveHandles(scene);
  return scene;
}

// Sets the flag when the handles rise by exactly one in list order and all entities belong to the
// scene's database: 50, 51, 52 qualifies, while 50, 52 does not. An empty list or a first handle
// of 0 gives false, and the loop stops at the first mismatch.
void kvSceneFindConsecutiveHandles(KvScene& scene) {
  const std::vector<KvDbObjectId>& entities = scene.entities;
  const uint64_t first = entities.empty() ? 0 : entities.front().handle();
  scene.consecutiveHandles = !entities.empty() && first != 0;
  for (size_t i = 0; i < entities.size() && scene.consecutiveHandles; ++i)
    scene.consecutiveHandles = entities[i].handle() == first + i && entities[i].database() == scene.database.get();
}

KvScene kvLoadScene(const std::string& name, const KvSceneOptions& options) {
  // Handled before any path is built, since this scene is computed from the line count and has no
  // file.
  if (name == "lines")
    return kvMakeLinesScene(options.lineCount);
  const auto& builtins = kvSceneBuiltinNames();
  // A built-in name wins over a file of the same name; a file called "plan" in the working
  // directory can still be reached as "./plan".
  const bool builtin = std::find(builtins.begin(), builtins.end(), name) != builtins.end();
  std::filesystem::path path =
      builtin ? std::filesystem::path(options.builtinFolder) / (name + ".json")
              : std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(name.c_str())));
  // Errors show this label, so a built-in scene is named by its file alone and not by the folder
  // it was found in.
  const std::string label = builtin ? name + ".json" : name;
  // Checked only for names given by the user; a built-in scene whose file is missing is reported
  // by readFile.
  if (!builtin && !std::filesystem::is_regular_file(path))
    throw KvSceneError(name + ": no built-in scene of that name and no scene file");
  // The scene file's own folder is passed on, and relative image and texture names are resolved
  // against it.
  KvScene scene = kvReadScene(readFile(path, label), label, path.parent_path().wstring());
  // A scene file is named after its stem, kept as UTF-8 bytes: "plans/house.json" becomes "house".
  const std::u8string stem = path.stem().u8string();
  scene.name = builtin ? name : std::string(stem.begin(), stem.end());
  return scene;
}
