// Feature switches by number: the host turns product features on or off, and code asks whether one is on. All
// switches are off until the host sets them. Reading is cheap while no switch is on, as culling asks per box.
#pragma once

#include <cstdint>

class KvFeatureMgr {
 public:
  static KvFeatureMgr& instance();

  bool isEnabled(uint64_t feature) const;
  void setEnabled(uint64_t feature, bool enabled);

 private:
  KvFeatureMgr() = default;
};
