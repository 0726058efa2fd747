// The host's settings object: the values that the graphics system reads from the host (which pipeline serves a
// window, how regeneration runs, how the cursor is drawn, ...), with the defaults of a fresh installation and a
// setter for each, through which the host applies its user's choices. Read on the user-interface thread; the host
// sets them between updates.
#pragma once

#include <cstdint>

class KvPsPlotStyleTable;

// Loads plot-style tables by name for graphics contexts; a host that plots installs one.
class CJnPlotStyleService {
 public:
  virtual ~CJnPlotStyleService() = default;
  // The table of that name, or null when there is none. The caller releases it through the table's own release.
  virtual KvPsPlotStyleTable* loadPlotStyleTable(const wchar_t* name) = 0;
};

// The host's progress display for a long regeneration: a range of steps, a start, then one step at a time.
class CJnRegenProgress {
 public:
  virtual ~CJnRegenProgress() = default;
  virtual void setRange(int32_t steps) = 0;
  virtual void start(int32_t position) = 0;
  virtual void step() = 0;
};

// The host's display of the warnings that the graphics system reports about a drawing (database may be null).
class CJnWarningDisplay {
 public:
  virtual ~CJnWarningDisplay() = default;
  virtual void showWarning(const void* database, const wchar_t* text) = 0;
};

// Which cached layouts a drawing surface keeps when another layout becomes current.
enum class CJnLayoutCacheMode : int16_t {
  kNone = 0,         // only the current layout keeps its graphics
  kModelSpace = 1,   // paper-space layouts other than the previous one are dropped
  kMemoryBound = 2,  // layouts stay while free memory allows, paper-space ones dropped first
};

// How the classic devices draw the cursor.
enum class CJnCursorDrawMode : uint8_t {
  kOverlay = 0,
  kXor = 1,
};

// Bits of the regeneration flags.
enum : uint32_t {
  kCJnRegenMultithreaded = 0x2,  // views may be regenerated on worker threads
};

// Bits of the scene-graph flags.
enum : uint32_t {
  kCJnSceneGraphMultithreaded = 0x2,  // scene graphs may be built on the thread pool
};

// Bits of the display-option word.
enum : uint32_t {
  kCJnDisplayOptFlaggedDevices = 0x4,  // devices with their device flag set report display status 1
  kCJnDisplayOptSlowUpdates = 0x10,    // devices whose slowest update took over 200 ms report display status 2
};

class CJnSettings {
 public:
  CJnSettings();

  // Non-zero: new view windows are served by the shader renderer; 0: by the classic pipeline.
  int16_t shaderRenderer() const { return m_shaderRenderer; }
  void setShaderRenderer(int16_t value) { m_shaderRenderer = value; }

  // Scale of line weights on screen: the pixel widths of the weight steps grow with it. 0.5 keeps the thinnest
  // weights one pixel wide.
  double lineWeightDisplayScale() const { return m_lineWeightDisplayScale; }
  void setLineWeightDisplayScale(double value) { m_lineWeightDisplayScale = value; }

  // Null until the host installs one; not owned.
  CJnPlotStyleService* plotStyleService() const { return m_plotStyleService; }
  void setPlotStyleService(CJnPlotStyleService* service) { m_plotStyleService = service; }

  // Answered as the 16-bit value the drawing surface compares (0, 1 or 2).
  int16_t layoutCacheMode() const { return static_cast<int16_t>(m_layoutCacheMode); }
  void setLayoutCacheMode(CJnLayoutCacheMode mode) { m_layoutCacheMode = mode; }

  // Non-zero: the navigation cube answers hover and clicks; 0 switches its entries off.
  int16_t naviCube() const { return m_naviCube; }
  void setNaviCube(int16_t value) { m_naviCube = value; }

