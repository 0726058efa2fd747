// The state of one scene being read into its database: the named records made so far and the readers of the
// members that many objects share (colours, line weights, linetypes, layers, transparency). Used by the reader's
// parts; not part of the host's face.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KvSceneNode.h"
#include "kvbase/cm/KvCmColor.h"
#include "kvbase/cm/KvCmTransparency.h"
#include "kvdb/tables/KvDbBlockTableRecord.h"
#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbEntity.h"

class KvSceneBuilder {
 public:
  KvSceneBuilder(KvDbDatabase* database, std::wstring folder) : m_database(database), m_folder(std::move(folder)) {}

  KvDbDatabase* database() const { return m_database; }
  // The folder that relative file names of the scene start from.
  const std::wstring& folder() const { return m_folder; }

  // Readers of shared members; each fails with the node's place.
  KvCmColor color(const KvSceneNode& node, bool allowByLayerOrBlock) const;
  KvDb::LineWeight lineWeight(const KvSceneNode& node, bool allowByLayerOrBlock) const;
  KvCmTransparency transparency(const KvSceneNode& node, bool allowByLayerOrBlock) const;
  KvDbObjectId linetype(const KvSceneNode& node, bool allowByLayerOrBlock) const;
  KvDbObjectId layer(const KvSceneNode& node) const;
  KvDbObjectId textStyle(const KvSceneNode& node) const;
  KvDbObjectId block(const KvSceneNode& node) const;
  // A material of the drawing's material dictionary, by name.
  KvDbObjectId material(const KvSceneNode& node) const;
  // The full path of a named image.
  const std::wstring& image(const KvSceneNode& node) const;

  void addImage(const std::string& name, std::wstring path) { m_images[name] = std::move(path); }
  void addBlock(const std::string& name, const KvDbObjectId& id) { m_blocks[name] = id; }
  bool hasBlock(const std::string& name) const { return m_blocks.count(name) != 0; }

  // Reads the entity in node into the block record (open for write) and appends it; answers its id. Attribute
  // definitions are accepted only in blocks, viewports only in layouts.
  enum class Space { kModel, kBlock, kLayout };
  KvDbObjectId appendEntity(const KvSceneNode& node, KvDbBlockTableRecord& record, Space space);

  // The entities that drawing a block walks, nested references and array copies multiplied out; 0 for a block
  // not read yet. And the running count of what the scene's spaces draw.
  double blockInstances(const std::string& name) const {
    auto it = m_blockInstances.find(name);
    return it == m_blockInstances.end() ? 0.0 : it->second;
  }
  void setBlockInstances(const std::string& name, double count) { m_blockInstances[name] = count; }
  double drawnInstances() const { return m_drawnInstances; }
  void countDrawnInstances(double count) { m_drawnInstances += count; }

  // The background colour of the space being read (wipeouts take it).
  KvCmEntityColor background() const { return m_background; }
  void setBackground(const KvCmEntityColor& color) { m_background = color; }

 private:
  KvDbDatabase* m_database;
  std::wstring m_folder;
  std::map<std::string, std::wstring> m_images;
  std::map<std::string, KvDbObjectId> m_blocks;
  std::map<std::string, double> m_blockInstances;
  double m_drawnInstances = 0.0;
  KvCmEntityColor m_background{0, 0, 0};
};

// The scene's materials and visual styles, into the drawing's dictionaries.
void kvSceneReadMaterials(KvSceneBuilder& b, const KvSceneNode& top);
void kvSceneReadVisualStyles(KvSceneBuilder& b, const KvSceneNode& top);

// UTF-8 of a scene to the database's wide text.
std::wstring kvSceneWide(const std::string& utf8);
