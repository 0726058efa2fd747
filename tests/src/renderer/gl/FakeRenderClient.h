// A render client for tests: properties in a map of variants, an output size, and reports kept in order. Its
// reportError throws the renderer's error, a KvError carrying the text, as the device's does.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kvbase/rx/basics/KvError.h"
#include "kvbase/rx/KvRxVariant.h"
#include "renderer/device/KvTrVisRenderClient.h"

class FakeRenderClient : public KvTrVisRenderClient {
 public:
  std::map<std::wstring, KvRxObjectPtr> properties;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  long width = 64;
  long height = 48;
  bool offscreen = false;

  void set(const wchar_t* name, const KvRxVariantPtr& value) { properties[name] = KvRxObjectPtr(value.get()); }
  // A property that exists but holds nothing yet, as a device's "WindowHDC" before a context is made.
  void declare(const wchar_t* name) { set(name, makeInt64Variant(0)); }
  int64_t handle(const wchar_t* name) const {
    const auto found = properties.find(name);
    return found == properties.end() ? 0 : kvrxVariantOf(found->second.get()).getInt64();
  }

  bool hasProperty(const wchar_t* name) const override { return properties.count(name) != 0; }
  KvRxObjectPtr getProperty(const wchar_t* name) const override {
    const auto found = properties.find(name);
    return found == properties.end() ? KvRxObjectPtr() : found->second;
  }
  void setProperty(const wchar_t* name, const KvRxObjectPtr& value) override { properties[name] = value; }
  long outputWidth() const override { return width; }
  long outputHeight() const override { return height; }
  bool transparentBackground(bool* transparent) const override { return offscreen; }
  [[noreturn]] void reportError(const KvAnsiString& text) override {
    errors.push_back(text.str());
    throw KvError(Kvix::eInvalidContext, text.str());
  }
  void reportWarning(const KvAnsiString& text) override { warnings.push_back(text.str()); }
};
