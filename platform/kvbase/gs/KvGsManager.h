// The graphics manager of one host view window: where the host gets a graphics kernel for off-window devices. The
// module defines the static operations for the kernels it embeds.
#pragma once

class KvGsGraphicsKernel;
class KvGsKernelDescriptor;

class KvGsManager {
 public:
  virtual ~KvGsManager() = default;

  // The kernel that serves the described features, with a use counted; release gives the use back.
  static KvGsGraphicsKernel* acquireGraphicsKernel(const KvGsKernelDescriptor& descriptor);
  static void releaseGraphicsKernel(KvGsGraphicsKernel* kernel);
  // The configuration object of the graphics system; null when there is none.
  static void* getConfig();
};
