// Switches the OpenGL depth test off for a scope, when asked to and when it is on, and back on after: the cube
// draws over a shaded drawing rather than into it.
#pragma once

class KvNaviDepthTestOff {
 public:
  explicit KvNaviDepthTestOff(bool wanted);
  ~KvNaviDepthTestOff();
  KvNaviDepthTestOff(const KvNaviDepthTestOff&) = delete;
  KvNaviDepthTestOff& operator=(const KvNaviDepthTestOff&) = delete;

 private:
  [[maybe_unused]] bool m_restore = false;
};
