// The host singleton: the one object through which the graphics system reaches the host application.
//
// The host's parts each live in their own files and are reached through an accessor declared here: the graphics-
// service slot and the settings object (CJnSettings.h) below, and later parts (document manager, application
// object, display colours, ...) the same way. A new part adds one forward declaration and one accessor to this
// header and keeps its object and the accessor's definition in its own .cpp (a function-local static, or a member
// of a holder of its own), so that no part needs to include another's header or change another's members.
// Window handles and device contexts never appear here as Windows types: they travel as void*.
#pragma once

class CGsService;
class CJnSettings;
class CJnApplication;
class CJnDisplayColors;
class CJnInterfaceColors;
class CJnUcsIconSettings;
struct CJnCursorSettings;
class CJnDocumentManager;
class CJnLayoutDisplayOptions;
class CJnPlotStyleFiles;
class CJnViewportNumbering;
class CJnProfile;
struct CJnNaviCubeSettings;

class CJnSystem {
 public:
  // The process-wide singleton; never null while the library is loaded.
  static CJnSystem* instance();

  // The graphics module's service object, stored at the module's load and cleared (null) at its unload. The slot
  // does not own it: the module deletes its service after taking it back.
  CGsService* graphicsService() const;
  void setGraphicsService(CGsService* service);

  // The settings object: the host's own unless the host installed another (not owned then). Null after
  // setSettings(nullptr), which callers treat as a host without settings.
  CJnSettings* settings() const;
  void setSettings(CJnSettings* settings);
  // Back to the host's own settings object with the defaults.
  void resetSettings();

  // The document side of the host (CJnHostParts.cpp): the application object, the documents, the layout-display
  // options (null when the host has none; the host's own after start-up), the display colours and the viewport
  // numbering. Never null except the layout-display options.
  CJnApplication* application() const;
  CJnDocumentManager* documentManager() const;
  CJnLayoutDisplayOptions* layoutDisplayOptions() const;
  // Not owned; null leaves the host without layout-display options.
  void setLayoutDisplayOptions(CJnLayoutDisplayOptions* options);
  CJnDisplayColors* displayColors() const;
  CJnViewportNumbering* viewportNumbering() const;
  // The furniture of the view windows (CJnDecorationSettings.h): the interface colours (never null), the UCS icon
  // settings (null after setUcsIconSettings(nullptr), the host's own otherwise) and the cursor settings of the
  // current document (null while no document is current).
  CJnInterfaceColors* interfaceColors() const;
  CJnUcsIconSettings* ucsIconSettings() const;
  void setUcsIconSettings(CJnUcsIconSettings* settings);
  CJnCursorSettings* cursorSettings() const;
  // The navigation-cube settings of the current document (null while no document is current) and the host's
  // profile (never null; CJnNaviCubeSettings.h).
  CJnNaviCubeSettings* naviCubeSettings() const;
  CJnProfile* profile() const;
  // Closes every document and puts the document side back as at start-up (the host's own options and colours).
  void resetHostParts();

  // Puts the host's services into the runtime: the application service (runtime service 3), the new-viewport
  // service (4), the pick-box service (12), the editor under "KvEditor" in the system registry, the drawing
  // database's host application services. Loading the library does it; again after removeHostServices.
  void installHostServices();
  void removeHostServices();
  // The host's reader of plot-style table files; usePlotStyleFiles makes it the settings' plot-style service, which
  // a host that shows or plots plot styles does at start-up.
  CJnPlotStyleFiles* plotStyleFiles() const;
  void usePlotStyleFiles();

 private:
  CJnSystem();
  CJnSystem(const CJnSystem&) = delete;
  CJnSystem& operator=(const CJnSystem&) = delete;
};
