// The metafile object of the draw-order family. It holds the device's metafile context and the pooled slot that
// carries its packed geometry. When it goes after its recording ended and while its device lives, it tells the device
// (through the context's callback); its slot goes back to its pool when the slot's last use is dropped.
#pragma once

#include <cstdint>

#include "kvbase/rx/KvRxObject.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvDrawOrderMetafileContext.h"

class KvGsLayerNode;
struct KvTrVisMetafileSlot;

class KvDrawOrderBaseMetafile : public KvRxObject {
 public:
  enum Flag : uint16_t { kRecordingEnded = 0x1, kVisible = 0x2 };

  explicit KvDrawOrderBaseMetafile(KvDrawOrderMetafileContext* context = nullptr);
  ~KvDrawOrderBaseMetafile() override;
  // The renderer's metafile type (kvTrVisMetafileDesc), by which a renderer view knows its own cached data.
  KvRxClass* isA() const override;

  uint16_t flags() const { return m_flags; }
  void setFlags(uint16_t flags) { m_flags = flags; }
  void endRecording() { m_flags |= kRecordingEnded; }
  KvDrawOrderMetafileContext* context() const { return m_context.get(); }
  // Takes another owner (the previous one released); null leaves the metafile without one.
  void setContext(KvDrawOrderMetafileContext* context) { m_context = context; }

  // Takes a use of the slot (the previous slot's use is dropped).
  void attachSlot(KvTrVisMetafileSlot* slot);
  KvTrVisMetafileSlot* slot() const { return m_slot; }
  KvGsLayerNode* layer() const { return m_layer; }
  void setLayer(KvGsLayerNode* layer) { m_layer = layer; }

  // What the destructor has the device run with the metafile: drops the metafile's slot.
  static void onContextGone(KvDrawOrderBaseDevice& device, void* metafile);

 private:
  void releaseSlot();

  uint16_t m_flags = 0;
  KvSmartPtr<KvDrawOrderMetafileContext> m_context;
  KvTrVisMetafileSlot* m_slot = nullptr;
  KvGsLayerNode* m_layer = nullptr;
};
