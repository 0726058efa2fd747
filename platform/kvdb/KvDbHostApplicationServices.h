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
enum class FindFileHint : int32_t { kDefault = 0, kFontFile = 1, kPhotometricWebFile = 11, kPlotStyleFile = 13 };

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
  // How far, in percent towards the background, the drawing's entities fade while a device fades them (while web
  // notes are selected); 0 leaves them as they are.
  int16_t entityFadingIntensity() const { return m_entityFadingIntensity; }
  void setEntityFadingIntensity(int16_t percent) { m_entityFadingIntensity = percent; }
  // The drawable-query setting: non-zero lets the vectorize view ask drawables for their own extents.
  int16_t drawableQuery() const { return m_drawableQuery; }
  void setDrawableQuery(int16_t value) { m_drawableQuery = value; }
  // Whether underlays are shown and picked.
  bool underlaysAllowed() const { return m_underlays; }
  void setUnderlaysAllowed(bool on) { m_underlays = on; }

  // GRIDSTYLE of a database: bit 0 dotted grid in model space, bit 1 in the block editor, bit 2 in paper space.
  int16_t gridStyle(const KvDbDatabase* database) const;
  // The cursor's boxes: the pick box and the aperture half-sizes (before scaling to device pixels), and whether
  // the aperture box shows at all (0: never).
  int16_t pickBoxSize() const { return m_pickBoxSize; }
  void setPickBoxSize(int16_t size) { m_pickBoxSize = size; }
  int16_t apertureSize() const { return m_apertureSize; }
  void setApertureSize(int16_t size) { m_apertureSize = size; }
  int16_t apertureSwitch() const { return m_apertureSwitch; }
  void setApertureSwitch(int16_t on) { m_apertureSwitch = on; }
  // The selection area of a window or crossing drag: above 0 it is filled, with the opacity in percent and the
  // colour index of each kind.
  int16_t selectionAreaFill() const { return m_selectionAreaFill; }
  void setSelectionAreaFill(int16_t on) { m_selectionAreaFill = on; }
  int16_t selectionAreaOpacity() const { return m_selectionAreaOpacity; }
  void setSelectionAreaOpacity(int16_t percent) { m_selectionAreaOpacity = percent; }
  int16_t windowAreaColor() const { return m_windowAreaColor; }
  void setWindowAreaColor(int16_t index) { m_windowAreaColor = index; }
  int16_t crossingAreaColor() const { return m_crossingAreaColor; }
  // The colour index in which the part of a tool under the cursor (the navigation cube's) is highlighted.
  int16_t hoverColor() const { return m_hoverColor; }
  void setHoverColor(int16_t index) { m_hoverColor = index; }
  void setCrossingAreaColor(int16_t index) { m_crossingAreaColor = index; }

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
  int16_t m_entityFadingIntensity = 50;
  bool m_underlays = true;
  int16_t m_pickBoxSize = 3;
  int16_t m_apertureSize = 10;
  int16_t m_apertureSwitch = 1;
  int16_t m_selectionAreaFill = 1;
  int16_t m_selectionAreaOpacity = 25;
  int16_t m_windowAreaColor = 150;
  int16_t m_crossingAreaColor = 100;
  int16_t m_hoverColor = 150;
  std::vector<std::wstring> m_searchFolders;
  std::map<const KvDbDatabase*, int16_t> m_databaseModes;
};

// The services of the host, or null while no host has installed any.
KvDbHostApplicationServices* kvdbHostApplicationServices();
// Installs the host's services (not owned; null removes them).
void kvdbSetHostApplicationServices(KvDbHostApplicationServices* services);
