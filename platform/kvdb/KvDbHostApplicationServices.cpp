// The host's services as the database sees them, and the file search for plot-style tables and fonts.
#include "kvdb/KvDbHostApplicationServices.h"

#include "kvdb/KvDbDatabase.h"

#include <filesystem>
#include <system_error>

namespace {

// Keeps the one process-wide pointer to the host's services and does the lookups that need more
// than a stored field. File searches test the disk on each call, display modes come from a map
// keyed by database, and the grid style is read from the database's own system variable. A missing
// database, variable or map entry reads as 0.
KvDbHostApplicationServices* gServices = nullptr;

bool isFile(const std::filesystem::path& path) {
  // With an error code the query does not throw: a path that can't be examined counts as no file.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

KvDbHostApplicationServices::KvDbHostApplicationServices() = default;

KvDbHostApplicationServices* kvdbHostApplicationServices() { return gServices; }

void kvdbSetHostApplicationServices(KvDbHostApplicationServices* services) { gServices = services; }

std::wstring KvDbHostApplicationServices::findFile(const wchar_t* name, const KvDbDatabase* database,
                                                   KvDb::FindFileHint hint) const {
  if (!name || !*name)
    return {};
  const std::filesystem::path path(name);
  if (path.has_parent_path() || path.is_absolute())
    return isFile(path) ? path.wstring() : std::wstring();
  // The first folder that has the file wins, so the order of the folders decides between files of
  // the same name.
  for (const std::wstring& folder : m_searchFolders) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / path;
    if (isFile(candidate))
      return candidate.wstring();
  }
  return {};
}

int16_t KvDbHostApplicationServices::databaseMode(const KvDbDatabase* database) const {
  const auto found = m_databaseModes.find(database);
  return found == m_databaseModes.end() ? 0 : found->second;
}

void KvDbHostApplicationServices::setDatabaseMode(const KvDbDatabase* database, int16_t mode) {
  // The key is the pointer itself, and the entry stays until forgetDatabase erases it.
  m_databaseModes[database] = mode;
}

int16_t KvDbHostApplicationServices::gridStyle(const KvDbDatabase* database) const {
  if (!database)
    return 0;
  const KvResBufPtr value = database->getSysVar(L"GRIDSTYLE");
  return value ? value->getInt16() : 0;
}
