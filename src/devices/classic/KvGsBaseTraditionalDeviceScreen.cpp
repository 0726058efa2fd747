// The classic device's screen updates of model space and paper space and their real-time pan: each view's
// viewport redraw inside the device's bracket, the capture of a slow redraw's picture, and the shifted copy of that
// picture while the user pans, with only the uncovered strips drawn again. In paper space the sheet is panned, and
// its model-space viewports travel with its picture or show their own.
#include "devices/classic/KvGsBaseTraditionalDevice.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "views/KvGsScreenBackup.h"
#include "views/KvGsTraditionalViewOps.h"
#include "kvbase/gi/KvGiContext.h"
#include "kvbase/gs/vectorize/KvGsBaseVectorizeView.h"

namespace {

// A redraw slower than this is worth a picture to pan.
constexpr uint64_t kSlowRedrawMs = 100;
// Strips this narrow or narrower are left as the shifted picture shows them.
constexpr int32_t kIgnoredStripPixels = 2;

// Equal within 1e-10, absolutely or relative to the larger magnitude.
bool sameField(double a, double b) {
  const double difference = a - b;
  if (std::fabs(difference) <= 1e-10)
    return true;
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(difference / scale) <= 1e-10;
}

void savePanReference(const KvGsViewImpl& view, KvGsPanReference& reference) {
  reference.target = view.target();
  reference.fieldWidth = view.fieldWidth();
  reference.fieldHeight = view.fieldHeight();
}

// The pan since the reference was taken, in device pixels: where the old target lies now minus where the current
// one lies, each rounded to the nearest pixel (ties to even).
void panOffsetPixels(const KvGsViewImpl& view, const KvGsPanReference& reference, int32_t& dx, int32_t& dy) {
  const KvGeMatrix3d toDevice = view.worldToDeviceMatrix();
  KvGePoint3d then = reference.target;
  KvGePoint3d now = view.target();
  then.transformBy(toDevice);
  now.transformBy(toDevice);
  dx = static_cast<int32_t>(std::nearbyint(then.x)) - static_cast<int32_t>(std::nearbyint(now.x));
  dy = static_cast<int32_t>(std::nearbyint(then.y)) - static_cast<int32_t>(std::nearbyint(now.y));
}

// Whether the backup (the view's own without one) still shows the view: same field, same screen size.
// Paper-space viewports this small (or smaller) in either direction are not drawn.
constexpr int32_t kTinyViewportPixels = 10;

bool isTiny(const KvGsDCRect& screen) {
  return screen.width() <= kTinyViewportPixels || screen.height() <= kTinyViewportPixels;
}

bool isNonRectClipped(const KvGsViewImpl& view) {
  std::vector<int> counts;
  std::vector<KvGePoint2d> points;
  view.viewportClipRegion(counts, points);
  return !counts.empty();
}

bool isPanReferenceValid(const KvGsViewImpl& view, const KvGsPanReference& reference, const KvGsScreenBackup* backup) {
  if (!backup)
    backup = reference.backup.get();
  if (!backup || !backup->holdsPicture())
    return false;
  if (!sameField(view.fieldWidth(), reference.fieldWidth) || !sameField(view.fieldHeight(), reference.fieldHeight))
    return false;
  const KvGsDCRect screen = view.screenRect();
  return screen.width() == backup->width() && screen.height() == backup->height();
}

}  // namespace

uint64_t KvGsBaseTraditionalDevice::tickMilliseconds() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void KvGsBaseTraditionalDevice::setRtpan(bool on) {
  KvGsBaseDevice::setRtpan(on);
  if (on) {
    m_rtPanView = nullptr;
    if (isPaperSpaceDrawing()) {
      for (int i = 0; i < numViews(); ++i) {
        KvGsTraditionalViewOps* classic = traditionalView(viewImplAt(i));
        if (classic && classic->isPaperSpaceView()) {
          m_rtPanView = viewImplAt(i);
          break;
        }
      }
    }
    return;
  }
  if (isPaperSpaceDrawing()) {
    bool activePaperView = false;
    for (int i = 0; i < numViews(); ++i) {
      KvGsViewImpl* view = viewImplAt(i);
      KvGsTraditionalViewOps* classic = traditionalView(view);
      if (!classic || !view->isVisible())
        continue;
      if (KvGsPanReference* reference = classic->panReference(); reference && reference->backup)
        reference->backup->markEmpty();
      activePaperView = activePaperView || (classic->isPaperSpaceView() && view == getOverallView());
    }
    if (!activePaperView)
      m_screenBackupValid = false;
  }
  m_rtPanView = nullptr;
}

