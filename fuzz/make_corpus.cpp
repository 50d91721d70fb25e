// Writes the seed corpus: one small BMP of each layout the reader knows, and
// small JPEGs: baseline colour and grey, progressive colour and grey, restart
// markers, CMYK, and cut ones.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bmp_builder.h"
#include "imgkit/image.h"
#include "progressive_jpeg.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// Does not create directories; a file that cannot be opened is skipped silently.
void Save(const std::string& path, const std::vector<uint8_t>& f) {
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (!fp) return;
  std::fwrite(f.data(), 1, f.size(), fp);
  std::fclose(fp);
}

// A 24 x 16 picture through libjpeg, in the given colour space.
std::vector<uint8_t> Jpeg(J_COLOR_SPACE space, int restartRows) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);  // errors end the program: the settings below are valid
  jpeg_create_compress(&c);
  // A null buffer of size 0 makes jpeg_mem_dest allocate the output itself; the caller must
  // release it with free.
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = 24;
  c.image_height = 16;
  // libjpeg converts RGB input to the stored space (YCbCr) or keeps it as it is (RGB); CMYK needs
  // four input components.
  c.input_components = space == JCS_CMYK ? 4 : 3;
  c.in_color_space = space == JCS_CMYK ? JCS_CMYK : JCS_RGB;
  // Needs in_color_space to be set already, and picks a stored colour space itself, so
  // jpeg_set_colorspace has to follow it.
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, space);
  // Counted in MCU rows, not pixel rows; 0 leaves restarts off.
  c.restart_in_rows = restartRows;
  jpeg_start_compress(&c, TRUE);
  // Sized for four components; with three, libjpeg reads the first 72 of the 96 bytes.
  std::vector<uint8_t> line(24 * 4);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24 * 4; ++x) line[size_t(x)] = uint8_t(x * 11 + y * 16);
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // mem and size are final only after jpeg_finish_compress, and the bytes are copied out before
  // the buffer is freed.
  std::vector<uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

