// What a three-dimensional model's highlighted faces and edges are drawn into: the views of the drawing surface's
// current layout and the device's highlight model. The renderer device that shows the model provides it.
#pragma once

#include <cstdint>
#include <vector>

class KvGsView;
class KvixGsModel3d;

class KvixGsHighlightTarget {
 public:
  virtual ~KvixGsHighlightTarget() = default;
  // The views of the surface's current layout, in order.
  virtual std::vector<KvGsView*> highlightViews() = 0;
  // The device's model of highlight drawables; null when the device has none.
  virtual KvixGsModel3d* highlightModel() = 0;
  // The current layout's kind of highlighting, handed to the highlight model with each drawable.
  virtual uint32_t highlightKind() = 0;
};
