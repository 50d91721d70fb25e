// JPEG through the Windows Imaging Component. Wine's WIC cannot convert grey or
// indexed pixels to 24bppBGR, so grey is copied as it is and everything else
// goes through 32bppBGR.
#include <objbase.h>
#include <wincodec.h>

#include <cstring>

#include "kit.h"

namespace imgkit {
namespace {

// Images larger than this (in pixels) are refused before decoding.
constexpr uint64_t kMaxJpegPixels = 64ull << 20;

// Owns one COM reference and releases it at the end of the scope. The address operator hands out
// the inner pointer for calls that fill it, without releasing an old one, so use it only while p
// is null. A copy would release the same reference twice.
template <class T>
struct Ref {
  T* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() { return p; }
};

// Keeps COM initialised for a scope. Only a successful call is balanced, which includes S_FALSE
// for a thread already initialised; a thread in the other threading mode gives an error and must
// not be uninitialised here. Declare it before any Ref, since locals die in reverse order and the
// references must go first.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }

 private:
  HRESULT hr_;
};

bool Factory(Ref<IWICImagingFactory>& f) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    reinterpret_cast<void**>(&f.p)));
}

}  // namespace

// Opens the JPEG from memory, checks its size, then copies the pixels in strips to a new image.
// The stream reads from data without copying it, so data must stay valid throughout. out changes
// only on success.
bool DecodeJpeg(const uint8_t* data, size_t size, Image& out) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || size > 0x7FFFFFFF) return false;
  ComScope com;
  Ref<IWICImagingFactory> f;
  Ref<IWICStream> stream;
  Ref<IWICBitmapDecoder> dec;
  Ref<IWICBitmapFrameDecode> frame;
  if (!Factory(f) || FAILED(f->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), DWORD(size))) ||
      FAILED(f->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, &dec)) ||
      FAILED(dec->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) || FAILED(dec->GetFrame(0, &frame)))
    return false;
  UINT w = 0, h = 0;
  WICPixelFormatGUID fmt;
  if (FAILED(frame->GetSize(&w, &h)) || FAILED(frame->GetPixelFormat(&fmt))) return false;
  // The product is taken in 64 bits so that it cannot wrap. 8192 x 8192 is exactly the pixel limit
  // and passes it.
  if (w == 0 || h == 0 || w > UINT(kMaxDimension) || h > UINT(kMaxDimension) || uint64_t(w) * h > kMaxJpegPixels)
    return false;
  const bool grey = IsEqualGUID(fmt, GUID_WICPixelFormat8bppGray);
  const bool bgr24 = IsEqualGUID(fmt, GUID_WICPixelFormat24bppBGR);
  Image img;
  try {
    if (!Allocate(img, int32_t(w), int32_t(h), grey ? 8 : 24)) return false;
    if (grey) {
      // Entry i is the grey of level i, so the decoded bytes serve as indices unchanged.
      img.palette.resize(256);
      for (int i = 0; i < 256; ++i) img.palette[size_t(i)] = Rgb(uint8_t(i), uint8_t(i), uint8_t(i));
    }
    IWICBitmapSource* src = frame.p;
    Ref<IWICFormatConverter> conv;
    if (!grey && !bgr24) {
      if (FAILED(f->CreateFormatConverter(&conv)) ||
          FAILED(conv->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                  WICBitmapPaletteTypeCustom)))
        return false;
      src = conv.p;
    }
    // Strips of rows, top-down, into the bottom-up DIB.
    const UINT bpp = grey ? 1 : (bgr24 ? 3 : 4), band = 64;
    // Rows in the buffer are padded to 4 bytes: 5 pixels of 3 bytes take 15, rounded up to 16.
    const UINT stride = (w * bpp + 3) & ~3u;
    std::vector<uint8_t> buf(size_t(stride) * band);
    for (UINT y0 = 0; y0 < h; y0 += band) {
      // The last strip may be shorter: 100 rows are read as 64 and 36.
      const UINT n = (h - y0 < band) ? h - y0 : band;
      WICRect rc = {0, INT(y0), INT(w), INT(n)};
      if (FAILED(src->CopyPixels(&rc, stride, stride * n, buf.data()))) return false;
      for (UINT r = 0; r < n; ++r) {
        const uint8_t* s = &buf[size_t(r) * stride];
        uint8_t* d = img.row(int32_t(y0 + r));
        if (grey || bgr24) {
          std::memcpy(d, s, size_t(w) * bpp);
        } else {
          // The fourth byte of each source pixel carries no colour and is dropped.
          for (UINT x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0]; d[1] = s[1]; d[2] = s[2];
          }
        }
      }
    }
  } catch (...) {
    return false;
  }
  out = std::move(img);
  return true;
}

