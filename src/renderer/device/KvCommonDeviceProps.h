// The property-set part of every renderer device: the nine common settings (double buffering, selection and
// dragging display, blocks cache, dynamic sub-entity highlighting, multithreading, regeneration threads, deviation)
// read and written by name as KvRxVariant values, and the multithreading decision made from them and the host.
//
// The dictionary operations are the shared descriptor mechanism of KvRxDispatchImpl: putting a name or index that the
// map lacks changes nothing and answers null. The map comes from propertyMap, which a renderer device replaces
// (KvTrVecBaseProps.h) to add its own descriptors and its platform device's.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxPropDesc.h"

class KvGiContext;

class KvCommonDeviceProps : public KvRxDispatchImpl<KvRxDictionary> {
 public:
  // Bits of the threading byte.
  enum ThreadingFlag : uint8_t {
    kEnableMultithread = 0x1,
    kForcePartialUpdate = 0x2,
  };
  static constexpr uint16_t kDefaultRegenThreads = 4;
  static constexpr double kDefaultDeviation = -1.0;

  // The dictionary's entries through propertyMap.
  KvRxDictionary* propertiesMap() const final { return propertyMap(); }

  // The class-wide dictionary of the nine common descriptors, made once for the process.
  virtual KvRxDictionary* propertyMap() const;
  // Adds the nine common descriptors, in their fixed order.
  virtual void generateProperties(KvRxDictionary& dictionary) const;

  // The renderer devices keep these two in their device flag word instead of the bytes.
  virtual void setBlocksCache(bool on) { m_blocksCache = on; }
  virtual bool blocksCache() const { return m_blocksCache != 0; }
  virtual void setDynamicSubEntHlt(bool on) { m_dynamicSubEntHlt = on; }
  virtual bool dynamicSubEntHlt() const { return m_dynamicSubEntHlt != 0; }
  virtual void setEnableMultithread(bool on);
  virtual bool enableMultithread() const { return (m_threading & kEnableMultithread) != 0; }
  virtual void setForcePartialUpdate(bool on);
  virtual bool forcePartialUpdate() const { return (m_threading & kForcePartialUpdate) != 0; }
  virtual void setMaxRegenThreads(uint16_t count) { m_maxRegenThreads = count; }
  virtual uint16_t maxRegenThreadsValue() const { return m_maxRegenThreads; }

  // Whether a regeneration for the context may run on worker threads: always with "EnableMultithread"; otherwise
  // only for a context with a database whose host allows multithreaded regeneration.
  virtual bool isMultithreadEnabled(const KvGiContext* context) const;
  // The worker threads: "MaxRegenThreads" with "EnableMultithread"; otherwise the host's thread setting for the
  // context's database, and 1 without a context, a database or a host.
  virtual uint16_t maxRegenThreads(const KvGiContext* context) const;

  bool doubleBufferEnabled() const { return m_doubleBuffer != 0; }
  void setDoubleBufferEnabled(bool on) { m_doubleBuffer = on; }
  bool drawSelection() const { return m_drawSelection != 0; }
  void setDrawSelection(bool on) { m_drawSelection = on; }
  bool drawDragging() const { return m_drawDragging != 0; }
  void setDrawDragging(bool on) { m_drawDragging = on; }
  double deviation() const { return m_deviation; }
  void setDeviation(double deviation) { m_deviation = deviation; }

 private:
  static void addCommonProperties(KvRxDictionary& dictionary);

  uint8_t m_doubleBuffer = 1;
  uint8_t m_drawSelection = 0;
  uint8_t m_drawDragging = 0;
  uint8_t m_blocksCache = 0;
  uint8_t m_dynamicSubEntHlt = 0;
  uint8_t m_threading = 0;
  uint16_t m_maxRegenThreads = kDefaultRegenThreads;
  double m_deviation = kDefaultDeviation;
};
