// A renderer window device on a recording rendition with one renderer view, a renderer model and a renderer
// vectorizer of the view: a drawable is recorded into a metafile whose geometry lands in the model's element
// storage, and the tests read back the element codes of the metafile's package.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../device/TrDeviceFixture.h"
#include "kvbase/gi/KvGiCommonDraw.h"
#include "kvbase/gi/KvGiGeometry.h"
#include "kvbase/gs/KvGsNode.h"
#include "renderer/device/KvTrVisMetafilesPool.h"
#include "renderer/scenegraph/KvixGsModel3d.h"
#include "renderer/vectorizer/KvGsGeomData.h"
#include "renderer/vectorizer/KvTrVecServerMetafile.h"
#include "renderer/vectorizer/KvTrVecVectorizer.h"
#include "util/KvGiDrawableImpl.h"

// A transient drawable whose world draw is a function of the test; its attributes set the fill type.
class FnDrawable : public KvGiDrawableImpl {
 public:
  using Draw = std::function<void(KvGiWorldDraw&)>;
  void set(Draw draw, KvGiFillType fill = KvGiFillType::kFillNever) {
    m_draw = std::move(draw);
    m_fill = fill;
  }

 protected:
  uint32_t subSetAttributes(KvGiSubEntityTraits* traits) const override {
    traits->setFillType(m_fill);
    return KvGiDrawableImpl::subSetAttributes(traits);
  }
  bool subWorldDraw(KvGiWorldDraw* draw) const override {
    if (m_draw)
      m_draw(*draw);
    return true;
  }
  void subViewportDraw(KvGiViewportDraw*) const override {}

 private:
  Draw m_draw;
  KvGiFillType m_fill = KvGiFillType::kFillNever;
};

// The rendition is a recording one, or a test's own that records more.
template <class Rendition = RecordingRendition>
struct VectorizerFixtureT : TrDeviceFixture<KvFinalTrVecDevice, Rendition> {
  static void SetUpTestSuite() {
    TrDeviceFixture<KvFinalTrVecDevice, Rendition>::SetUpTestSuite();
    KvBaseTrVecView::setVectorizerFactory(&kvTrCreateVectorizer);
  }
  static void TearDownTestSuite() {
    KvBaseTrVecView::setVectorizerFactory(nullptr);
    TrDeviceFixture<KvFinalTrVecDevice, Rendition>::TearDownTestSuite();
  }

  VectorizerFixtureT() {
    view = this->addView();
    vectorizerRef = kvTrCreateVectorizer(*view);
    vectorizer = static_cast<KvTrVecVectorizer*>(vectorizerRef.get());
    drawable = KvSmartPtr<FnDrawable>(new KvRxObjectImpl<FnDrawable>(), kKvRxObjAttach);
  }

  // Records the drawable into a fresh metafile of the model, inside one view vectorization.
  KvSmartPtr<KvTrVecServerMetafile> record(FnDrawable::Draw draw, KvGiFillType fill = KvGiFillType::kFillNever) {
    drawable->set(std::move(draw), fill);
    KvGsEntityNode node(*model, drawable.get());
    vectorizer->beginViewVectorization();
    KvRxObjectPtr metafile = vectorizer->newGsMetafile();
    vectorizer->beginMetafile(metafile.get(), &node);
    vectorizer->drawDirect(drawable.get());
    vectorizer->endMetafile(metafile.get(), &node);
    vectorizer->endViewVectorization();
    return KvSmartPtr<KvTrVecServerMetafile>(KvTrVecServerMetafile::cast(metafile.get()));
  }

  // The element codes of the main records of a metafile's package, record by record.
  static std::vector<uint8_t> codesOf(const KvTrVecServerMetafile& metafile) {
    std::vector<uint8_t> codes;
    if (!metafile.slot())
      return codes;
    for (const KvGsGeomData* record : readGeomPackage(*metafile.slot()).mainRecords)
      for (const KvTrElementHandle& handle : record->elements.span())
        codes.push_back(handle.code);
    return codes;
  }
  std::vector<uint8_t> codesOf(FnDrawable::Draw draw, KvGiFillType fill = KvGiFillType::kFillNever) {
    return codesOf(*record(std::move(draw), fill));
  }

  KvBaseTrVecView* view = nullptr;
  KvSmartPtr<KvixGsModel3d> model{new KvRxObjectImpl<KvixGsModel3d>(), kKvRxObjAttach};
  KvBaseTrVecView::VectorizerRef vectorizerRef;
  KvTrVecVectorizer* vectorizer = nullptr;
  KvSmartPtr<FnDrawable> drawable;
};
using VectorizerFixture = VectorizerFixtureT<>;
