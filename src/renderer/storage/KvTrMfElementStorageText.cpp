// TrueType glyphs: the element keeps the glyph's transform and its entry in the process-wide glyph atlas, which
// places the glyph's pixels on first use.
#include "kvbase/ge/KvGeMatrix3d.h"
#include "kvbase/gi/text/KvTrGlyphRecord.h"
#include "kvbase/rx/basics/KvError.h"
#include "renderer/rendition/KvTrGlyphAtlas.h"
#include "renderer/storage/KvTrMfElementStorage.h"

KvTrElementHandle& KvTrMfElementStorage::addTtfText(KvTrElementHandle& h, KvTrGlyphRecord& glyph,
                                                    const KvGeMatrix3d& transform, const uint32_t& attribute) {
  TextData* text = m_pools.text.allocate(kvTrCode(KvTrPrimitiveCode::kTtfText), 0, h);
  text->attribute = attribute;
  try {
    text->atlasEntry = kvTrGlyphAtlasPlace(kvTrGlyphAtlasInstance(), glyph);
  } catch (const KvError&) {
    // A glyph that cannot get a page takes its slot back with it: the pool stays as it was.
    m_pools.text.free(h);
    throw;
  }
  // The first three rows, column by column: the translation lands in bytes 72 to 95.
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 3; ++row)
      text->matrix[column * 3 + row] = transform(row, column);
  return h;
}

void KvTrMfElementStorage::removeTtfText(const KvTrElementHandle& h) {
  if (kvTrPoolOfCode(h.code) == KvTrPoolId::kText)
    m_pools.text.free(h);
}
