// Sets up the graphics of a layout: the model that caches the layout's entities, one view per viewport of the layout
// made through the device (and so through the graphics module's creation hooks), and the layout helper that holds
// them. The helper keeps the model in step with the database for as long as it lives.
#pragma once

#include "kvdb/KvDbObjectId.h"

class KvDbDatabase;
class KvGiContext;
class KvGsDevice;
class KvGsLayoutHelper;
class KvGsView;
class KvDbViewport;

class KvDbGsManager {
 public:
  // The views and model of the database's current layout; the database is the context's. Null without a device,
  // context or database.
  static KvGsLayoutHelper* setupActiveLayoutViews(KvGsDevice* device, KvGiContext* context);
  // The views and model of the given layout: for the model layout one view per tiled viewport, for a paper-space
  // layout the overall view of the sheet and one view per viewport entity that is on. The caller owns the helper
  // (which does not own the device). Null when the id does not open as a layout or the device makes no model.
  static KvGsLayoutHelper* setupLayoutViews(const KvDbObjectId& layoutId, KvGsDevice* device, KvGiContext* context);
  // A view of a paper-space helper for a floating viewport entity, showing model space as the viewport does, at
  // index among the helper's views (-1 or past the end: after them). Null when the helper makes or takes no view.
  static KvGsView* addViewportView(KvGsLayoutHelper* helper, const KvDbViewport* viewport, int index);
  // Puts a viewport entity's place on the sheet (as the helper's overall view shows it), view, render mode, frozen
  // layers and on/off into its view again.
  static void syncViewportView(KvGsLayoutHelper* helper, KvGsView* view, const KvDbViewport* viewport);
};
