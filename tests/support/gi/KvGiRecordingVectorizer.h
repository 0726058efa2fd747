// Starts the vectorization that the tests of what drawables draw read back: the vectorizer draws with `context`
// into `geometry`, which records what reaches it; both break curves at `deviation` world units.
#pragma once

#include "kvbase/gi/vectorizer/KvGiBaseVectorizer.h"
#include "support/gi/KvGiRecordingGeometry.h"

inline void kvtestStartRecording(KvGiBaseVectorizer& vectorizer, KvGiContext* context, KvGiRecordingGeometry& geometry,
                                 double deviation) {
  vectorizer.setContext(context);
  vectorizer.output().setDestinationGeometry(geometry);
  geometry.setDrawContext(&vectorizer);
  const double deviations[5] = {deviation, deviation, deviation, deviation, deviation};
  vectorizer.setDeviations(deviations);
  geometry.setDeviation(deviations);
  vectorizer.beginViewVectorization();
}
