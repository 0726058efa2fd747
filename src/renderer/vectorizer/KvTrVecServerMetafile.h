// The metafile of the shader renderer. It records no drawing of its own: while it is recorded the packager writes the
// geometry into the model's element storage, and at the end of the recording the package record that holds the
// element handles is attached (the draw-order base keeps it). Resources whose lifetime must cover the metafile's
// (material data, raster-image textures) are attached to it and released with it.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvDrawOrderBaseMetafile.h"

class KvTrVecServerMetafile : public KvDrawOrderBaseMetafile {
 public:
  // Bits of the flag word (the draw-order base's).
  static constexpr uint16_t kPackageAttached = KvDrawOrderBaseMetafile::kRecordingEnded;
  static constexpr uint16_t kLayerShown = KvDrawOrderBaseMetafile::kVisible;

  explicit KvTrVecServerMetafile(KvDrawOrderMetafileContext* context = nullptr);
  ~KvTrVecServerMetafile() override;

  // The metafile as a renderer metafile, or null.
  static KvTrVecServerMetafile* cast(KvRxObject* object);
  static const KvTrVecServerMetafile* cast(const KvRxObject* object);

  // The device's metafile context, replacing any previous owner.
  void setOwner(KvDrawOrderMetafileContext* context);
  bool isLayerShown() const { return (flags() & kLayerShown) != 0; }
  void setLayerShown(bool shown);

  void attach(KvRxObject* resource);
  const std::vector<KvRxObjectPtr>& attachments() const { return m_attachments; }

  // Before the metafile is used again: releases the attachments and the package (through the device when the
  // recording ended and the device lives), the owner and the layer, and clears the flags.
  void reset();

 private:
  std::vector<KvRxObjectPtr> m_attachments;
};
