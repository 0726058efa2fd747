// The host's documents: each holds a drawing database, the views that show it in windows, and the frame whose
// window objects carry the window handle and the message that asks a window to redraw. The document manager keeps
// the open documents and the current one; the current frame is the current document's, or the application's when
// no document is open.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kvcore/CJnNaviCubeSettings.h"
#include "kvdb/KvDbDatabase.h"

class IKvixDrawingSurface;
class IKvixGraphicsManager;
class CJnDocument;

// A view window of a frame: its window handle (opaque, an HWND on Windows), the message id that the window handles
// as "redraw", the notice a layout sends after it regenerated, and the busy indicator that shows while the graphics
// regenerate.
class CJnWindow {
 public:
  CJnWindow(void* windowHandle, uint32_t messageId) : m_windowHandle(windowHandle), m_messageId(messageId) {}
  virtual ~CJnWindow() = default;

  void* windowHandle() const { return m_windowHandle; }
  uint32_t messageId() const { return m_messageId; }
  // A layout of this window's drawing regenerated; the host refreshes what depends on the graphics (its status
  // display). The argument is the layout's notice code.
  virtual void onRegenerated(int32_t code);
  int32_t regenNotices() const { return m_regenNotices; }
  // Shows (on) or hides the window's busy indicator.
  virtual void setBusyIndicator(bool on) { m_busyIndicatorOn = on; }
  bool isBusyIndicatorOn() const { return m_busyIndicatorOn; }

 private:
  void* m_windowHandle;
  uint32_t m_messageId;
  int32_t m_regenNotices = 0;
  bool m_busyIndicatorOn = false;
};

// A frame: the window objects of a document (or of the application), in the order they were opened.
class CJnFrame {
 public:
  CJnWindow* addWindow(void* windowHandle, uint32_t messageId);
  // Adds a window object the host made itself (one of its own kind of window).
  CJnWindow* addWindow(std::unique_ptr<CJnWindow> window);
  // Closes the window object; false when the frame has no such object.
  bool removeWindow(const CJnWindow* window);
  CJnWindow* firstWindow() const { return m_windows.empty() ? nullptr : m_windows.front().get(); }
  size_t numWindows() const { return m_windows.size(); }
  CJnWindow* windowAt(size_t index) const { return index < m_windows.size() ? m_windows[index].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<CJnWindow>> m_windows;
};

// One view of a document: the window it shows in, and the graphics manager and drawing surface that the graphics
// module made for that window (not owned: the module's objects, set by the host when it opened the view).
class CJnView {
 public:
  CJnView(CJnDocument* document, CJnWindow* window) : m_document(document), m_window(window) {}

  CJnDocument* document() const { return m_document; }
  KvDbDatabase* database() const;
  CJnWindow* window() const { return m_window; }
  IKvixGraphicsManager* graphicsManager() const { return m_graphicsManager; }
  void setGraphicsManager(IKvixGraphicsManager* manager) { m_graphicsManager = manager; }
  IKvixDrawingSurface* drawingSurface() const { return m_drawingSurface; }
  void setDrawingSurface(IKvixDrawingSurface* surface) { m_drawingSurface = surface; }

 private:
  CJnDocument* m_document;
  CJnWindow* m_window;
  IKvixGraphicsManager* m_graphicsManager = nullptr;
  IKvixDrawingSurface* m_drawingSurface = nullptr;
};

// The views of a document, in the order they were opened.
class CJnViewHolder {
 public:
  explicit CJnViewHolder(CJnDocument* document) : m_document(document) {}
  CJnView* addView(CJnWindow* window);
  bool removeView(const CJnView* view);
  CJnView* firstView() const { return m_views.empty() ? nullptr : m_views.front().get(); }
  size_t numViews() const { return m_views.size(); }
  CJnView* viewAt(size_t index) const { return index < m_views.size() ? m_views[index].get() : nullptr; }

 private:
  CJnDocument* m_document;
  std::vector<std::unique_ptr<CJnView>> m_views;
};

// The editing state of the current document that commands work in; it exists while its document is current.
class CJnDocumentContext {
 public:
  explicit CJnDocumentContext(CJnDocument* document) : m_document(document) {}
  CJnDocument* document() const { return m_document; }

 private:
  CJnDocument* m_document;
};

class CJnDocument {
 public:
  // A document of a new drawing, or of the given database (the document holds a reference to it).
  CJnDocument();
  explicit CJnDocument(KvDbDatabase* database);
  CJnDocument(const CJnDocument&) = delete;
  CJnDocument& operator=(const CJnDocument&) = delete;

  KvDbDatabase* database() const { return m_database.get(); }
  CJnViewHolder& viewHolder() { return m_views; }
  const CJnViewHolder& viewHolder() const { return m_views; }
  CJnFrame& frame() { return m_frame; }
  CJnDocumentContext& context() { return m_context; }

  // Whether drawing surfaces of this document must drop the graphics of layouts that are not current.
  bool forbidsCachedLayouts() const { return m_forbidsCachedLayouts; }
  void setForbidsCachedLayouts(bool forbid) { m_forbidsCachedLayouts = forbid; }
  // While set, viewports of the document are not refreshed after they change (the host is busy with them).
  bool isRefreshSuppressed() const { return m_refreshSuppressed; }
  void setRefreshSuppressed(bool suppressed) { m_refreshSuppressed = suppressed; }
  // The document's navigation-cube settings.
  CJnNaviCubeSettings& naviCubeSettings() { return m_naviCube; }

 private:
  KvDbDatabasePtr m_database;
  CJnViewHolder m_views{this};
  CJnFrame m_frame;
  CJnDocumentContext m_context{this};
  bool m_forbidsCachedLayouts = false;
  bool m_refreshSuppressed = false;
  CJnNaviCubeSettings m_naviCube;
};

class CJnDocumentManager {
 public:
  CJnDocumentManager();
  ~CJnDocumentManager();

  // Opens a document (of a new drawing when database is null) and makes it current.
  CJnDocument* openDocument(KvDbDatabase* database = nullptr);
  // Closes a document; the one opened before it (or after, or none) becomes current. False when it is not open.
  bool closeDocument(CJnDocument* document);
  void closeAll();

  CJnDocument* curDocument() const { return m_current; }
  // False for a document that is not open.
  bool setCurDocument(CJnDocument* document);
  size_t numDocuments() const { return m_documents.size(); }
  CJnDocument* documentAt(size_t index) const;
  // The document that holds the database, or null.
  CJnDocument* documentOf(const KvDbDatabase* database) const;
  // The working database: the current document's, or null.
  KvDbDatabase* workingDatabase() const { return m_current ? m_current->database() : nullptr; }
  // The current document's editing context, or null without a current document.
  CJnDocumentContext* curDocumentContext() const { return m_current ? &m_current->context() : nullptr; }

 private:
  std::vector<std::unique_ptr<CJnDocument>> m_documents;
  CJnDocument* m_current = nullptr;
};

// The host's current frame: the current document's, or the application's when no document is current (null before
// the host has an application).
CJnFrame* currentHostFrame();
