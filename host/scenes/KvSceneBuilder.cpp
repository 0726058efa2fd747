// The readers of the members that many scene objects share, and the names that a scene defines.
#include "KvSceneBuilder.h"

#include "kvdb/tables/KvDbMaterial.h"

#include <algorithm>
#include <cmath>

#include "kvbase/rx/basics/KvString.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/tables/KvDbLinetypeTableRecord.h"
#include "kvdb/tables/KvDbTextStyleTableRecord.h"

namespace {

// Resolves the members that many scene objects share into database values. Layers, linetypes, text
// styles and materials are looked up by name in the database, blocks and images in the builder's
// own maps, so a name must be defined before an object uses it. Bad values go to the node's fail,
// and the code after such a call relies on it not returning.
constexpr int kHighestColorIndex = 255;
constexpr double kMostTransparentPercent = 90.0;

// The table is open only during the lookup. A table that cannot be opened and a name that is not
// found both end as a null id, which the callers report as an unknown name at their own node.
template <class Table>
KvDbObjectId findRecord(const KvDbObjectId& tableId, const std::string& name) {
  KvSmartPtr<Table> table = kvdbOpenObjectAs<Table>(tableId);
  if (!table)
    return {};
  const KvDbObjectId id = table->getAt(kvSceneWide(name).c_str());
  table->close();
  return id;
}

// The match is exact and case-sensitive, unlike the reserved names in linetype; a node that is not
// a string does not match.
bool isWord(const KvSceneNode& node, const char* word) {
  return node.isString() && node.json().get<std::string>() == word;
}

}  // namespace

// The text passes through c_str, so it ends at the first NUL character.
std::wstring kvSceneWide(const std::string& utf8) { return KvString(KvAnsiString(utf8.c_str())).str(); }

KvDbObjectId KvSceneBuilder::material(const KvSceneNode& node) const {
  const std::string name = node.string();
  auto dictionary = kvdbOpenObjectAs<KvDbMaterialDictionary>(m_database->materialDictionaryId());
  const KvDbObjectId id = dictionary ? dictionary->getAt(kvSceneWide(name).c_str()) : KvDbObjectId();
  if (id.isNull())
    node.fail("no material \"" + name + "\" is defined");
  return id;
}

KvCmColor KvSceneBuilder::color(const KvSceneNode& node, bool allowByLayerOrBlock) const {
  KvCmColor color;
  if (node.isString()) {
    // A default-constructed KvCmColor stands for "bylayer" here, so it is returned untouched.
    if (allowByLayerOrBlock && isWord(node, "bylayer"))
      return color;
    if (allowByLayerOrBlock && isWord(node, "byblock")) {
      color.setColorMethod(KvCmColorMethod::kByBlock);
      return color;
    }
    node.fail(allowByLayerOrBlock ? "expected a colour: 1 to 255, \"bylayer\", \"byblock\" or [r, g, b]"
                                  : "expected a colour: 1 to 255 or [r, g, b]");
  }
  if (node.isArray()) {
    if (node.size() != 3)
      node.fail("expected a true colour [r, g, b]");
    return KvCmColor::fromRGB(static_cast<uint8_t>(node[0].integer(0, 255)),
                              static_cast<uint8_t>(node[1].integer(0, 255)),
                              static_cast<uint8_t>(node[2].integer(0, 255)));
  }
  // Anything that is neither a string nor an array must be a palette index; 0 and 256 are refused,
  // since the layer and block colours have words of their own.
  color.setColorIndex(static_cast<uint16_t>(node.integer(1, kHighestColorIndex)));
  return color;
}

KvDb::LineWeight KvSceneBuilder::lineWeight(const KvSceneNode& node, bool allowByLayerOrBlock) const {
  if (node.isString()) {
    if (isWord(node, "default"))
      return KvGiLineWeight::kByDefault;
    if (allowByLayerOrBlock && isWord(node, "bylayer"))
      return KvGiLineWeight::kByLayer;
    if (allowByLayerOrBlock && isWord(node, "byblock"))
      return KvGiLineWeight::kByBlock;
    node.fail("expected a line weight");
  }
  const int weight = node.integer(0, static_cast<int>(KvGiLineWeight::k211));
  // The range check above still lets through numbers between the standard weights; this one
  // refuses them.
  if (!KvDb::isValidLineWeight(static_cast<KvGiLineWeight>(weight)))
    node.fail("the line weight " + std::to_string(weight) + " is not a standard one");
  return static_cast<KvGiLineWeight>(weight);
}

KvCmTransparency KvSceneBuilder::transparency(const KvSceneNode& node, bool allowByLayerOrBlock) const {
  if (node.isString()) {
    if (allowByLayerOrBlock && isWord(node, "bylayer"))
      return KvCmTransparency(KvCmTransparency::Method::kByLayer);
    if (allowByLayerOrBlock && isWord(node, "byblock"))
      return KvCmTransparency(KvCmTransparency::Method::kByBlock);
    node.fail("expected a transparency in percent");
  }
  const double percent = node.number(0.0, kMostTransparentPercent);
  // Percent of transparency becomes opacity in a byte: 0 gives 255, and 50 gives 127.5, which
  // rounds to 128.
  return KvCmTransparency(static_cast<uint8_t>(std::lround(255.0 * (1.0 - percent / 100.0))));
}

KvDbObjectId KvSceneBuilder::linetype(const KvSceneNode& node, bool allowByLayerOrBlock) const {
  const std::string name = node.string();
  std::string lower = name;
  // Lowered only to compare with the three reserved names; the table lookup below gets the
  // spelling of the scene. The unsigned char parameter keeps std::tolower defined for bytes above
  // 127.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "continuous")
    return m_database->continuousLinetype();
  if (allowByLayerOrBlock && lower == "bylayer")
    return m_database->byLayerLinetype();
  if (allowByLayerOrBlock && lower == "byblock")
    return m_database->byBlockLinetype();
  const KvDbObjectId id = findRecord<KvDbLinetypeTable>(m_database->linetypeTableId(), name);
  if (id.isNull())
    node.fail("unknown linetype \"" + name + "\"");
  return id;
}

KvDbObjectId KvSceneBuilder::layer(const KvSceneNode& node) const {
  const std::string name = node.string();
  const KvDbObjectId id = findRecord<KvDbLayerTable>(m_database->layerTableId(), name);
  if (id.isNull())
    node.fail("unknown layer \"" + name + "\"");
  return id;
}

KvDbObjectId KvSceneBuilder::textStyle(const KvSceneNode& node) const {
  const std::string name = node.string();
  const KvDbObjectId id = findRecord<KvDbTextStyleTable>(m_database->textStyleTableId(), name);
  if (id.isNull())
    node.fail("unknown text style \"" + name + "\"");
  return id;
}

KvDbObjectId KvSceneBuilder::block(const KvSceneNode& node) const {
  const std::string name = node.string();
  // Only blocks already passed to addBlock are found, so a scene's blocks must be read before the
  // references to them.
  auto it = m_blocks.find(name);
  if (it == m_blocks.end())
    node.fail("unknown block \"" + name + "\"");
  return it->second;
}

const std::wstring& KvSceneBuilder::image(const KvSceneNode& node) const {
  const std::string name = node.string();
  auto it = m_images.find(name);
  if (it == m_images.end())
    node.fail("unknown image \"" + name + "\"");
  return it->second;
}
