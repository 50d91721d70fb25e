/*
 * Gives read access to a device-independent bitmap held in a global memory block and paints it
 * into an image control. The constructor locks the block, reads either header form and checks that
 * masks, colour table and rows lie inside it; only then is the view marked valid. Copying depends
 * on that mark and on a row cursor that is used up by the first painting. The destructor releases
 * the lock but leaves the block itself to its owner.
 */
#include "Dib.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Larger pictures are not shown (the kit makes none).
const std::int32_t kMaxSide = 32767;

// Copying the bytes avoids an unaligned read. There is no bounds check, so the caller must know
// that offset + 4 bytes exist.
std::uint32_t Read32(const void* p, std::size_t offset) {
  std::uint32_t v;
  std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof v);
  return v;
}
std::uint16_t Read16(const void* p, std::size_t offset) {
  std::uint16_t v;
  std::memcpy(&v, static_cast<const BYTE*>(p) + offset, sizeof v);
  return v;
}

cl::PixelFormat FormatOf(int bits) {
  switch (bits) {
    case 1: return cl::PixelFormat::pf1bit;
    case 4: return cl::PixelFormat::pf4bit;
    case 8: return cl::PixelFormat::pf8bit;
    case 24: return cl::PixelFormat::pf24bit;
    // 16 and 32 bits land here, and CopyToImage takes this format as the sign to let GDI draw
    // instead of copying rows.
    default: return cl::PixelFormat::Device;
  }
}

// Bit-field masks follow a 40-byte header of a 16- or 32-bit DIB, before any colour table.
std::size_t MaskBytes(const void* header) {
  // Three masks of four bytes each make the 12.
  return Read32(header, 0) == 40 && Read32(header, 16) == BI_BITFIELDS ? 12 : 0;
}

}  // namespace