void WriteJpegs(const std::string& dir) {
  imgkit::Image colour, grey;
  imgkit::Allocate(colour, 24, 16, 24);
  imgkit::Allocate(grey, 24, 16, 8);
  // Entry i is grey level i, so a pixel's index is also its brightness.
  for (int i = 0; i < 256; ++i) grey.palette.push_back(imgkit::Rgb(uint8_t(i), uint8_t(i), uint8_t(i)));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      // The cast wraps: x 23, y 15, k 2 gives 380, stored as 124, which puts sharp edges into the
      // gradient.
      for (int k = 0; k < 3; ++k) colour.row(y)[3 * x + k] = uint8_t(x * 10 + y * 5 * k);
      grey.row(y)[x] = uint8_t(x * 10 + y);
    }
  std::vector<uint8_t> base, baseGrey;
  imgkit::EncodeJpeg(colour, 80, base);
  imgkit::EncodeJpeg(grey, 80, baseGrey);
  const std::vector<uint8_t> prog(k_prog_jpg, k_prog_jpg + sizeof k_prog_jpg),
      progGrey(k_prog_grey_jpg, k_prog_grey_jpg + sizeof k_prog_grey_jpg);
  Save(dir + "/baseline.jpg", base);
  Save(dir + "/baseline_grey.jpg", baseGrey);
  Save(dir + "/progressive.jpg", prog);
  Save(dir + "/progressive_grey.jpg", progGrey);
  Save(dir + "/restart.jpg", Jpeg(JCS_YCbCr, 1));
  Save(dir + "/rgb.jpg", Jpeg(JCS_RGB, 0));
  Save(dir + "/cmyk.jpg", Jpeg(JCS_CMYK, 0));
  // The cut files lose their tail and with it the end marker: 1000 bytes would keep 750 here, and
  // 900 would keep 600 in the progressive case.
  Save(dir + "/cut_baseline.jpg", std::vector<uint8_t>(base.begin(), base.end() - long(base.size() / 4)));
  Save(dir + "/cut_progressive.jpg", std::vector<uint8_t>(prog.begin(), prog.end() - long(prog.size() / 3)));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : ".";
  auto write = [&](const std::string& name, const bmpbuild::Layout& s) {
    std::vector<uint8_t> f = bmpbuild::Build(s, [&](int x, int y) {
      switch (s.bpp) {
        case 1: return uint32_t((x + y) & 1);
        // At 4 and 8 bits each row opens with equal pixels and goes on with changing ones, so the
        // RLE layouts get both runs and varied data.
        case 4: return uint32_t(x < 3 ? 2 : (x * 3 + y) % 16);
        case 8: return uint32_t(x < 4 ? 9 : (x * 29 + y * 7) % 256);
        // For 11 x 5 pixels the sum is at most 1283018, below 24 bits, so the top byte of a 32-bit
        // pixel is 0x80.
        default: return uint32_t(x * 0x1F3B7 + y * 0x3A9) | (s.bpp == 32 ? 0x80000000u : 0);
      }
    });
    FILE* fp = std::fopen((dir + "/" + name + ".bmp").c_str(), "wb");
    if (!fp) return;
    std::fwrite(f.data(), 1, f.size(), fp);
    std::fclose(fp);
  };
  auto pal = [](int n) {
    std::vector<uint32_t> p;
    // An even grey ramp from black to white: the step is 255 for 2 entries, 17 for 16 and 1 for
    // 256. n must be at least 2, or the division is by zero.
    for (int i = 0; i < n; ++i) p.push_back(uint32_t(i * 0x10101 * (255 / (n - 1))));
    return p;
  };
  // One layout serves all files, so each variant must undo its settings before the next. At width
  // 11 every depth but 32 bits needs row padding, for example 33 bytes padded to 36 at 24 bits.
  bmpbuild::Layout s;
  s.width = 11;
  s.height = 5;
  for (int bpp : {1, 4, 8}) {
    s.bpp = bpp;
    s.palette = pal(1 << bpp);
    write("rgb" + std::to_string(bpp), s);
    s.topDown = true;
    write("topdown" + std::to_string(bpp), s);
    s.topDown = false;
    s.core = true;
    write("os2core" + std::to_string(bpp), s);
    s.core = false;
    s.infoSize = 64;
    write("os2v2_" + std::to_string(bpp), s);
    s.infoSize = 40;
  }
  s.bpp = 8;
  s.palette = pal(256);
  // The BMP codes are 1 for RLE8, 2 for RLE4 and 3 for bit fields. The reader takes RLE at its own
  // depth and bottom-up only, so topDown has to be false here.
  s.compression = 1;
  write("rle8", s);
  s.bpp = 4;
  s.palette = pal(16);
  s.compression = 2;
  write("rle4", s);
  s.compression = 0;
  s.palette.clear();
  for (int bpp : {16, 24, 32}) {
    s.bpp = bpp;
    write("rgb" + std::to_string(bpp), s);
    s.topDown = true;
    write("topdown" + std::to_string(bpp), s);
    s.topDown = false;
  }
  s.bpp = 24;
  s.core = true;
  write("os2core24", s);
  s.core = false;
  s.compression = 3;
  s.bpp = 16;
  s.masks[0] = 0xF800; s.masks[1] = 0x07E0; s.masks[2] = 0x001F;
  write("bitfields565", s);
  s.bpp = 32;
  // Red sits in the low byte, the reverse of the usual order, so ignoring the masks would swap red
  // and blue.
  s.masks[0] = 0xFF; s.masks[1] = 0xFF00; s.masks[2] = 0xFF0000;
  write("bitfields32", s);
  // Depth, compression and masks carry over from the file before; the reader takes the masks from
  // inside a header this long instead of after it.
  s.infoSize = 124;
  write("v5bitfields32", s);
  WriteJpegs(dir);
  return 0;
}
