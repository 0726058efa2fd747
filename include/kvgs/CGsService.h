// The graphics-service object that kvgs hands to the host singleton (CJnSystem) at load and takes back and deletes
// at unload. The host holds it in between and never deletes it.
#pragma once

class CJnView;
class IKvixGraphicsManager;

class CGsService {
 public:
  CGsService() = default;
  CGsService(const CGsService&) = delete;
  CGsService& operator=(const CGsService&) = delete;
  virtual ~CGsService();

  // The graphics manager of a host view's window, with one reference for the caller; null for a null view. The
  // manager's drawing surface is attached to the window and holds the first layout of the view's drawing.
  virtual IKvixGraphicsManager* createGsManager(CJnView* hostView, void* window) const;
  // Gives one reference of a manager back; the last one destroys the manager and its surface. Null is ignored.
  virtual void releaseGsManager(IKvixGraphicsManager* manager) const;
};
