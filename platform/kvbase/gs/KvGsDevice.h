// A graphics device: a drawing target with an ordered list of views, an invalid area, a background colour and a
// logical palette, and a property dictionary through which the host sets what the device supports. update draws
// whatever became invalid.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/rx/KvRxClass.h"
#include "kvbase/gs/KvGsDCRect.h"
#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/KvRxDictionary.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

class KvGiContext;
class KvGsModel;
class KvGsView;
struct KvGsClientViewInfo;

class KvGsDevice : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvGsDevice);

  // The device's named properties ("WindowHWND", "MaxRegenThreads", ...), with a reference for the caller; null
  // when the device has none.
  virtual KvSmartPtr<KvRxDictionary> properties() = 0;

  virtual void invalidate() = 0;
  virtual void invalidate(const KvGsDCRect& screenRect) = 0;
  virtual bool isValid() const = 0;
  // Draws what is invalid. With a rectangle, the area that was redrawn is written into it.
  virtual void update(KvGsDCRect* updatedRect = nullptr) = 0;

  // The device's output area in pixels, (0, height) to (width, 0) for a window.
  virtual void onSize(const KvGsDCRect& outputRect) = 0;
  virtual void onSize(const KvGsDCRectDouble& outputRect) = 0;
  virtual void onRealizeForegroundPalette() {}
  virtual void onRealizeBackgroundPalette() {}
  virtual void onDisplayChange(int bitsPerPixel, int xPixels, int yPixels) {}

  virtual KvGsView* createView(const KvGsClientViewInfo* info = nullptr, bool enableLayerVisibilityPerView = false) = 0;
  virtual KvGsModel* createModel() = 0;
  virtual bool add(KvGsView* view) = 0;
  virtual void insertView(int index, KvGsView* view) = 0;
  virtual bool erase(KvGsView* view) = 0;
  virtual bool eraseView(int index) = 0;
  virtual void eraseAll() = 0;
  virtual int numViews() const = 0;
  virtual KvGsView* viewAt(int index) const = 0;

  // Colours are 0x00BBGGRR words; the palette holds 256 entries, entry 0 the background.
  virtual bool setBackgroundColor(uint32_t color) = 0;
  virtual uint32_t getBackgroundColor() const = 0;
  virtual void setLogicalPalette(const uint32_t* palette, int count) = 0;
  virtual const uint32_t* getLogicalPalette(int& count) const = 0;

  virtual void setUserGiContext(KvGiContext* context) = 0;
  virtual KvGiContext* userGiContext() const = 0;
};