void KvGsBaseTraditionalDevice::createDeviceScreenBackup(intptr_t dc, int32_t width, int32_t height) {
  if (!m_screenBackup) {
    m_screenBackup = std::make_unique<KvGsScreenBackup>(dc, width, height);
    m_screenBackupValid = false;
  } else if (!m_screenBackup->holdsPicture() || m_screenBackup->width() != width ||
             m_screenBackup->height() != height) {
    m_screenBackup->resize(width, height);
    m_screenBackupValid = false;
  }
}

void KvGsBaseTraditionalDevice::captureView(KvGsViewImpl& view, KvGsTraditionalViewOps& classic) {
  const KvGsDCRect screen = view.screenRect();
  createDeviceScreenBackup(outputWindowDC(), screen.width(), screen.height());
  if (KvGsPanReference* reference = classic.panReference())
    savePanReference(view, *reference);
  m_screenBackup->capture(outputWindowDC(), screen.m_min.x, screen.m_min.y);
  m_screenBackupValid = m_screenBackup->holdsPicture();
}

void KvGsBaseTraditionalDevice::displayView(KvGsViewImpl& view, KvGsTraditionalViewOps& classic, bool allowCapture,
                                            uint64_t elapsed) {
  KvGsBaseVectorizeView* vectorizeView = classic.vectorizeView();
  vectorizeView->beginViewVectorization();
  vectorizeView->loadViewport();
  drawViewportExtras(true, &view);
  const uint64_t start = tickMilliseconds();
  vectorizeView->display(false);
  const uint64_t took = tickMilliseconds() - start;
  drawViewportExtras(false, &view);
  // Only a view that keeps a pan reference can be shifted later.
  if (allowCapture && elapsed + took > kSlowRedrawMs && classic.panReference())
    captureView(view, classic);
  vectorizeView->drawViewportFrame();
  vectorizeView->endViewVectorization();
}

