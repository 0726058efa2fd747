// The interface through which the renderer reaches its device: named device properties, the size of the output,
// and the reporting of errors and warnings. The renderer device implements it; the GL context and its loader use
// the operations declared here.
#pragma once

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvbase/rx/basics/KvString.h"

class KvTrVisRenderClient {
 public:
  virtual ~KvTrVisRenderClient() = default;

  // Whether the device has a property of that name.
  virtual bool hasProperty(const wchar_t* name) const = 0;
  // The property's value object (a KvRxVariant for the properties the renderer reads), or null when missing.
  virtual KvRxObjectPtr getProperty(const wchar_t* name) const = 0;
  // Stores the value as the device's property of that name.
  virtual void setProperty(const wchar_t* name, const KvRxObjectPtr& value) = 0;

  // The device's output size in pixels.
  virtual long outputWidth() const = 0;
  virtual long outputHeight() const = 0;
  // Without an output, an off-screen (bitmap) device answers true and a window device false. With one, it also
  // writes whether the surface is transparent.
  virtual bool transparentBackground(bool* transparent = nullptr) const { return false; }

  // Raises the renderer's error, a KvError carrying the text; it does not return.
  [[noreturn]] virtual void reportError(const KvAnsiString& text) = 0;
  // Hands the text to the host's warning display and returns.
  virtual void reportWarning(const KvAnsiString& text) = 0;
};
