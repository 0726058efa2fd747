// Scenes into drawing databases. A scene is a built-in name or a scene file (JSON, told in docs/scenes.md); reading
// one makes a new database and fills it, so that a scene that is refused leaves nothing behind: the error is
// thrown before the database is handed out, and the half-filled database dies with the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kvdb/KvDbDatabase.h"
#include "kvdb/KvDbObjectId.h"

struct KvSceneOptions {
  // The folder of the built-in scene files (bin/scenes beside the binaries).
  std::wstring builtinFolder = L"scenes";
  // The segment count of the generated scene "lines".
  size_t lineCount = 100000;
};

inline constexpr size_t kSceneMaxLineCount = 10'000'000;
// The most entities a scene may draw, counting every instance that block references and arrays make (an array of
// 10 x 10 copies of a block of 5 entities draws 100 references and 500 entities).
inline constexpr double kSceneMaxDrawnInstances = 1e8;

struct KvScene {
  std::string name;
  KvDbDatabasePtr database;
  // The model-space background the scene asks for, as a host colour 0x00BBGGRR (black unless the settings say
  // otherwise); the host shows the scene on it.
  uint32_t background = 0;
  // The top-level entities in the order the scene gives them: model space first, then each layout's in turn.
  // A pick reports an entity by its index here.
  std::vector<KvDbObjectId> entities;
  // Whether the handles of `entities` run one after another from the first, without a gap (nothing else was made
  // between them, as in the generated lines): an entity's index is then its handle's distance from the first.
  // Found by the scene's maker once `entities` is complete (kvSceneFindConsecutiveHandles); false says nothing.
  bool consecutiveHandles = false;
};

// Sets scene.consecutiveHandles from its entities.
void kvSceneFindConsecutiveHandles(KvScene& scene);

// The built-in scene names, in the order the host lists them.
const std::vector<std::string>& kvSceneBuiltinNames();

// Reads a built-in scene by name, or else a scene file by path. Throws KvSceneError with one line naming the file
// (or the scene) and the place.
KvScene kvLoadScene(const std::string& scene, const KvSceneOptions& options = {});
// Reads scene text; `file` names it in errors and `folder` is where its relative file names start.
KvScene kvReadScene(const std::string& text, const std::string& file, const std::wstring& folder);
// The generated scene "lines" (count from 1 to kSceneMaxLineCount).
KvScene kvMakeLinesScene(size_t count);