void KvGsBaseTraditionalDevice::presentWithPanOffset(KvGsViewImpl& view, KvGsTraditionalViewOps& classic,
                                                     uint64_t elapsed) {
  KvGsPanReference* reference = classic.panReference();
  const bool fastPath = supportPartialUpdate() && !invalid() && view.mode() == KvGsView::k2DOptimized && reference;
  if (!fastPath) {
    displayView(view, classic, false, elapsed);
    return;
  }
  if (!m_screenBackupValid || !isPanReferenceValid(view, *reference, m_screenBackup.get())) {
    displayView(view, classic, true, elapsed);
    return;
  }
  int32_t dx = 0;
  int32_t dy = 0;
  panOffsetPixels(view, *reference, dx, dy);
  if (!(capabilities() & kSupportOverlays)) {
    displayView(view, classic, false, elapsed);
    return;
  }
  const KvGsScreenBackup& backup = m_screenBackup ? *m_screenBackup : *reference->backup;
  const KvGsDCRect screen = view.screenRect();
  const intptr_t dc = outputWindowDC();
  KvGsBaseVectorizeView* vectorizeView = classic.vectorizeView();
  vectorizeView->beginViewVectorization();
  vectorizeView->loadViewport();
  if (dx == 0 && dy == 0) {
    backup.present(dc, screen.m_min.x, screen.m_min.y, backup.width(), backup.height(), 0, 0);
  } else {
    setValid(true);
    // The strips that the shifted picture leaves uncovered, in device pixels (y grows downwards), along the edges
    // of the output rectangle wherever its corner lies.
    const KvGsDCRect& out = deviceOutputRect();
    const int32_t left = out.m_min.x, top = out.m_min.y, right = out.m_max.x, bottom = out.m_max.y;
    if (dx > kIgnoredStripPixels)
      invalidate(KvGsDCRect(left, left + dx, top, bottom), KvGsOverlayId::kMain);
    if (dx < -kIgnoredStripPixels)
      invalidate(KvGsDCRect(right + dx, right, top, bottom), KvGsOverlayId::kMain);
    if (dy > kIgnoredStripPixels)
      invalidate(KvGsDCRect(left, right, top, top + dy), KvGsOverlayId::kMain);
    if (dy < -kIgnoredStripPixels)
      invalidate(KvGsDCRect(left, right, bottom + dy, bottom), KvGsOverlayId::kMain);
    // A pan of a quarter of the picture or more asks for a fresh one when the redraw is slow.
    const bool refresh = 4 * std::abs(dx) >= backup.width() || 4 * std::abs(dy) >= backup.height();
    backup.present(dc, screen.m_min.x + std::max(dx, 0), screen.m_min.y + std::max(dy, 0),
                   backup.width() - std::abs(dx), backup.height() - std::abs(dy), std::max(-dx, 0), std::max(-dy, 0));
    if (overlayData(KvGsOverlayId::kMain).invalid) {
      drawViewportExtras(true, &view);
      const uint64_t start = tickMilliseconds();
      vectorizeView->display(false);
      const uint64_t took = tickMilliseconds() - start;
      drawViewportExtras(false, &view);
      if (refresh && elapsed + took > kSlowRedrawMs && m_screenBackup) {
        savePanReference(view, *reference);
        m_screenBackup->capture(dc, screen.m_min.x, screen.m_min.y);
      }
    }
  }
  vectorizeView->drawViewportFrame();
  vectorizeView->endViewVectorization();
}

void KvGsBaseTraditionalDevice::updateModelSpaceScreen() {
  const KvGiContext* context = userGiContext();
  const int views = numViews();
  for (int i = 0; i < views; ++i) {
    if (context && context->regenAbort())
      break;
    KvGsViewImpl* view = viewImplAt(i);
    KvGsTraditionalViewOps* classic = traditionalView(view);
    if (classic)
      classic->setViewportSplitterBoxVisibility(m_splitterVisibility);
    if (isDrawableView(view)) {
      if (isRtpan() && views == 1) {
        presentWithPanOffset(*view, *classic, 0);
      } else {
        // A single flat view that redraws slowly keeps its picture, so that a later pan can shift it.
        const bool capture =
            views == 1 && supportPartialUpdate() && invalid() && view->mode() == KvGsView::k2DOptimized;
        displayView(*view, *classic, capture, 0);
      }
      finishViewScreen(*view, *classic);
    }
    if (classic)
      classic->setViewportSplitterBoxVisibility(true);
  }
}

void KvGsBaseTraditionalDevice::finishViewScreen(KvGsViewImpl& view, KvGsTraditionalViewOps& classic) {
  // An aborted view stays invalid, so that the next update draws it again.
  const KvGiContext* context = userGiContext();
  const bool aborted = context && context->regenAbort();
  classic.setRegenAborted(aborted);
  if (aborted)
    return;
  view.setValid(true);
  // The host's draw hooks see each view once it is drawn; a hook may add or remove hooks.
  std::vector<DrawHook> hooks;
  for (int i = 0; i < numDrawHooks(); ++i)
    hooks.push_back(getDrawHook(i));
  for (DrawHook hook : hooks)
    hook(&view);
}

void KvGsBaseTraditionalDevice::displayWithoutBracket(KvGsTraditionalViewOps& classic) {
  KvGsBaseVectorizeView* vectorizeView = classic.vectorizeView();
  vectorizeView->beginViewVectorization();
  vectorizeView->loadViewport();
  vectorizeView->display(false);
  vectorizeView->drawViewportFrame();
  vectorizeView->endViewVectorization();
}

