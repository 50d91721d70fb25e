// JPEG through libjpeg-turbo. libjpeg reports errors by calling error_exit,
// which must not return: it jumps back with longjmp to the setjmp of the
// function that started the work. Those functions keep their C++ objects
// declared before setjmp and hold libjpeg's state on the heap, so the jump
// skips only libjpeg's own C frames and no destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "imgkit/image.h"

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace imgkit {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings that mean pixels were lost or made up (a cut file, broken entropy
// data, a lost restart marker, an impossible progression) end the decoding as
// errors. The others only concern markers and leave the pixels whole.
bool LosesData(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

void EmitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  cinfo->err->num_warnings++;
  if (LosesData(cinfo->err->msg_code)) ErrorExit(cinfo);
}

void OutputMessage(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
}

// Images larger than this (in pixels) are refused before decoding.
constexpr uint64_t kMaxJpegPixels = 64ull << 20;
// Memory libjpeg may take for its own buffers (a large progressive image
// keeps all its coefficients).
constexpr long kMaxCodecMemory = 512l << 20;
// A progressive file can make the decoder run for ever with empty scans.
constexpr int kMaxScans = 1000;

void CountScans(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress;
};

// Adobe's writers store CMYK inverted (0 = full ink) and mark it with their
// APP14 segment; others store it plain.
inline uint8_t FromInk(unsigned c, unsigned k, bool inverted) {
  if (!inverted) {
    c = 255 - c;
    k = 255 - k;
  }
  return uint8_t((c * k + 127) / 255);
}

// Destination that collects the compressed data in one malloc'd block. Its
// callbacks run inside libjpeg, so they report running out of memory through
// libjpeg's error manager rather than by throwing.
struct Sink {
  jpeg_destination_mgr pub;
  JOCTET* data;
  size_t capacity;
};

void SinkInit(j_compress_ptr) {}

boolean SinkGrow(j_compress_ptr cinfo) {
  Sink* s = reinterpret_cast<Sink*>(cinfo->dest);
  const size_t used = s->capacity;
  const size_t bigger = used * 2;
  JOCTET* p = static_cast<JOCTET*>(std::realloc(s->data, bigger));
  if (!p) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 10);
  s->data = p;
  s->capacity = bigger;
  s->pub.next_output_byte = p + used;
  s->pub.free_in_buffer = bigger - used;
  return TRUE;
}

void SinkTerm(j_compress_ptr) {}

struct Encoder {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  Sink sink;
  ~Encoder() { std::free(sink.data); }
};

// The CMYK line, without throwing into libjpeg's frames.
bool MakeLine(std::vector<uint8_t>& line, size_t bytes) noexcept {
  try {
    line.resize(bytes);
    return true;
  } catch (...) {
    return false;
  }
}

// Size, bits per pixel and palette of the decoded image, bits left empty.
bool Describe(Image& format, int32_t w, int32_t h, bool grey) noexcept {
  try {
    if (w <= 0 || h <= 0 || w > kMaxDimension || h > kMaxDimension) return false;
    format.width = w;
    format.height = h;
    format.bpp = grey ? 8 : 24;
    SetDefaultMasks(format);
    if (uint64_t(format.stride()) * uint64_t(h) > kMaxPixelBytes) return false;
    if (grey) {
      format.palette.resize(256);
      for (int i = 0; i < 256; ++i) format.palette[size_t(i)] = Rgb(uint8_t(i), uint8_t(i), uint8_t(i));
    }
    return true;
  } catch (...) {
    return false;
  }
}

class ImageTarget : public JpegTarget {
 public:
  explicit ImageTarget(Image& img) : img_(img) {}
  uint8_t* Rows(const Image& format) override {
    try {
      img_ = format;
      if (!Allocate(img_, format.width, format.height, format.bpp)) return nullptr;
      img_.palette = format.palette;
      return img_.bits.data();
    } catch (...) {
      return nullptr;
    }
  }

 private:
  Image& img_;
};

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Image& out) {
  Image img;
  ImageTarget target(img);
  if (!DecodeJpegTo(data, size, target)) return false;
  out = std::move(img);
  return true;
}

