#pragma once
// A view of a packed DIB in a kit image handle, for showing it in an image control.
//
//   TMDIB view(handle);           // locks the block for the life of the view
//   view.CopyToImage(Image1);     // rows into the control's bitmap, with format and palette
//
// The block is checked against its own size before anything is read: a header that lies about
// the colour table or the rows (biSizeImage 0, top-down rows, a huge biClrUsed, a truncated
// block) never makes the view read outside it. A DIB it cannot show leaves the control empty.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "cl/bitmap.h"

class TMDIB {
 public:
  explicit TMDIB(HGLOBAL handle);
  ~TMDIB();
  TMDIB(const TMDIB&) = delete;
  TMDIB& operator=(const TMDIB&) = delete;

  // Colour-table entries of a header: 2, 16, 256, the used-colour count, or 0. Reads only the
  // header (12 bytes for a core header, 40 otherwise).
  static int ColorCount(const void* header);
  // A new logical palette from a 40-byte header and its colour table, or for a 24-bit DIB
  // without a table a 256-entry colour cube; null when there is none. size is the number of
  // bytes readable from header: a colour table that does not fit gives no palette.
  static HPALETTE CreateDibPalette(const void* header, std::size_t size);
  // Copies the picture into the control's bitmap and refreshes the control. False (and the
  // control's bitmap empty) for a DIB that cannot be shown.
  bool CopyToImage(cl::Image& image);

  // Whether the block holds a DIB that the view can show.
  bool Valid() const { return valid_; }

  HGLOBAL DibHandle = nullptr;
  BITMAPINFOHEADER* DibHeader = nullptr;
  std::int32_t DibWidth = 0;
  std::int32_t DibHeight = 0;      // as in the header: negative for top-down rows
  std::int32_t PixelCount = 0;
  std::int32_t ColorTableSize = 0;  // bytes
  std::int32_t FormatCode = 0;      // 1, 2, 3, 6 for 1, 4, 8, 24 bits per pixel; 0 otherwise
  std::int32_t Stride = 0;
  std::int32_t DibImageSize = 0;    // biSizeImage as the header gives it
  BYTE* RowCursor = nullptr;        // the next row to copy: the top row of the picture first
  BYTE* DibBits = nullptr;
  BYTE* DibColors = nullptr;

 private:
  std::size_t blockSize_ = 0;
  std::int32_t rows_ = 0;           // rows of the picture
  std::int32_t bitCount_ = 0;
  bool topDown_ = false;
  bool valid_ = false;
};
