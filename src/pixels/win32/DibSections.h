// DIB sections and memory-DIB pairs. A DIB made through these routines stays while its size (and depth) stays, so
// callers may ask for one on every update; rows are stored bottom-up (positive height), but for the one-off top-down
// section at the end.
#pragma once

#include <windows.h>

#include <cstdint>

#include "pixels/win32/GdiHandles.h"

// A 32-bit DIB section. The bitmap is owned; bits point into it.
struct DibSectionRecord {
  GdiBitmap bitmap;
  void* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// A DIB section of a chosen colour depth (1, 4, 8, 16, 24 or 32 bits per pixel).
struct DibSectionDepthRecord {
  GdiBitmap bitmap;
  void* bits = nullptr;
  int32_t bitsPerPixel = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A DIB section selected into a memory device context of its own. referenceDC is not owned (null when the screen
// served); memoryDC is owned and null when there is no bitmap; previousObject goes back before memoryDC is deleted.
struct MemoryDibPair {
  HDC referenceDC = nullptr;
  MemoryDc memoryDC;
  HGDIOBJ previousObject = nullptr;
  DibSectionRecord dib;
};

struct MemoryDibDepthPair {
  HDC referenceDC = nullptr;
  MemoryDc memoryDC;
  HGDIOBJ previousObject = nullptr;
  DibSectionDepthRecord dib;
};

// Deletes the record's bitmap and clears the record.
void releaseDibSection(DibSectionRecord& record);

// Makes sure the record holds a 32-bit section of width x height, made against dc or, without one, the screen.
// False for a size below 1, without any device context, or when GDI refuses the section; a refused section leaves the
// record with the requested size and no bitmap, and the next call tries again.
bool createDibSection32(DibSectionRecord& record, int32_t width, int32_t height, HDC dc);

// Empties the pair and fills it anew; success shows as a memoryDC and a bitmap in the pair's record.
void createMemoryDib32(MemoryDibPair& pair, int32_t width, int32_t height, HDC dc);
void releaseMemoryDib32(MemoryDibPair& pair);

// Makes sure the record holds a section of that size and depth; bitsPerPixel 0 takes the depth of dc. The colour
// table of 1, 4 and 8-bit sections starts all black.
bool createDibSectionOfDepth(DibSectionDepthRecord& record, HDC dc, int32_t width, int32_t height,
                             int32_t bitsPerPixel);
void releaseDibSectionOfDepth(DibSectionDepthRecord& record);
void releaseMemoryDib(MemoryDibDepthPair& pair);

// A 32-bit DIB section of width x height whose rows are stored top-down (negative height), made against dc; bits
// point at its first row. The caller owns the bitmap; null (and bits null) when GDI refuses it.
HBITMAP createTopDownDib32(HDC dc, int32_t width, int32_t height, void** bits);