bool DecodeJpegTo(const uint8_t* data, size_t size, JpegTarget& target) {
  if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8 || size > 0x7FFFFFFF) return false;
  Image format;
  std::vector<uint8_t> line;
  std::unique_ptr<Decoder> d(new (std::nothrow) Decoder());
  if (!d) return false;
  jpeg_decompress_struct* const cinfo = &d->cinfo;
  InitErrors(d->err);
  cinfo->err = &d->err.pub;
  if (setjmp(d->err.jump)) {
    jpeg_destroy_decompress(cinfo);
    return false;
  }
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxCodecMemory;
  d->progress.progress_monitor = CountScans;
  cinfo->progress = &d->progress;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  const JDIMENSION w = cinfo->image_width, h = cinfo->image_height;
  bool cmyk = false;
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo->out_color_space = JCS_EXT_BGR;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:  // components of no known meaning
      ERREXIT(cinfo, JERR_CONVERSION_NOTIMPL);
  }
  if (w == 0 || h == 0 || w > JDIMENSION(kMaxDimension) || h > JDIMENSION(kMaxDimension) ||
      uint64_t(w) * h > kMaxJpegPixels)
    ERREXIT1(cinfo, JERR_IMAGE_TOO_BIG, w);
  const bool grey = cinfo->out_color_space == JCS_GRAYSCALE;
  if (!Describe(format, int32_t(w), int32_t(h), grey) || (cmyk && !MakeLine(line, size_t(w) * 4)))
    ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 20);
  const bool inverted = cinfo->saw_Adobe_marker;
  jpeg_start_decompress(cinfo);
  uint8_t* const bits = target.Rows(format);
  if (!bits) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 21);
  const size_t stride = format.stride();
  // Row y from the top in the bottom-up rows.
  auto row = [&](JDIMENSION y) { return bits + size_t(h - 1 - y) * stride; };
  // Grey and BGR rows go straight into the target.
  JSAMPROW rows[16];
  while (cinfo->output_scanline < h) {
    const JDIMENSION y0 = cinfo->output_scanline;
    JDIMENSION n = h - y0;
    if (cmyk) n = 1;
    else if (n > 16) n = 16;
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = cmyk ? line.data() : row(y0 + i);
    if (jpeg_read_scanlines(cinfo, rows, n) == 0) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    if (cmyk) {
      const uint8_t* s = line.data();
      uint8_t* p = row(y0);
      for (JDIMENSION x = 0; x < w; ++x, s += 4, p += 3) {
        p[0] = FromInk(s[2], s[3], inverted);
        p[1] = FromInk(s[1], s[3], inverted);
        p[2] = FromInk(s[0], s[3], inverted);
      }
    }
  }
  jpeg_finish_decompress(cinfo);
  jpeg_destroy_decompress(cinfo);
  return true;
}

namespace {

// Gives row y (from the top) of the picture as grey levels or BGR triples,
// using scratch (room for one row) when it has to convert. Must not throw.
class RowSource {
 public:
  virtual const uint8_t* Row(int32_t y, uint8_t* scratch) = 0;

