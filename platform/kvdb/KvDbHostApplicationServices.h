// What the database asks of the application that hosts it, and the settings the graphics system reads through it:
// the graphics-context flags, grips, owner-draw display, highlighting while filling, the drawable query, plot-style
// file search and the per-database display mode. The host fills the values in; the defaults stand beside them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KvDbDatabase;

namespace KvDb {

// The kinds of file that findFile is asked for (the hint tells where to look).
enum class FindFileHint : int32_t { kDefault = 0, kFontFile = 1, kPlotStyleFile = 13 };

// OWNERDRAWDISPLAY: how owner-draw (OLE) objects show; 3 draws none of them.
enum class OwnerDrawDisplay : int16_t { kAll = 0, kScreenOnly = 1, kPlotOnly = 2, kNone = 3 };

}  // namespace KvDb

class KvDbHostApplicationServices {
 public:
  KvDbHostApplicationServices();
  virtual ~KvDbHostApplicationServices() = default;

  // The flags that every new graphics context stores.
  int16_t contextFlags() const { return m_contextFlags; }
  void setContextFlags(int16_t flags) { m_contextFlags = flags; }
  // Grips: the colour index (251 by default) and the size in pixels.
  int16_t gripColor() const { return m_gripColor; }
  void setGripColor(int16_t index) { m_gripColor = index; }
  int16_t gripSize() const { return m_gripSize; }
  void setGripSize(int16_t pixels) { m_gripSize = pixels; }
  KvDb::OwnerDrawDisplay ownerDrawDisplay() const { return m_ownerDrawDisplay; }
  void setOwnerDrawDisplay(KvDb::OwnerDrawDisplay mode) { m_ownerDrawDisplay = mode; }
  // Non-zero keeps highlighting on while solid fills and raster images are drawn.
  int16_t highlightWhileFilling() const { return m_highlightWhileFilling; }
  void setHighlightWhileFilling(int16_t on) { m_highlightWhileFilling = on; }
  // The drawable-query setting: non-zero lets the vectorize view ask drawables for their own extents.
  int16_t drawableQuery() const { return m_drawableQuery; }
  void setDrawableQuery(int16_t value) { m_drawableQuery = value; }
  // Whether underlays are shown and picked.
  bool underlaysAllowed() const { return m_underlays; }
  void setUnderlaysAllowed(bool on) { m_underlays = on; }

  // The full path of a file by name, or empty when it is not found. A name that is a path (absolute or with a
  // folder) is taken as it is when it exists; a bare name is looked for in the search folders, in order.
  virtual std::wstring findFile(const wchar_t* name, const KvDbDatabase* database = nullptr,
                                KvDb::FindFileHint hint = KvDb::FindFileHint::kDefault) const;
  void setSearchFolders(std::vector<std::wstring> folders) { m_searchFolders = std::move(folders); }
  const std::vector<std::wstring>& searchFolders() const { return m_searchFolders; }

  // The display mode of a database: 1 while the host shows its model space, 0 otherwise (the default).
  int16_t databaseMode(const KvDbDatabase* database) const;
  void setDatabaseMode(const KvDbDatabase* database, int16_t mode);
  void forgetDatabase(const KvDbDatabase* database) { m_databaseModes.erase(database); }

 private:
  int16_t m_contextFlags = 0;
  int16_t m_gripColor = 251;
  int16_t m_gripSize = 5;
  KvDb::OwnerDrawDisplay m_ownerDrawDisplay = KvDb::OwnerDrawDisplay::kAll;
  int16_t m_highlightWhileFilling = 0;
  int16_t m_drawableQuery = 0;
  bool m_underlays = true;
  std::vector<std::wstring> m_searchFolders;
  std::map<const KvDbDatabase*, int16_t> m_databaseModes;
};

// The services of the host, or null while no host has installed any.
KvDbHostApplicationServices* kvdbHostApplicationServices();
// Installs the host's services (not owned; null removes them).
void kvdbSetHostApplicationServices(KvDbHostApplicationServices* services);