// Grey images are written as 8-bit grey, the other accepted types as 24-bit colour. Colour types
// ordered below kColor256Grey are refused.
bool EncodeJpeg(const Image& img, int quality, std::vector<uint8_t>& out) {
  const int type = ColorTypeOf(img);
  if (type < kColor256Grey || img.width <= 0 || img.height <= 0) return false;
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  const bool grey = type == kColor256Grey;
  ComScope com;
  Ref<IWICImagingFactory> f;
  Ref<IStream> stream;
  Ref<IWICBitmapEncoder> enc;
  Ref<IWICBitmapFrameEncode> frame;
  Ref<IPropertyBag2> props;
  if (!Factory(f) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(f->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &enc)) ||
      FAILED(enc->Initialize(stream.p, WICBitmapEncoderNoCache)) || FAILED(enc->CreateNewFrame(&frame, &props)))
    return false;
  // Room for the usual output at once, so that the stream does not grow by small steps.
  ULARGE_INTEGER room;
  // A colour image of 1000 x 1000 reserves 500000 + 65536 bytes. This is only a hint, so the
  // result is not checked.
  room.QuadPart = uint64_t(img.width) * uint64_t(img.height) / (grey ? 4 : 2) + 65536;
  stream->SetSize(room);
  PROPBAG2 opt = {};
  opt.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R4;
  // The encoder takes quality as a fraction, so 80 becomes 0.8. The option has to be in the bag
  // before the frame is initialised with it.
  v.fltVal = float(quality) / 100.0f;
  props->Write(1, &opt, &v);
  WICPixelFormatGUID fmt = grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->Initialize(props.p)) || FAILED(frame->SetSize(UINT(img.width), UINT(img.height))) ||
      FAILED(frame->SetPixelFormat(&fmt)))
    return false;
  // SetPixelFormat may replace fmt with the nearest format the encoder supports. The strips below
  // are laid out for the requested one, so any other is refused.
  if (!IsEqualGUID(fmt, grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR)) return false;
  try {
    const UINT w = UINT(img.width), bpp = grey ? 1 : 3, band = 64;
    const UINT stride = (w * bpp + 3) & ~3u;
    std::vector<uint8_t> buf(size_t(stride) * band), bgr(size_t(w) * 3);
    for (int32_t y0 = 0; y0 < img.height; y0 += int32_t(band)) {
      const UINT n = UINT(img.height - y0) < band ? UINT(img.height - y0) : band;
      for (UINT r = 0; r < n; ++r) {
        uint8_t* d = &buf[size_t(r) * stride];
        if (grey) {
          const uint8_t* s = img.row(y0 + int32_t(r));
          // Stores the grey level itself, as the JPEG has no palette; red will do because the
          // channels are equal. An index past the palette takes entry 0.
          for (UINT x = 0; x < w; ++x) d[x] = RedOf(img.palette[s[x] < img.palette.size() ? s[x] : 0]);
        } else {
          RowToBgr(img, y0 + int32_t(r), d);
        }
      }
      if (FAILED(frame->WritePixels(n, stride, stride * n, buf.data()))) return false;
    }
    // The frame has to be committed before the encoder that contains it.
    if (FAILED(frame->Commit()) || FAILED(enc->Commit())) return false;
    HGLOBAL mem = nullptr;
    // The memory still belongs to the stream, which frees it on release, so the bytes are copied
    // out and mem is not freed here.
    if (FAILED(GetHGlobalFromStream(stream.p, &mem))) return false;
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER end;
    // The stream was enlarged in advance, so its size says nothing about the output. The position
    // after the last write gives the length.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &end))) return false;
    const size_t size = size_t(end.QuadPart);
    const void* p = GlobalLock(mem);
    if (!p) return false;
    out.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
    GlobalUnlock(mem);
  } catch (...) {
    return false;
  }
  return !out.empty();
}

}  // namespace imgkit