 protected:
  ~RowSource() = default;
};

bool Encode(int32_t width, int32_t height, bool grey, RowSource& src, int quality, std::vector<uint8_t>& out) {
  if (width <= 0 || height <= 0) return false;
  if (quality < 1) quality = 1;
  if (quality > 100) quality = 100;
  const JDIMENSION w = JDIMENSION(width);
  const size_t rowBytes = size_t(w) * (grey ? 1 : 3);
  std::vector<uint8_t> scratch;
  std::vector<uint8_t> result;
  try {
    scratch.resize(rowBytes * 16);
  } catch (...) {
    return false;
  }
  std::unique_ptr<Encoder> e(new (std::nothrow) Encoder());
  if (!e) return false;
  // Room for the usual output at once.
  e->sink.capacity = size_t(width) * size_t(height) / (grey ? 8 : 4) + 65536;
  e->sink.data = static_cast<JOCTET*>(std::malloc(e->sink.capacity));
  if (!e->sink.data) return false;
  jpeg_compress_struct* const cinfo = &e->cinfo;
  InitErrors(e->err);
  cinfo->err = &e->err.pub;
  if (setjmp(e->err.jump)) {
    jpeg_destroy_compress(cinfo);
    return false;
  }
  jpeg_create_compress(cinfo);
  e->sink.pub.init_destination = SinkInit;
  e->sink.pub.empty_output_buffer = SinkGrow;
  e->sink.pub.term_destination = SinkTerm;
  e->sink.pub.next_output_byte = e->sink.data;
  e->sink.pub.free_in_buffer = e->sink.capacity;
  cinfo->dest = &e->sink.pub;
  cinfo->image_width = w;
  cinfo->image_height = JDIMENSION(height);
  cinfo->input_components = grey ? 1 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Baseline Huffman-coded JPEG at the caller's quality, colour as YCbCr 4:2:0.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  if (!grey) {
    cinfo->comp_info[0].h_samp_factor = 2;
    cinfo->comp_info[0].v_samp_factor = 2;
  }
  jpeg_start_compress(cinfo, TRUE);
  JSAMPROW rows[16];
  while (cinfo->next_scanline < cinfo->image_height) {
    const JDIMENSION y0 = cinfo->next_scanline;
    JDIMENSION n = cinfo->image_height - y0;
    if (n > 16) n = 16;
    for (JDIMENSION i = 0; i < n; ++i)
      rows[i] = const_cast<JSAMPROW>(src.Row(int32_t(y0 + i), &scratch[size_t(i) * rowBytes]));
    jpeg_write_scanlines(cinfo, rows, n);
  }
  jpeg_finish_compress(cinfo);
  const size_t size = e->sink.capacity - e->sink.pub.free_in_buffer;
  jpeg_destroy_compress(cinfo);
  try {
    result.assign(e->sink.data, e->sink.data + size);
  } catch (...) {
    return false;
  }
  out = std::move(result);
  return !out.empty();
}

class ImageRows : public RowSource {
 public:
  explicit ImageRows(const Image& img) : img_(img) {}
  const uint8_t* Row(int32_t y, uint8_t* scratch) override {
    const uint8_t* s = img_.row(y);
    if (img_.bpp == 24) return s;  // already BGR
    if (img_.bpp == 8) {  // grey palette: its levels
      const size_t n = img_.palette.size();
      for (int32_t x = 0; x < img_.width; ++x) scratch[x] = RedOf(img_.palette[s[x] < n ? s[x] : 0]);
    } else {
      RowToBgr(img_, y, scratch);
    }
    return scratch;
  }

 private:
  const Image& img_;
};

class MemoryRows : public RowSource {
 public:
  MemoryRows(const uint8_t* bits, size_t stride, int32_t height) : bits_(bits), stride_(stride), height_(height) {}
  const uint8_t* Row(int32_t y, uint8_t*) override { return bits_ + size_t(height_ - 1 - y) * stride_; }

 private:
  const uint8_t* bits_;
  size_t stride_;
  int32_t height_;
};

}  // namespace

bool EncodeJpeg(const Image& img, int quality, std::vector<uint8_t>& out) {
  const int type = ColorTypeOf(img);
  if (type < kColor256Grey || img.width <= 0 || img.height <= 0) return false;
  if (img.bits.size() < img.stride() * size_t(img.height)) return false;
  ImageRows rows(img);
  return Encode(img.width, img.height, type == kColor256Grey, rows, quality, out);
}

bool EncodeJpegRows(int32_t width, int32_t height, bool grey, const uint8_t* bits, size_t stride, int quality,
                    std::vector<uint8_t>& out) {
  if (!bits || width <= 0 || height <= 0 || stride < size_t(width) * (grey ? 1 : 3)) return false;
  MemoryRows rows(bits, stride, height);
  return Encode(width, height, grey, rows, quality, out);
}

}  // namespace imgkit