  // kCJnRegenMultithreaded and the host's other regeneration bits.
  uint32_t regenFlags() const { return m_regenFlags; }
  void setRegenFlags(uint32_t flags) { m_regenFlags = flags; }
  // Worker threads for multithreaded regeneration; 1 means not set (devices keep their own default).
  int16_t regenThreadCount() const { return m_regenThreadCount; }
  void setRegenThreadCount(int16_t count) { m_regenThreadCount = count; }
  // The progress display of a geometry update, or null; not owned.
  CJnRegenProgress* regenProgress() const { return m_regenProgress; }
  void setRegenProgress(CJnRegenProgress* progress) { m_regenProgress = progress; }

  // Where warnings go; null (the default) drops them. Not owned.
  CJnWarningDisplay* warningDisplay() const { return m_warningDisplay; }
  void setWarningDisplay(CJnWarningDisplay* display) { m_warningDisplay = display; }

  uint32_t displayOptions() const { return m_displayOptions; }
  void setDisplayOptions(uint32_t word) { m_displayOptions = word; }

  // Answered as the 8-bit value the devices compare (1: XOR).
  uint8_t cursorDrawMode() const { return static_cast<uint8_t>(m_cursorDrawMode); }
  void setCursorDrawMode(CJnCursorDrawMode mode) { m_cursorDrawMode = mode; }

  // Non-zero: oblique TrueType text may be drawn as device text.
  int16_t obliqueTrueTypeText() const { return m_obliqueTrueTypeText; }
  void setObliqueTrueTypeText(int16_t value) { m_obliqueTrueTypeText = value; }

  // Non-zero: the classic window devices draw anti-aliased lines.
  int16_t antialiasDraw() const { return m_antialiasDraw; }
  void setAntialiasDraw(int16_t value) { m_antialiasDraw = value; }
  // Non-zero: a point pick also selects faces that are wholly transparent.
  int16_t transparentSelection() const { return m_transparentSelection; }
  void setTransparentSelection(int16_t value) { m_transparentSelection = value; }
  // Non-zero: wide lines are outlined and filled by the software rasteriser instead of the output's own pens.
  uint8_t softwareWideLines() const { return m_softwareWideLines; }
  void setSoftwareWideLines(uint8_t value) { m_softwareWideLines = value; }

  // Non-zero: shader-renderer models build a scene graph for culling.
  int16_t sceneGraph() const { return m_sceneGraph; }
  void setSceneGraph(int16_t value) { m_sceneGraph = value; }
  // kCJnSceneGraphMultithreaded and the host's other scene-graph bits.
  uint32_t sceneGraphFlags() const { return m_sceneGraphFlags; }
  void setSceneGraphFlags(uint32_t flags) { m_sceneGraphFlags = flags; }

  // Non-zero: picks hit shells through their transparent faces.
  int16_t transparentShellPick() const { return m_transparentShellPick; }
  void setTransparentShellPick(int16_t value) { m_transparentShellPick = value; }

 private:
  int16_t m_shaderRenderer = 0;
  double m_lineWeightDisplayScale = 0.5;
  CJnPlotStyleService* m_plotStyleService = nullptr;
  CJnLayoutCacheMode m_layoutCacheMode = CJnLayoutCacheMode::kMemoryBound;
  int16_t m_naviCube = 1;
  uint32_t m_regenFlags = kCJnRegenMultithreaded;
  int16_t m_regenThreadCount;  // the machine's hardware threads, see the constructor
  CJnRegenProgress* m_regenProgress = nullptr;
  CJnWarningDisplay* m_warningDisplay = nullptr;
  uint32_t m_displayOptions = 0;
  CJnCursorDrawMode m_cursorDrawMode = CJnCursorDrawMode::kOverlay;
  int16_t m_obliqueTrueTypeText = 1;
  int16_t m_transparentShellPick = 0;
  int16_t m_antialiasDraw = 0;
  int16_t m_transparentSelection = 0;
  uint8_t m_softwareWideLines = 0;
  int16_t m_sceneGraph = 1;
  uint32_t m_sceneGraphFlags = kCJnSceneGraphMultithreaded;
};
