// The graphics-service object that kvgs hands to the host singleton (CJnSystem) at load and takes back and deletes
// at unload. The host holds it in between and never deletes it.
#pragma once

class CGsService {
 public:
  CGsService() = default;
  CGsService(const CGsService&) = delete;
  CGsService& operator=(const CGsService&) = delete;
  virtual ~CGsService();
};
