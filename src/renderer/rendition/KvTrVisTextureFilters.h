// Whole-texture operations written against the colour-record interface, so that they work for every format.
#pragma once

class KvTrVisTexture;

// Red, green and blue become the format's maximum minus the value; alpha stays.
void invertTextureColors(KvTrVisTexture& texture);
// Red, green and blue become the pixel's weighted grey value; alpha stays.
void convertTextureToGray(KvTrVisTexture& texture);
// Fills the output (of any size) as a latitude-longitude panorama of the six cube faces (+X, -X, +Y, -Y, +Z, -Z
// are faces 0 to 5; note that face 1 comes first). Nothing happens when the output or a face is null or a face's
// size differs from face 0's. Six times one texture is read as an atlas of two columns by three rows: face 1 and
// 0, then 2 and 3, then 4 and 5.
void fillPanoramaFromCubeFaces(KvTrVisTexture* output, const KvTrVisTexture* face1, const KvTrVisTexture* face0,
                               const KvTrVisTexture* face2, const KvTrVisTexture* face3, const KvTrVisTexture* face4,
                               const KvTrVisTexture* face5);
