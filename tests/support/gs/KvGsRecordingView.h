// A graphics-system view that records, for tests: each entity's simplified primitives go into a metafile as text
// lines (kind, colour, marker, points), and playing the metafiles appends them to the device's record in drawing
// order. The module, device and view are the framework's own classes with the least that joins them to the
// graphics-interface vectorizer.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "kvbase/ge/KvGeExtents3d.h"
#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiDrawable.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gi/simplifier/KvGiGeometrySimplifier.h"
#include "kvbase/gi/traits/KvGiSubEntityTraits.h"
#include "kvbase/gi/traits/KvGiSubEntityTraitsData.h"
#include "kvbase/gs/vectorize/KvGsBaseDevice.h"
#include "kvbase/gs/vectorize/KvGsBaseModel.h"
#include "kvbase/gs/KvGsBaseModule.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeViewMT.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizer.h"
#include "kvbase/gs/KvGsNode.h"
#include "kvbase/rx/basics/KvSmartPtr.h"

namespace kvtest {

// One recorded primitive as text: kind, colour index, marker and points rounded to 1e-6.
inline std::string describe(const char* kind, const KvGiConveyorContext* context, uint32_t count,
                            const KvGePoint3d* points) {
  std::string text = kind;
  if (context) {
    const KvGiSubEntityTraitsData& traits = context->effectiveTraits();
    text += " c" + std::to_string(traits.color()) + " m" + std::to_string(traits.selectionMarker());
  }
  char buffer[96];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, " (%.6f,%.6f,%.6f)", points[i].x, points[i].y, points[i].z);
    text += buffer;
  }
  return text;
}

// The end of the conveyor: circles and arcs arrive broken into polylines by the simplifier.
class RecordingGeometry : public KvGiGeometrySimplifier {
 public:
  std::vector<std::string> records;
  KvGeExtents3d extents;

  void polylineOut(uint32_t count, const KvGePoint3d* points) override { add("polyline", count, points); }
  void polygonOut(uint32_t count, const KvGePoint3d* points, const KvGeVector3d* normal) override {
    add("polygon", count, points);
  }
  void triangleOut(const int32_t* indices, const KvGeVector3d* normal) override {
    const KvGePoint3d* vertices = vertexDataList();
    const KvGePoint3d corners[3] = {vertices[indices[0]], vertices[indices[1]], vertices[indices[2]]};
    add("triangle", 3, corners);
  }

 private:
  void add(const char* kind, uint32_t count, const KvGePoint3d* points) {
    records.push_back(describe(kind, drawContext(), count, points));
    for (uint32_t i = 0; i < count; ++i)
      extents.addPoint(points[i]);
  }
};

// A metafile of the test view: the records of one entity.
class TestMetafile : public KvRxObject {
 public:
  RecordingGeometry geometry;
};

// The test device: its record is what the views played, in order.
class TestDevice : public KvGsBaseDevice {
 public:
  std::vector<std::string> record;
};

class RecordingView : public KvGsBaseVectorizeViewMT {
 public:
  unsigned threads = 1;

  KvRxObject* clone() const override {
    auto* copy = new KvRxObjectImpl<RecordingView>();
    copy->threads = threads;
    return copy;
  }
  unsigned maxRegenThreads() const override { return threads; }

  // A clone draws for the view it was cloned from and walks its own nodes.
  void beginViewVectorization() override {
    m_vectorizer.setUp(*mainView(), *this);
    m_vectorizer.beginViewVectorization();
    m_output.setDeviation(static_cast<const KvGiDeviation*>(&m_vectorizer));
    m_output.setDrawContext(&m_vectorizer);
    m_vectorizer.output().setDestinationGeometry(m_output);
  }
  void endViewVectorization() override { m_vectorizer.endViewVectorization(); }

  bool vectorizeDrawable(const KvGiDrawable* drawable) override { return m_vectorizer.drawDirect(drawable); }
  uint32_t drawnDrawableFlags() const override { return m_vectorizer.drawnDrawableFlags(); }

  KvRxObjectPtr newGsMetafile() override { return KvRxObjectPtr(new KvRxObjectImpl<TestMetafile>(), kKvRxObjAttach); }
  void beginMetafile(KvRxObject* metafile) override {
    auto* mf = static_cast<TestMetafile*>(metafile);
    mf->geometry.setDeviation(static_cast<const KvGiDeviation*>(&m_vectorizer));
    mf->geometry.setDrawContext(&m_vectorizer);
    m_vectorizer.output().setDestinationGeometry(mf->geometry);
  }
  void endMetafile(KvRxObject*) override { m_vectorizer.output().setDestinationGeometry(m_output); }
  void playMetafile(const KvRxObject* metafile) override {
    auto* device = static_cast<TestDevice*>(baseDevice());
    for (const std::string& record : static_cast<const TestMetafile*>(metafile)->geometry.records)
      device->record.push_back(record);
  }
  bool metafileExtents(const KvRxObject* metafile, KvGeExtents3d& extents) const override {
    extents = static_cast<const TestMetafile*>(metafile)->geometry.extents;
    return extents.isValidExtents();
  }

  // What went straight to the output (roots without a model).
  RecordingGeometry m_output;

 private:
  KvGsBaseVectorizer m_vectorizer;
};

class RecordingModule : public KvGsBaseModule {
 protected:
  KvGsBaseDevice* createInnerDevice() override { return new KvRxObjectImpl<TestDevice>(); }
  KvGsBaseVectorizeView* createInnerVisualView() override { return new KvRxObjectImpl<RecordingView>(); }
  KvGsBaseDevice* createInnerBitmapDevice() override { return new KvRxObjectImpl<TestDevice>(); }
  KvGsBaseVectorizeView* createInnerView() override { return new KvRxObjectImpl<RecordingView>(); }
};

// A scene of a block with lines and circles, one device with one view of 400 x 300 pixels.
}  // namespace kvtest
