// What a layout asks of the drawing surface that holds it, beyond the host's face of the surface: the surface sits
// above the layouts, so a layout reaches it through this face, which the surface implements.
#pragma once

#include <cstdint>
#include <string>

#include "kvdb/KvDbObjectId.h"
#include "kvgs/IKvixDrawingSurface.h"
#include "kvgs/KvGsTransientCodes.h"

class KvGsLayout;

class KvGsLayoutHost : public IKvixDrawingSurface {
 public:
  // The block table record of a layout, held open for read; null when the id or its block opens nothing. Throws
  // KvError_NotThatKindOfClass when the id is no layout.
  virtual KvDbObjectPtr openLayoutBlockRecord(const KvDbObjectId& layoutId) const = 0;
  // For layouts made outside the surface (the layout-manager reactor): current goes first, cached ones last.
  virtual void insertLayoutAtFront(KvGsLayout* layout) = 0;
  virtual void appendLayout(KvGsLayout* layout) = 0;
  // The layout array as the layout-manager reactor uses it (KvGsDrawingSurface.h tells each).
  virtual KvGsLayout* findLayout(const std::wstring& name, const KvDbObjectId& layoutId) const = 0;
  virtual bool removeLayout(const std::wstring& name, const KvDbObjectId& layoutId) = 0;
  virtual void activateLayout(const std::wstring& name, const KvDbObjectId& layoutId) = 0;
  // The option byte last given to setLayoutOption.
  virtual uint8_t layoutOption() const = 0;
  // The border settings every new layout gets.
  virtual int32_t activeBorderWeight() const = 0;
  virtual int32_t lockedBorderWeight() const = 0;
  virtual int32_t lockedBorderColorIndex() const = 0;
};
