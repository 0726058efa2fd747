// The interface through which the renderer reaches its device: named device properties, the size of the output and
// its pixel buffer, selection colours, the reporting of errors and warnings, the permission to abort a frame that
// takes too long, and the host's draw hooks. The renderer device implements it; the rendition and the GL context
// see the device only through it.
#pragma once

#include <cstdint>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

class KvGiSelectionStyle;
class KvGsView;
class KvTrVisRenderAbort;

class KvTrVisRenderClient {
 public:
  virtual ~KvTrVisRenderClient() = default;

  // Whether the device has a property of that name.
  virtual bool hasProperty(const wchar_t* name) const = 0;
  // The property's value object (a KvRxVariant for the properties the renderer reads), or null when missing.
  virtual KvRxObjectPtr getProperty(const wchar_t* name) const = 0;
  // The same object without the check that it is a runtime object.
  virtual KvRxObjectPtr getPropertyObject(const wchar_t* name) const { return getProperty(name); }
  // Stores the value as the device's property of that name.
  virtual void setProperty(const wchar_t* name, const KvRxObjectPtr& value) = 0;

  // Whether the platform device reports default kind 1 (it keeps the picture between partial updates).
  virtual bool defaultsKindIsOne() const { return false; }
  // The bool properties "UseVisualStyles" and "UseOverlays" when present, else false.
  virtual bool useVisualStyles() const { return boolProperty(L"UseVisualStyles"); }
  virtual bool useOverlays() const { return boolProperty(L"UseOverlays"); }
  virtual int antiAliasingMode() const { return 0; }
  // The u32 property "BlendingMode" when present, else 0.
  virtual uint32_t blendingMode() const;

  // The device's output size in pixels.
  virtual long outputWidth() const = 0;
  virtual long outputHeight() const = 0;
  // Without an output, an off-screen (bitmap) device answers true and a window device false. With one, it also
  // writes whether the surface is transparent.
  virtual bool transparentBackground(bool* transparent = nullptr) const { return false; }
  // The pixel buffer that a bitmap device renders into, with its size, format code (0 RGBA32, 1 RGB24, 2 BGRA32,
  // 3 BGR24) and row alignment; null for a window.
  virtual void* outputBuffer(uint32_t* width, uint32_t* height, uint32_t* formatCode, uint32_t* alignment) {
    return nullptr;
  }
  // Fills the selection style of the index; true when the index has one.
  virtual bool selectionStyle(int index, KvGiSelectionStyle& style) const;

  // Raises the renderer's error, a KvError carrying the text; it does not return.
  [[noreturn]] virtual void reportError(const KvAnsiString& text) = 0;
  // Hands the text to the host's warning display and returns.
  virtual void reportWarning(const KvAnsiString& text) = 0;

  // The frame's time budget while a view (the given one, or any when null) is in interactivity; null without one.
  // With start, timing begins.
  virtual KvTrVisRenderAbort* renderAbort(const KvGsView* target, bool start) { return nullptr; }
  // Rendering at the rendition's pixel scale: the output rectangle is scaled up between the two calls.
  virtual bool beginScaledOutput() { return false; }
  virtual bool endScaledOutput() { return false; }
  // Runs the host's draw hooks with the view, between the rendition's direct-render brackets.
  virtual void runDrawHooks(KvGsView* view) {}

 private:
  bool boolProperty(const wchar_t* name) const;
};

// The time budget of one frame: the renderer polls isTimeExceeded while it renders and stops when it answers true.
class KvTrVisRenderAbort {
 public:
  virtual ~KvTrVisRenderAbort() = default;
  virtual bool startTiming() = 0;
  virtual bool isTimeExceeded() const = 0;
  virtual void stopTiming() = 0;
  virtual bool isTiming() const = 0;
  // While suspended the budget never runs out.
  virtual void setSuspended(bool suspended) = 0;
};
