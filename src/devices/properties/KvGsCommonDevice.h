// The property dictionary that every classic output device carries: the common settings (double buffering, clear
// screen, multithreaded regeneration, ...), read and written by name through a fixed table of descriptors, and the
// decision whether a regeneration may run on worker threads and with how many.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxPropDesc.h"

class KvGiContext;

// What a classic device hands its output device at the start of each pass (copyDeviceState).
struct KvGsDeviceState {
  bool drawDragging = false;
  bool rtDisplaying = false;
  bool clearScreen = false;
  bool discardBackFaces = false;
  bool hardwareAccelerated = false;
};

class KvGsCommonDevice : public KvRxDispatchImpl<KvRxDictionary> {
 public:
  // Bits of the multithreading word.
  enum MtFlag : uint8_t {
    kEnableMultithread = 0x1,
    kForcePartialUpdate = 0x2,
  };
  // The thread count of a device whose host gives none.
  static constexpr uint16_t kDefaultRegenThreads = 4;

  // The thread count starts at the host's regeneration-thread value when the host gives one (a value other than 1).
  KvGsCommonDevice();
  ~KvGsCommonDevice() override;

  // The process-wide map of this class's descriptors, in their fixed order.
  KvRxDictionary* propertiesMap() const override;

  bool isDrawDragging() const { return m_drawDragging; }
  bool isRtDisplaying() const { return m_rtDisplaying; }
  bool isDoubleBufferEnabled() const { return m_doubleBufferEnabled; }
  void setDoubleBufferEnabled(bool on) { m_doubleBufferEnabled = on; }
  bool isClearScreen() const { return m_clearScreen; }
  bool isDiscardBackFaces() const { return m_discardBackFaces; }
  bool isHardwareAccelerated() const { return m_hardwareAccelerated; }
  bool isAntialiasDraw() const { return m_antialiasDraw; }

  void setEnableMultithread(bool on);
  bool isEnableMultithread() const { return (m_mtFlags & kEnableMultithread) != 0; }
  void setForcePartialUpdate(bool on);
  bool isForcePartialUpdate() const { return (m_mtFlags & kForcePartialUpdate) != 0; }
  // At least one thread: 0 is taken as 1.
  void setMaxRegenThreadsValue(uint16_t count);
  uint16_t maxRegenThreadsValue() const { return m_maxRegenThreads; }

  // Whether this update may regenerate on worker threads: always with "EnableMultithread"; otherwise only when the
  // host allows it and no drawable overrule applies, since overrules run single-threaded.
  bool checkMtRegenEnabled(const KvGiContext* context) const;
  // The worker threads to use: the property with "EnableMultithread", the host's value otherwise, 1 without a host.
  uint16_t maxRegenThreads(const KvGiContext* context) const;

  // Takes over what the drawing device knows of the current pass; output devices that keep more extend it.
  virtual void copyDeviceState(const KvGsDeviceState& state);

 protected:
  // The common descriptors, in map order; subclasses append their own after them.
  static void addCommonProperties(KvRxDictionary& map);

 private:
  bool m_drawDragging = false;
  bool m_rtDisplaying = false;
  bool m_doubleBufferEnabled = true;
  bool m_clearScreen = false;
  bool m_discardBackFaces = false;
  bool m_hardwareAccelerated = false;
  uint8_t m_mtFlags = 0;
  uint16_t m_maxRegenThreads = kDefaultRegenThreads;
  bool m_antialiasDraw = false;
};