// The 12-byte header has its bit count at offset 10 and no colours-used field; the larger ones
// have them at 14 and 32. For those the caller must guarantee at least 36 readable bytes.
int TMDIB::ColorCount(const void* header) {
  if (!header) return 0;
  int bits;
  if (Read32(header, 0) == 12) {
    bits = Read16(header, 10);
  } else {
    const std::uint32_t used = Read32(header, 32);
    // A non-zero count wins over the bit depth, so an 8-bit picture may have 16 entries and a
    // 24-bit one may carry a table. The mask keeps the number within a WORD, which
    // CreateDibPalette needs for palNumEntries.
    if (used != 0) return static_cast<int>(used & 0xFFFF);
    bits = Read16(header, 14);
  }
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

HPALETTE TMDIB::CreateDibPalette(const void* header, std::size_t size) {
  // Only the 40-byte header is handled. Null means that there is no palette to set, and
  // CopyToImage carries on without one.
  if (!header || size < 40 || Read32(header, 0) != 40) return nullptr;
  const int k = ColorCount(header);
  // A 24-bit picture without a table gets 256 generated colours; 16 and 32 bits without one get no
  // palette.
  const int entries = k != 0 ? k : Read16(header, 14) == 24 ? 256 : 0;
  if (entries == 0) return nullptr;
  const std::size_t table = 40 + MaskBytes(header);
  // Only a stored table is read from the block, so the generated palette needs no room there.
  if (k != 0 && table + std::size_t(k) * 4 > size) return nullptr;

  // The description is built in a scratch block that goes again after CreatePalette.
  std::vector<BYTE> scratch;
  try {
    scratch.resize(sizeof(LOGPALETTE) + std::size_t(entries) * sizeof(PALETTEENTRY));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  auto* lp = reinterpret_cast<LOGPALETTE*>(scratch.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries);
  const BYTE* colors = static_cast<const BYTE*>(header) + table;
  for (int i = 0; i < entries; ++i) {
    PALETTEENTRY& e = lp->palPalEntry[i];
    if (k != 0) {
      // The table stores blue, green, red and a spare byte per entry, while the palette entry
      // names its parts separately.
      e.peBlue = colors[i * 4];
      e.peGreen = colors[i * 4 + 1];
      e.peRed = colors[i * 4 + 2];
    } else {
      // The index is split into 8 reds, 8 greens and 4 blues. Entry 75 gives red 32 * 3 = 96,
      // green 32 * 1 = 32 and blue 64 * 1 = 64.
      e.peRed = static_cast<BYTE>(32 * (i % 8));
      e.peGreen = static_cast<BYTE>(32 * ((i / 8) % 8));
      e.peBlue = static_cast<BYTE>(64 * (i / 64));
    }
    e.peFlags = 0;
  }
  return ::CreatePalette(lp);
}

TMDIB::TMDIB(HGLOBAL handle) : DibHandle(handle) {
  if (!handle) return;
  DibHeader = static_cast<BITMAPINFOHEADER*>(::GlobalLock(handle));
  if (!DibHeader) return;
  blockSize_ = ::GlobalSize(handle);
  const BYTE* base = reinterpret_cast<const BYTE*>(DibHeader);
  if (blockSize_ < 12) return;
  const std::uint32_t headerSize = Read32(base, 0);
  // A header must be the 12-byte form or at least 40 bytes and lie wholly inside the block; the
  // field reads below rely on this.
  if (headerSize > blockSize_ || (headerSize != 12 && headerSize < 40)) return;

  std::int64_t width, height;
  std::uint32_t compression = BI_RGB;
  std::size_t entrySize = 4;
  if (headerSize == 12) {  // the older core header: 16-bit sizes, 3-byte colour entries
    width = Read16(base, 4);
    height = static_cast<std::int16_t>(Read16(base, 6));
    bitCount_ = Read16(base, 10);
    entrySize = 3;
  } else {
    width = static_cast<std::int32_t>(Read32(base, 4));
    height = static_cast<std::int32_t>(Read32(base, 8));
    bitCount_ = Read16(base, 14);
    compression = Read32(base, 16);
    DibImageSize = static_cast<std::int32_t>(Read32(base, 20));
  }
  const int colors = ColorCount(base);
  ColorTableSize = colors * 4;
  DibWidth = static_cast<std::int32_t>(width);
  DibHeight = static_cast<std::int32_t>(height);
  topDown_ = height < 0;
  // The 64-bit type matters here: negating the smallest 32-bit height would overflow in 32 bits.
  const std::int64_t rows = height < 0 ? -height : height;
  switch (bitCount_) {
    case 1: FormatCode = 1; break;
    case 4: FormatCode = 2; break;
    case 8: FormatCode = 3; break;
    case 24: FormatCode = 6; break;
    default: FormatCode = 0; break;
  }
  // The side limit also keeps PixelCount within an int32, as 32767 * 32767 is 1073676289. The
  // fields set above stay filled although the view is not valid.
  if (width <= 0 || rows == 0 || width > kMaxSide || rows > kMaxSide) return;
  if (bitCount_ != 1 && bitCount_ != 4 && bitCount_ != 8 && bitCount_ != 16 && bitCount_ != 24 &&
      bitCount_ != 32)
    return;
  const bool fields = compression == BI_BITFIELDS && (bitCount_ == 16 || bitCount_ == 32);
  if (compression != BI_RGB && !fields) return;  // compressed rows are not copied
  PixelCount = static_cast<std::int32_t>(width * rows);
  const std::int64_t bitsPerRow = width * bitCount_;
  // Rows are padded to whole 32-bit words: 10 pixels at 24 bits are 240 bits, that is 7 full words
  // and a part, so 32 bytes.
  Stride = static_cast<std::int32_t>(bitsPerRow / 32 * 4 + (bitsPerRow % 32 ? 4 : 0));

  // The colour table and every row must lie inside the block. The rows take Stride × rows
  // bytes whatever biSizeImage says (0 is allowed, a larger value means padding after them).
  const std::uint64_t tableStart = headerSize + (headerSize == 40 && fields ? 12 : 0);
  const std::uint64_t bitsStart = tableStart + std::uint64_t(colors) * entrySize;
  const std::uint64_t rowBytes = std::uint64_t(Stride) * std::uint64_t(rows);
  // The start is tested first, so the subtraction cannot wrap below zero.
  if (bitsStart > blockSize_ || rowBytes > blockSize_ - bitsStart) return;

  rows_ = static_cast<std::int32_t>(rows);
  DibColors = reinterpret_cast<BYTE*>(DibHeader) + tableStart;
  DibBits = reinterpret_cast<BYTE*>(DibHeader) + bitsStart;
  // The cursor starts at the top row of the picture, which is the last one in memory when the rows
  // run bottom-up. With 3 rows of 32 bytes that is offset 64.
  RowCursor = topDown_ ? DibBits : DibBits + rowBytes - Stride;
  valid_ = true;
}

TMDIB::~TMDIB() {
  // A failed lock left DibHeader null, and then there is nothing to unlock.
  if (DibHeader) ::GlobalUnlock(DibHandle);
}

bool TMDIB::CopyToImage(cl::Image& image) {
  cl::Bitmap& picture = image.Bitmap();
  // An invalid view empties the image, whereas a second call on a valid one returns false below
  // and leaves the picture standing.
  if (!valid_) {
    picture.Clear();
    image.Refresh();
    return false;
  }
  if (!RowCursor) return false;  // a view paints its image once
  try {
    cl::Bitmap temp(DibWidth, rows_, FormatOf(bitCount_));
    if (HPALETTE p1 = CreateDibPalette(DibHeader, blockSize_)) temp.SetPalette(p1);
    if (temp.PixelFormat() != cl::PixelFormat::Device) {
      // The bitmap is filled from its top line down, so bottom-up rows are walked backwards
      // through memory.
      const std::ptrdiff_t step = topDown_ ? Stride : -static_cast<std::ptrdiff_t>(Stride);
      for (int i = 0; i < temp.Height(); ++i) {
        std::memcpy(temp.ScanLine(i), RowCursor, std::size_t(Stride));
        // Past the last row the cursor is not moved but dropped.
        if (i + 1 < temp.Height()) RowCursor += step;
      }
      RowCursor = nullptr;
    } else {
      // 16 and 32 bits: GDI draws the checked rows into the screen-format bitmap.
      std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 12);
      BITMAPINFOHEADER h{};
      h.biSize = sizeof h;
      h.biWidth = DibWidth;
      // The sign of the height tells GDI the row order, so no reversal is needed here.
      h.biHeight = topDown_ ? -rows_ : rows_;
      h.biPlanes = 1;
      h.biBitCount = static_cast<WORD>(bitCount_);
      // An offset of 52 is the 40-byte header plus 12 bytes of masks; the masks then lie just
      // before DibColors and are copied from there.
      h.biCompression = DibColors - reinterpret_cast<BYTE*>(DibHeader) == 52 ? BI_BITFIELDS : BI_RGB;
      h.biSizeImage = DWORD(Stride) * DWORD(rows_);
      std::memcpy(info.data(), &h, sizeof h);
      if (h.biCompression == BI_BITFIELDS) std::memcpy(info.data() + sizeof h, DibColors - 12, 12);
      ::SetDIBitsToDevice(temp.DC(), 0, 0, DWORD(DibWidth), DWORD(rows_), 0, 0, 0, UINT(rows_), DibBits,
                          reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
      RowCursor = nullptr;
    }
    picture.Assign(temp);
    // A second palette is created because the first handle was already given to temp.
    if (HPALETTE p2 = CreateDibPalette(DibHeader, blockSize_)) picture.SetPalette(p2);
  } catch (const cl::Error&) {
    picture.Clear();
    image.Refresh();
    return false;
  }
  image.Refresh();
  return true;
}
