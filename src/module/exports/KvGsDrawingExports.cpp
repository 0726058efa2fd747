// Exported functions that change how the views of a device draw.
#include "kvgs/KvgsDrawingExports.h"

#include "devices/classic/KvGsBaseTraditionalDevice.h"
#include "kvcore/CJnSettings.h"
#include "kvcore/CJnSystem.h"
#include "layouts/KvGsLineweightTable.h"

// Passes the on/off switch and the host's lineweight scale to each view the classic device holds,
// skipping null entries; without host settings, or when the cast to the classic device fails, no
// view is touched.
KVGS_API void kvgsSetLineWeightDisplay(KvGsDevice* device, bool on) {
  CJnSystem* host = CJnSystem::instance();
  const CJnSettings* settings = host ? host->settings() : nullptr;
  auto* classic = kvrxCast<KvGsBaseTraditionalDevice>(device);
  if (!settings || !classic)
    return;
  const double scale = settings->lineWeightDisplayScale();
  for (int i = 0; i < classic->numViews(); ++i) {
    if (KvGsView* view = classic->viewAt(i))
      setViewLineweightDisplay(*view, on, scale);
  }
}
