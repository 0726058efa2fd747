// What an output geometry asks of the classic device and views that drive it. The classic device and view classes
// implement these beside their framework bases; the geometry finds them with a dynamic cast, so that the back ends
// need not include the classic layer. A device or view without them answers false to every question.
#pragma once

#include <cstdint>
#include <memory>

class KvCmEntityColor;
class KvGeExtents3d;
class KvDbStub;

// A back end's own record kept with a view (the background copy of an OpenGL window's view); the view owns it and
// frees it with itself, and never looks inside.
class KvGsViewBackgroundRecord {
 public:
  virtual ~KvGsViewBackgroundRecord() = default;
};

// The window or bitmap device that a back end draws into; each back end casts it to its own kind.
class KvGiOutputDevice {
 public:
  virtual ~KvGiOutputDevice() = default;
};

class KvGiOutputDeviceQueries {
 public:
  virtual ~KvGiOutputDeviceQueries() = default;
  // The device draws a drag, a real-time pan or zoom, or a regular update (as opposed to a redraw from cache).
  virtual bool isDrawDragging() const = 0;
  virtual bool isRtdisplay() const = 0;
  virtual bool isUpdateDraw() const = 0;
};

class KvGiOutputViewQueries {
 public:
  virtual ~KvGiOutputViewQueries() = default;
  virtual bool isActive() const = 0;
  virtual bool isViewportSplitterBoxVisible() const = 0;
  // The paper sheet's own view of a layout, around which the other viewports lie.
  virtual bool isOverallView() const = 0;
};

// The host values the output geometries read. The host sets them at start-up and when its options change.
// What an output geometry that projects world coordinates itself asks of the view it draws: the scene's world
// extents, where the view knows none of its own, and whether the view sends eye coordinates (large coordinates).
class KvGiOutputProjectionQueries {
 public:
  virtual ~KvGiOutputProjectionQueries() = default;
  virtual bool sceneWorldExtents(KvGeExtents3d& extents) const = 0;
  virtual bool isOutputInEyeCoordinates() const = 0;
  // The visual style the view shows its drawing with (a database id), or null for none.
  virtual KvDbStub* viewVisualStyle() const { return nullptr; }
  // The lighting traits of the view's viewport: its ambient light colour and brightness (0 to 200); false when the
  // viewport has none.
  virtual bool viewportLighting(KvCmEntityColor& ambient, double& brightness) const { return false; }
  // The slot in which the view keeps a back end's record of it; null for a view that keeps none.
  virtual std::unique_ptr<KvGsViewBackgroundRecord>* backgroundRecordSlot() { return nullptr; }
  // Whether the view gives the output its own depth range (its bounds, each written when given), and that range
  // in eye z (front above back); false from either when the view has none, and the output chooses its own.
  virtual bool usesDept(double* minimum, double* maximum) const { return false; }
  virtual bool sceneDept(double& front, double& back) const { return false; }
};

struct KvGiOutputHostSettings {
  int32_t defaultLineweight = 25;    // hundredths of a millimetre
  int16_t hideImagesInRealtime = 0;  // non-zero skips raster images during real-time pan and zoom
  int16_t transparencyDisplay = 1;   // non-zero shows translucency
  // How owner-drawn objects show: 0 all, 1 on screens only, 2 in plots only, 3 none.
  int16_t ownerDrawDisplay = 0;
  // The display mode of a drawing's database (1 while the host shows its model space); null answers 0.
  int16_t (*databaseMode)(const void* database) = nullptr;
};
KvGiOutputHostSettings& kvgiOutputHostSettings();
