// A copy of a window's pixels that the real-time pan shifts by the pan offset instead of redrawing: a 32-bit DIB
// section in a memory DC made against the window's DC. A backup whose memory DC could not be made keeps size 0 and
// holds no picture, so that the fast paths fall back to drawing. Device contexts travel as pointer-sized integers.
#pragma once

#include <cstdint>
#include <memory>

#include "kvbase/ge/KvGePoint3d.h"

class KvGsScreenBackup {
 public:
  // Made for the window DC with a picture of width x height pixels.
  KvGsScreenBackup(intptr_t windowDC, int32_t width, int32_t height);
  ~KvGsScreenBackup();
  KvGsScreenBackup(const KvGsScreenBackup&) = delete;
  KvGsScreenBackup& operator=(const KvGsScreenBackup&) = delete;

  // A picture of the new size replaces the old one.
  void resize(int32_t width, int32_t height);
  bool holdsPicture() const;
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  // The picture no longer counts for any view: its size becomes 0 x 0.
  void markEmpty() {
    m_width = 0;
    m_height = 0;
  }

  // Copies the window's pixels from (x, y) on into the picture.
  void capture(intptr_t windowDC, int32_t x, int32_t y);
  // Copies width x height pixels of the picture from (sourceX, sourceY) to (x, y) of the DC.
  void present(intptr_t dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sourceX,
               int32_t sourceY) const;

 private:
  struct Picture;
  std::unique_ptr<Picture> m_picture;
  intptr_t m_windowDC = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

// What a view keeps for the real-time pan: its target and field when its picture was taken, and its own backup
// (the picture of a paper-space viewport).
struct KvGsPanReference {
  KvGePoint3d target;
  double fieldWidth = 0.0;
  double fieldHeight = 0.0;
  std::unique_ptr<KvGsScreenBackup> backup;
};
