/*
 * Drives the helpers that keep a GDI DIB section in a record, together with two queries for a
 * window's client area and the process's memory. The section tests take one record through
 * refusal, creation, reuse and release, and compare bitmap handles to tell a kept section from a
 * new one. Refused calls are mixed in between to show that they leave the record's bitmap as it
 * was.
 */
#include "pixels/win32/DibSections.h"

#include <gtest/gtest.h>

#include "pixels/win32/Win32Queries.h"

#include <psapi.h>

TEST(DibSection32, KeepsItsSectionWhileTheSizeStaysAndRejectsEmptySizes) {
  DibSectionRecord record;
  EXPECT_FALSE(createDibSection32(record, 0, 4, nullptr));
  EXPECT_FALSE(createDibSection32(record, 4, -5, nullptr));
  EXPECT_EQ(record.bitmap.get(), nullptr);

  ASSERT_TRUE(createDibSection32(record, 8, 6, nullptr));  // without a context the screen's serves
  const HBITMAP first = record.bitmap.get();
  void* const bits = record.bits;
  EXPECT_TRUE(createDibSection32(record, 8, 6, nullptr));
  // An equal handle and an equal bits pointer together show that asking for the same size again
  // made no new section.
  EXPECT_EQ(record.bitmap.get(), first);
  EXPECT_EQ(record.bits, bits);
  DIBSECTION section = {};
  ASSERT_EQ(GetObjectW(first, sizeof section, &section), int(sizeof section));
  EXPECT_EQ(section.dsBmih.biBitCount, 32);
  EXPECT_GT(section.dsBmih.biHeight, 0);  // bottom-up rows

  EXPECT_FALSE(createDibSection32(record, 0, 6, nullptr));
  EXPECT_EQ(record.bitmap.get(), first);  // left as it was
  EXPECT_TRUE(createDibSection32(record, 9, 6, nullptr));
  EXPECT_NE(record.bitmap.get(), nullptr);
  EXPECT_EQ(GetObjectType(first), 0u);  // the old section is deleted
  releaseDibSection(record);
  EXPECT_EQ(record.bitmap.get(), nullptr);
  EXPECT_EQ(record.width, 0);
}

TEST(DibSectionOfDepth, TakesTheContextsDepthForZeroAndOnlyTheCommonDepths) {
  HDC dc = CreateCompatibleDC(nullptr);
  DibSectionDepthRecord record;
  ASSERT_TRUE(createDibSectionOfDepth(record, dc, 5, 3, 0));
  EXPECT_EQ(record.bitsPerPixel, GetDeviceCaps(dc, BITSPIXEL));
  const HBITMAP first = record.bitmap.get();
  for (int32_t bad : {2, 12, 33, -1})
    EXPECT_FALSE(createDibSectionOfDepth(record, dc, 5, 3, bad)) << bad;
  // A null context is refused even with an explicit depth of 8, unlike in createDibSection32.
  EXPECT_FALSE(createDibSectionOfDepth(record, nullptr, 5, 3, 8));
  EXPECT_EQ(record.bitmap.get(), first);
  // Asks with the depth that zero was resolved to, so this has to count as the same section.
  EXPECT_TRUE(createDibSectionOfDepth(record, dc, 5, 3, record.bitsPerPixel));
  EXPECT_EQ(record.bitmap.get(), first);
  for (int32_t depth : {1, 4, 8, 16, 24, 32}) {
    ASSERT_TRUE(createDibSectionOfDepth(record, dc, 5, 3, depth)) << depth;
    DIBSECTION section = {};
    GetObjectW(record.bitmap.get(), sizeof section, &section);
    EXPECT_EQ(section.dsBmih.biBitCount, depth);
    if (depth == 8) {
      RGBQUAD colors[256];
      // GetDIBColorTable reads the section selected into the DC. The previous object goes back
      // afterwards because GDI does not delete a bitmap that is still selected.
      HGDIOBJ previous = SelectObject(dc, record.bitmap.get());
      ASSERT_EQ(GetDIBColorTable(dc, 0, 256, colors), 256u);
      EXPECT_EQ(colors[255].rgbRed | colors[255].rgbGreen | colors[255].rgbBlue, 0);  // all black
      SelectObject(dc, previous);
    }
  }
  releaseDibSectionOfDepth(record);
  EXPECT_EQ(record.bitsPerPixel, 0);
  DeleteDC(dc);
}

TEST(MemoryDibPair, SelectsItsSectionAndPutsThePreviousObjectBack) {
  HDC reference = CreateCompatibleDC(nullptr);
  MemoryDibPair pair;
  createMemoryDib32(pair, 0, 4, reference);
  EXPECT_EQ(pair.referenceDC, reference);
  EXPECT_EQ(pair.memoryDC.get(), nullptr);
  EXPECT_EQ(pair.dib.bitmap.get(), nullptr);

  createMemoryDib32(pair, 6, 4, reference);
  ASSERT_NE(pair.memoryDC.get(), nullptr);
  EXPECT_EQ(GetCurrentObject(pair.memoryDC.get(), OBJ_BITMAP), pair.dib.bitmap.get());
  // Copied out before the release, which empties the record.
  const HBITMAP section = pair.dib.bitmap.get();
  releaseMemoryDib32(pair);
  EXPECT_EQ(pair.memoryDC.get(), nullptr);
  EXPECT_EQ(pair.referenceDC, nullptr);
  EXPECT_EQ(GetObjectType(section), 0u);
  DeleteDC(reference);
}

TEST(Win32Queries, ClientRectangleAndWorkingSet) {
  // A popup without a border has a client area as large as the window, so 120 x 70 comes back
  // unchanged.
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 120, 70, nullptr, nullptr, nullptr, nullptr);
  RECT rect = {1, 1, 1, 1};
  getWindowClientRect(window, rect);
  EXPECT_EQ(rect.right - rect.left, 120);
  EXPECT_EQ(rect.bottom - rect.top, 70);
  DestroyWindow(window);
  // The rectangle still holds the 120 x 70 answer here, so a zero shows that it was overwritten.
  getWindowClientRect(nullptr, rect);
  EXPECT_EQ(rect.right, 0);

  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
  const uint64_t mib = processWorkingSetMiB();
  EXPECT_GE(mib, 1u);
  // The working set can change between the two readings, hence the tolerance of 2 MiB.
  EXPECT_NEAR(double(mib), double(counters.WorkingSetSize >> 20), 2.0);
}
