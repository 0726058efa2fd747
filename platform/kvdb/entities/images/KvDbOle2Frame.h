// An embedded object from another application, shown in a frame on the drawing. The object paints itself into a
// device context over the frame's rectangle (the owner-draw primitive); here the object is a captioned document
// whose picture is its caption on white.
#pragma once

#include <string>

#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gi/simplifier/KvGiPolyline.h"
#include "kvbase/rx/basics/KvSmartPtr.h"
#include "kvdb/KvDbEntity.h"

class KvDbOle2Frame;

// The painting side of an OLE frame, which the graphics system calls with a device context.
class KvDbOle2FramePainter : public KvGiSelfGdiDrawable {
 public:
  explicit KvDbOle2FramePainter(const KvDbOle2Frame& frame) : m_frame(frame) {}
  // Paints the object into the rectangle (left, top, right, bottom in device pixels); false where there are no
  // device contexts or for an empty rectangle.
  bool draw(void* drawContext, void* deviceContext, const int32_t rect[4]) const override;

 private:
  [[maybe_unused]] const KvDbOle2Frame& m_frame;  // read by the Windows painting only
};

class KvDbOle2Frame : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(KvDbOle2Frame);
  KvDbOle2Frame() : m_painter(*this) {}

  // The frame's lower-left corner and its size in drawing units.
  KvGePoint3d position() const { return m_position; }
  double width() const { return m_width; }
  double height() const { return m_height; }
  // eInvalidInput for a size that is not positive and finite.
  Kvix::ErrorStatus setFrame(const KvGePoint3d& position, double width, double height);
  // The name the object shows (a document's file name).
  const std::wstring& caption() const { return m_caption; }
  Kvix::ErrorStatus setCaption(std::wstring caption);

  const KvGiSelfGdiDrawable* painter() const { return &m_painter; }

  bool bounds(KvGeExtents3d& extents) const override;

 protected:
  bool subWorldDraw(KvGiWorldDraw* worldDraw) const override;

 private:
  KvGePoint3d m_position;
  double m_width = 1.0;
  double m_height = 1.0;
  std::wstring m_caption;
  KvStaticRxObject<KvDbOle2FramePainter> m_painter;
};
