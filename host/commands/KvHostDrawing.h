// What the commands that draw share: a shown view window, the host's side of a drawing opened in it (a document,
// its view and the graphics manager that the module's service makes for it), and the device settings they make.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kvbase/gs/KvGsDevice.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/KvRxVariant.h"
#include "kvdb/KvDbDatabase.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "kvgs/IKvixGraphicsManager.h"

class CGsService;
class CJnDocument;
class CJnSettings;
class CJnView;

// A shown top-level window whose client area is exactly width x height, destroyed with the object.
class KvHostWindow {
 public:
  KvHostWindow(int32_t width, int32_t height);
  KvHostWindow(const KvHostWindow&) = delete;
  KvHostWindow& operator=(const KvHostWindow&) = delete;
  ~KvHostWindow();
  HWND handle() const { return m_window; }
  HDC dc() const { return m_dc; }

  static void pumpMessages();

 private:
  HWND m_window = nullptr;
  HDC m_dc = nullptr;
};

// The host's side of one drawing: a document of the database with one view window, whose graphics manager the
// module's graphics service made, as the host opens a drawing. Everything goes in reverse order with the object, so
// that the module can be unloaded after.
class KvHostDrawing {
 public:
  KvHostDrawing(KvDbDatabase* database, const KvHostWindow& window);
  KvHostDrawing(const KvHostDrawing&) = delete;
  KvHostDrawing& operator=(const KvHostDrawing&) = delete;
  ~KvHostDrawing() { close(); }

  IKvixGraphicsManager& manager() const { return *m_manager; }
  IKvixDrawingSurface& surface() const { return *m_manager->drawingSurface(); }

 private:
  void close();

  const CGsService* m_service = nullptr;
  CJnDocument* m_document = nullptr;
  CJnView* m_view = nullptr;
  IKvixGraphicsManager* m_manager = nullptr;
};

// Sets a property of the device's dictionary; throws KvHostError when the device refuses it.
void kvhostPutDeviceProperty(KvGsDevice& device, const wchar_t* key, const KvVariant& value);
// Regeneration on `threads` workers ("EnableMultithread" above one).
void kvhostSetRegenThreads(KvGsDevice& device, uint16_t threads);

// Without "EnableMultithread" the host's settings decide whether a device regenerates on workers: a request for one
// thread also turns the host's multithreaded regeneration off, for as long as the object lives (0 leaves it alone).
class KvHostRegenSettings {
 public:
  explicit KvHostRegenSettings(uint16_t threads);
  KvHostRegenSettings(const KvHostRegenSettings&) = delete;
  KvHostRegenSettings& operator=(const KvHostRegenSettings&) = delete;
  ~KvHostRegenSettings();

 private:
  CJnSettings* m_settings;
  uint32_t m_flags = 0;
};
// A top view of the database's extents (EXTMIN to EXTMAX), as large as fits the window's shape, centred.
void kvhostSetTopView(KvGsView& view, const KvDbDatabase& database, int32_t width, int32_t height);
// The view names of the render command: looking down (top), from the front (-y), from the right (+x) or from the
// south-east above (iso), each fitting the database's extents into the window's shape.
const std::vector<std::string>& kvhostViewNames();
// Throws KvHostError for a name kvhostViewNames does not hold.
// A drawn area larger than width x height (drawnWidth x drawnHeight) shows the same picture at its top-left corner,
// the rest of the area showing more of the drawing to the right and below. A drawn area whose top-left corner lies
// at (drawnLeft, drawnTop) pixels of the picture shows that part of it, on the picture's own pixel grid.
void kvhostSetNamedView(KvGsView& view, const KvDbDatabase& database, const std::string& name, int32_t width,
                        int32_t height, int32_t drawnWidth = 0, int32_t drawnHeight = 0, int32_t drawnLeft = 0,
                        int32_t drawnTop = 0);