void KvGsBaseTraditionalDevice::redrawPaperSpaceViewport(KvGsViewImpl& view, KvGsTraditionalViewOps& classic) {
  KvGsBaseVectorizeView* vectorizeView = classic.vectorizeView();
  const KvGsDCRect screen = view.screenRect();
  if (isTiny(screen)) {
    vectorizeView->beginViewVectorization();
    vectorizeView->endViewVectorization();
    return;
  }
  KvGsPanReference* reference = classic.panReference();
  KvGsScreenBackup* own = reference ? reference->backup.get() : nullptr;
  const KvGsDCRect& out = deviceOutputRect();
  if (screen.width() >= out.width() || screen.height() >= out.height()) {
    if (own)
      own->markEmpty();
    displayView(view, classic, false, 0);
    return;
  }
  if (own && own->holdsPicture() && own->width() == screen.width() && own->height() == screen.height()) {
    // The picture goes where the viewport is now, clipped to the output.
    KvGsDCRect shown = screen;
    shown &= out;
    if (shown.width() >= 2 && shown.height() >= 2)
      own->present(outputWindowDC(), shown.m_min.x, shown.m_min.y, shown.width(), shown.height(),
                   shown.m_min.x - screen.m_min.x, shown.m_min.y - screen.m_min.y);
    return;
  }
  const bool hadBackup = own != nullptr;
  if (own)
    own->markEmpty();
  displayView(view, classic, false, 0);
  const bool inside = screen.m_min.x >= out.m_min.x && screen.m_min.y >= out.m_min.y && screen.m_max.x <= out.m_max.x &&
                      screen.m_max.y <= out.m_max.y;
  if (reference && inside && (hadBackup || !isNonRectClipped(view))) {
    if (!reference->backup)
      reference->backup = std::make_unique<KvGsScreenBackup>(outputWindowDC(), screen.width(), screen.height());
    else if (reference->backup->width() != screen.width() || reference->backup->height() != screen.height() ||
             !reference->backup->holdsPicture())
      reference->backup->resize(screen.width(), screen.height());
    reference->backup->capture(outputWindowDC(), screen.m_min.x, screen.m_min.y);
  }
}

void KvGsBaseTraditionalDevice::updatePaperSpaceScreen() {
  const KvGiContext* context = userGiContext();
  auto* panned = kvrxCast<KvGsViewImpl>(m_rtPanView);
  KvGsTraditionalViewOps* pannedClassic = traditionalView(m_rtPanView);
  bool offsetKnown = false;
  const uint64_t start = tickMilliseconds();
  if (isRtpan() && supportPartialUpdate() && !invalid() && panned && pannedClassic && m_screenBackupValid) {
    const KvGsPanReference* reference = pannedClassic->panReference();
    offsetKnown = reference && isPanReferenceValid(*panned, *reference, m_screenBackup.get());
  }
  // The sheet is being panned when its view is the device's first and is active.
  KvGsTraditionalViewOps* first = numViews() > 0 ? traditionalView(viewImplAt(0)) : nullptr;
  const bool sheetPanned = isRtpan() && panned && first && first->isActiveView();
  for (int i = 0; i < numViews(); ++i) {
    if (context && context->regenAbort())
      break;
    KvGsViewImpl* view = viewImplAt(i);
    if (!isDrawableView(view))
      continue;
    KvGsTraditionalViewOps& classic = *traditionalView(view);
    if (sheetPanned) {
      if (offsetKnown) {
        // The model-space viewports travel with the sheet's picture.
        if (view == panned)
          presentWithPanOffset(*view, classic, 0);
        else if (classic.isPaperSpaceView())
          displayWithoutBracket(classic);
      } else if (view == panned) {
        presentWithPanOffset(*view, classic, tickMilliseconds() - start);
      } else {
        displayView(*view, classic, false, 0);
      }
    } else if (isRtpan()) {
      if (!classic.isPaperSpaceView() && !classic.isActiveView())
        redrawPaperSpaceViewport(*view, classic);
      else
        displayView(*view, classic, false, 0);
    } else if (!classic.isPaperSpaceView() && isTiny(view->screenRect())) {
      classic.vectorizeView()->beginViewVectorization();
      classic.vectorizeView()->endViewVectorization();
    } else {
      displayView(*view, classic, false, 0);
    }
    finishViewScreen(*view, classic);
  }
}
