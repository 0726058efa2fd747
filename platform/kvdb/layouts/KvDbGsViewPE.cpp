// The view protocol extension of graphics views, so that a viewport's view can be copied into the graphics view that
// shows it and back.
#include "kvbase/ge/KvGePoint3d.h"
#include "kvbase/gs/KvGsView.h"
#include "kvbase/rx/basics/KvError.h"
#include "kvdb/layouts/KvDbAbstractViewPE.h"

namespace {

class GsViewPE : public KvAbstractViewPE {
 public:
  int32_t renderMode(const KvRxObject* view) const override { return get(view)->mode(); }
  void setRenderMode(KvRxObject* view, int32_t mode) const override {
    get(view)->setMode(static_cast<KvGsView::RenderMode>(mode));
  }
  KvDbViewCamera camera(const KvRxObject* object) const override {
    const KvGsView* view = get(object);
    KvDbViewCamera camera;
    camera.position = view->position();
    camera.target = view->target();
    camera.upVector = view->upVector();
    camera.fieldWidth = view->fieldWidth();
    camera.fieldHeight = view->fieldHeight();
    camera.perspective = view->isPerspective();
    camera.lensLength = view->lensLength();
    return camera;
  }
  void setCamera(KvRxObject* object, const KvDbViewCamera& camera) const override {
    KvGsView* view = get(object);
    view->setView(camera.position, camera.target, camera.upVector, camera.fieldWidth, camera.fieldHeight,
                  camera.perspective ? KvGsView::kPerspective : KvGsView::kParallel);
    if (camera.lensLength > 0.0)
      view->setLensLength(camera.lensLength);
  }
  // Graphics views keep no visual-style id of their own; the viewport keeps it.
  KvDbObjectId visualStyle(const KvRxObject* view) const override { return {}; }
  void setVisualStyle(KvRxObject* view, const KvDbObjectId& style) const override {}

 private:
  static KvGsView* get(const KvRxObject* object) {
    auto* view = kvrxCast<KvGsView>(object);
    if (!view)
      throw KvError_NotThatKindOfClass(object ? object->isA()->name() : nullptr, KvGsView::desc()->name());
    return view;
  }
};

}  // namespace

void kvdbAttachGsViewExtension() {
  static KvStaticRxObject<GsViewPE> extension;
  KvGsView::desc()->addX(KvAbstractViewPE::desc(), &extension);
}
