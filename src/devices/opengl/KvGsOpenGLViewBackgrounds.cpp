// The OpenGL window's background copies of its views. A full redraw of a view reads its pixels back once the view's
// own drawables are drawn, before its after pass (decorations over the geometry, kept transients); a redraw of the
// transients alone, or a transient drawn at once, first draws that copy back into the view's GL viewport, so that
// the view's drawables are not drawn again and what the last transients drew is gone.
//
// The copy is drawn with blending, depth, alpha test, texturing, fog, stencil and logic operations off: the read-back
// alpha of the cleared background is 0, and a blend left on by translucent output would let such pixels show what the
// back buffer held before. Saves always go into the record's own store, also while the window device draws without
// its back buffer, and a view drawn in full without the save after it loses its copy, so that a copy never shows an
// older picture than the window.
#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "devices/opengl/KvGsOpenGLDevice.h"
#include "kvbase/gs/vectorize/KvGsViewImpl.h"

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif

void KvGsOpenGLDevice::settle(KvGsViewPixelRecord& record) const {
  if (m_restorePending || record.inUse != KvGsViewPixelRecord::kSecondary)
    return;
  // The secondary knows best: its picture, or that the view was drawn since without one.
  std::swap(record.stores[KvGsViewPixelRecord::kPrimary], record.stores[KvGsViewPixelRecord::kSecondary]);
  record.holds[KvGsViewPixelRecord::kPrimary] = record.holds[KvGsViewPixelRecord::kSecondary];
  record.holds[KvGsViewPixelRecord::kSecondary] = false;
  record.inUse = KvGsViewPixelRecord::kPrimary;
}

void KvGsOpenGLDevice::saveViewPixels(KvGsViewImpl* view) {
  KvGsViewPixelRecord* record = kvgsViewPixelRecord(view);
  if (!record || !record->hasStores() || !m_drawing)
    return;
  settle(*record);
  glFlush();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(record->x, record->y, record->width, record->height, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
               record->pixels(record->inUse));
  record->holds[record->inUse] = true;
}

void KvGsOpenGLDevice::restoreViewPixels(KvGsViewImpl* view, bool clearScreen) {
  KvGsViewPixelRecord* record = kvgsViewPixelRecord(view);
  if (!record || !record->hasStores() || !m_drawing)
    return;
  settle(*record);
  // The first viewport of the view in this update decides; the transients drawn after it draw over it.
  if (std::find(m_restored.begin(), m_restored.end(), record) != m_restored.end())
    return;
  m_restored.push_back(record);
  using Store = KvGsViewPixelRecord::Store;
  // While a drag lasts, the picture from before it stays in the primary store and what is saved meanwhile goes to
  // the secondary, which restores draw from then on.
  if (m_restorePending && record->inUse == Store::kPrimary && record->holds[Store::kPrimary]) {
    std::memcpy(record->pixels(Store::kSecondary), record->pixels(Store::kPrimary), record->byteSize());
    record->holds[Store::kSecondary] = true;
    record->inUse = Store::kSecondary;
  }
  // A view drawn in full outdates the copy that its next save would replace; a full draw without an after pass (a
  // view updating itself alone) leaves it so, and the next transient redraw draws the view.
  if (clearScreen) {
    record->holds[record->inUse] = false;
    return;
  }
  if (record->holds[record->inUse])
    drawViewPixels(*record, record->inUse);
}

void KvGsOpenGLDevice::drawViewPixels(const KvGsViewPixelRecord& record, KvGsViewPixelRecord::Store store) const {
  glPushAttrib(GL_ENABLE_BIT | GL_TRANSFORM_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
  for (const GLenum capability : {GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_FOG,
                                  GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_SCISSOR_TEST})
    glDisable(capability);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, record.width, 0.0, record.height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPixelZoom(1.0f, 1.0f);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glRasterPos2i(0, 0);
  glDrawPixels(record.width, record.height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, record.pixels(store));
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
}

bool KvGsOpenGLDevice::holdsViewBackground(KvGsViewImpl* view) {
  KvGsViewPixelRecord* record = kvgsViewPixelRecord(view);
  if (!record || !record->hasStores() || !view)
    return false;
  settle(*record);
  return record->holds[record->inUse] && record->screen == view->screenRect() && record->deviceWidth == m_width &&
         record->deviceHeight == m_height;
}
