/*
 * Turns a loaded scene's database into one line of JSON. Entity counts are gathered from model
 * space first and then from each paper layout's block, all into one shared map and total. The
 * block and layer tables are walked after that, and the results are put together at the end.
 * Objects are opened through their ids and closed again once read.
 */
#include "KvSceneSummary.h"

#include <map>

#include <nlohmann/json.hpp>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/rx/basics/KvString.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/tables/KvDbLayerTableRecord.h"
#include "kvdb/layouts/KvDbLayout.h"
#include "kvdb/layouts/KvDbLayoutManager.h"
#include "kvdb/layouts/KvDbViewport.h"

namespace {

std::string utf8(const std::wstring& text) { return KvAnsiString(KvString(text)).str(); }

// The first viewport of a layout is the sheet itself, which the database makes with the layout; it is no entity
// of the scene.
bool isSheetViewport(const KvDbObjectId& id) {
  // Comparing the class first means that only viewports are opened; the match is exact, so a class
  // derived from the viewport class would not count.
  if (id.objectClass() != KvDbViewport::desc())
    return false;
  KvDbViewportPtr viewport = kvdbOpenObjectAs<KvDbViewport>(id);
  const bool sheet = viewport && viewport->number() == 1;
  if (viewport)
    viewport->close();
  return sheet;
}

// Adds to counts and total without resetting them, so calls for several blocks accumulate and
// total stays the sum of the counts.
void countEntities(const KvDbObjectId& blockId, std::map<std::string, int>& counts, int& total) {
  KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(blockId);
  if (!block)
    return;
  for (const KvDbObjectId& id : block->entityIds()) {
    // The class must be tested for null before the calls that use it, here and in the count below.
    if (id.isErased() || !id.objectClass() || isSheetViewport(id))
      continue;
    ++counts[utf8(id.objectClass()->name())];
    ++total;
  }
  block->close();
}

nlohmann::json point(const KvGePoint3d& p) { return nlohmann::json::array({p.x, p.y, p.z}); }

}  // namespace

std::string kvSceneSummary(const KvScene& scene) {
  KvDbDatabase* db = scene.database.get();
  std::map<std::string, int> counts;
  int total = 0;
  countEntities(db->modelSpaceId(), counts, total);
  nlohmann::json layouts = nlohmann::json::array();
  for (const KvDbObjectId& id : db->layoutManager()->layoutIds()) {
    KvSmartPtr<KvDbLayout> layout = kvdbOpenObjectAs<KvDbLayout>(id);
    if (!layout)
      continue;
    layouts.push_back(utf8(layout->layoutName()));
    // Model space was counted before the loop, so counting its layout's block here would double
    // its entities.
    if (!layout->isModelLayout())
      countEntities(layout->getBlockTableRecordId(), counts, total);
    layout->close();
  }

  int blocks = 0;
  KvSmartPtr<KvDbBlockTable> blockTable = kvdbOpenObjectAs<KvDbBlockTable>(db->blockTableId());
  for (const KvDbObjectId& id : blockTable->recordIds()) {
    KvDbBlockTableRecordPtr block = kvdbOpenObjectAs<KvDbBlockTableRecord>(id);
    // Layout blocks and names starting with an asterisk are left out: "Door" counts, "*U1" does
    // not.
    if (block && !block->isLayout() && !block->getName().starts_with(L"*"))
      ++blocks;
    if (block)
      block->close();
  }
  blockTable->close();

  nlohmann::json layers = nlohmann::json::array();
  KvSmartPtr<KvDbLayerTable> layerTable = kvdbOpenObjectAs<KvDbLayerTable>(db->layerTableId());
  for (const KvDbObjectId& id : layerTable->recordIds()) {
    KvSmartPtr<KvDbLayerTableRecord> layer = kvdbOpenObjectAs<KvDbLayerTableRecord>(id);
    if (layer) {
      layers.push_back(utf8(layer->getName()));
      layer->close();
    }
  }
  layerTable->close();

  // Entries in the order the line tells them, not sorted by key.
  nlohmann::ordered_json summary;
  summary["scene"] = scene.name;
  // The map iterates by key, so the class names come out sorted although the outer keys keep
  // insertion order.
  summary["entities"] = counts;
  summary["total"] = total;
  summary["blocks"] = blocks;
  summary["layers"] = layers;
  summary["layouts"] = layouts;
  summary["extents"] = {{"min", point(db->extmin())}, {"max", point(db->extmax())}};
  return summary.dump();
}
