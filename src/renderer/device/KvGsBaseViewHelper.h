// What the module's other subsystems ask of any view of this library, shader or classic: the extents of its models
// and of their highlighted entities, the view's extents with database and viewport fallbacks, a spatial-index
// selection of entity nodes, and invalidation.
#pragma once

#include <cstdint>
#include <vector>

class KvGeExtents3d;
class KvGePoint3d;
class KvGiDrawable;
class KvGsBaseVectorizer;

class KvGsBaseViewHelper {
 public:
  virtual KvGsBaseVectorizer* vectorizer() const = 0;
  virtual void setPaperSpaceFlag(uint8_t flag) = 0;
  virtual bool usesPaperSpaceExtents() const = 0;
  virtual uint8_t paperSpaceFlag() const = 0;
  virtual bool isActive() const = 0;
  // World extents; an invalid (empty) answer when there is nothing.
  virtual void modelsExtents(KvGeExtents3d& extents) const = 0;
  // Named apart from the view's own viewExtents, which answers eye coordinates.
  virtual void viewHelperExtents(KvGeExtents3d& extents) const = 0;
  virtual void highlightedExtents(KvGeExtents3d& extents) const = 0;
  // Appends the drawables of the entity nodes that the points' shape finds; true when some spatial index was asked.
  // Without points a count of 0 stands for the whole field.
  virtual bool spatialSelect(const KvGePoint3d* points, int count, std::vector<const KvGiDrawable*>& found,
                             int mode) = 0;
  virtual void setClientPointer(void* pointer) = 0;
  // false: the cached geometry of the view and then the view itself; true: only the cached geometry.
  virtual void invalidateView(bool cachedGeometryOnly) = 0;

 protected:
  ~KvGsBaseViewHelper() = default;
};
