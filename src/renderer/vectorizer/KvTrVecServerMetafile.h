// The metafile of the shader renderer. It records no drawing of its own: while it is recorded the packager writes the
// geometry into the model's element storage, and at the end of the recording the package record that holds the
// element handles is attached (the draw-order base keeps it). Resources whose lifetime must cover the metafile's
// (material data, raster-image textures) are attached to it and released with it.
//
// It counts its own references: at the last release a metafile taken from its device's pool (KvTrVecMetafilesPool)
// goes back to it, one made on its own deletes itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "kvbase/rx/basics/KvSmartPtr.h"
#include "renderer/device/KvDrawOrderBaseMetafile.h"

struct KvTrVisMetafilesBlockHeader;

class KvTrVecServerMetafile : public KvDrawOrderBaseMetafile {
 public:
  // Bits of the flag word (the draw-order base's).
  static constexpr uint16_t kPackageAttached = KvDrawOrderBaseMetafile::kRecordingEnded;
  static constexpr uint16_t kLayerShown = KvDrawOrderBaseMetafile::kVisible;

  explicit KvTrVecServerMetafile(KvDrawOrderMetafileContext* context = nullptr);
  ~KvTrVecServerMetafile() override;
  KvTrVecServerMetafile(const KvTrVecServerMetafile&) = delete;
  KvTrVecServerMetafile& operator=(const KvTrVecServerMetafile&) = delete;

  // Adding and releasing references; other queries go to the base.
  KvRxObject* subQueryX(const KvRxClass* protocol) const override;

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
  // recording ended and the device lives), the owner and the layer, and clears the flags and the count.
  void reset();

  // The pool block the metafile lives in; null for one made on its own, and while its pool slot is free.
  KvTrVisMetafilesBlockHeader* block = nullptr;

 private:
  void lastReleased();

  std::vector<KvRxObjectPtr> m_attachments;
  mutable std::atomic<uint32_t> m_references{0};
};
