// JPEG texture images through libjpeg. libjpeg reports a fatal error by
// calling back, and the only way back out is a long jump: each call into it
// sits alone in a function that owns no C++ object, so the jump skips no
// destructor, and everything that must be freed is freed by the caller.
// Messages are kept, never printed.
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <vector>

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h: the message codes

#include "platform/rm/image_file.h"

namespace vexor::rm {

namespace {

// More scans than any real progressive file has: a file of thousands of tiny
// scans would take minutes to decode.
constexpr int kMaxScans = 128;

struct Errors {
  jpeg_error_mgr mgr;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

Errors& errors_of(j_common_ptr cinfo) { return *reinterpret_cast<Errors*>(cinfo->err); }

[[noreturn]] void on_error(j_common_ptr cinfo) {
  Errors& e = errors_of(cinfo);
  e.mgr.format_message(cinfo, e.message);
  std::longjmp(e.back, 1);
}

// Warnings pass, but a file cut short is refused rather than drawn half grey.
void on_message(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) on_error(cinfo);
}

void no_output(j_common_ptr) {}

void limit_scans(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    std::snprintf(errors_of(cinfo).message, JMSG_LENGTH_MAX, "more than %d scans", kMaxScans);
    std::longjmp(errors_of(cinfo).back, 1);
  }
}

struct Decoder {
  jpeg_decompress_struct cinfo;
  Errors errors;
  jpeg_progress_mgr progress;
};

bool create(Decoder& d) {
  if (setjmp(d.errors.back)) return false;
  jpeg_create_decompress(&d.cinfo);
  return true;
}

// Header only: the size is known before anything is allocated.
bool read_header(Decoder& d, const uint8_t* data, size_t size) {
  if (setjmp(d.errors.back)) return false;
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

// Decodes into `out`, the header's width * height words, top row first.
bool read_pixels(Decoder& d, uint32_t* out) {
  if (setjmp(d.errors.back)) return false;
  d.cinfo.out_color_space = JCS_EXT_BGRA;  // one little-endian 0xAARRGGBB word per texel, alpha 255
  jpeg_start_decompress(&d.cinfo);
  if (d.cinfo.output_width != d.cinfo.image_width || d.cinfo.output_height != d.cinfo.image_height ||
      d.cinfo.output_components != 4) {
    std::snprintf(d.errors.message, JMSG_LENGTH_MAX, "decoded size differs from the header");
    return false;
  }
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out + size_t(d.cinfo.output_scanline) * d.cinfo.output_width);
    jpeg_read_scanlines(&d.cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

ImageResult fail(std::string why) { return {nullptr, "JPEG: " + std::move(why)}; }

struct DecoderGuard {
  Decoder& d;
  ~DecoderGuard() { jpeg_destroy_decompress(&d.cinfo); }
};

}  // namespace

bool is_jpeg(std::span<const uint8_t> f) { return f.size() >= 3 && f[0] == 0xFF && f[1] == 0xD8 && f[2] == 0xFF; }

ImageResult decode_jpeg(std::span<const uint8_t> f) {
  if (!is_jpeg(f)) return fail("not a JPEG file");
  Decoder d{};
  d.cinfo.err = jpeg_std_error(&d.errors.mgr);
  d.errors.mgr.error_exit = on_error;
  d.errors.mgr.emit_message = on_message;
  d.errors.mgr.output_message = no_output;
  DecoderGuard guard{d};  // destroying state never created is harmless
  if (!create(d)) return fail(d.errors.message);
  d.progress.progress_monitor = limit_scans;
  d.cinfo.progress = &d.progress;
  if (!read_header(d, f.data(), f.size())) return fail(d.errors.message);
  const JDIMENSION w = d.cinfo.image_width, h = d.cinfo.image_height;
  if (w == 0 || h == 0 || w > JDIMENSION(kTextureMaxEdge) || h > JDIMENSION(kTextureMaxEdge))
    return fail("bad image size");
  std::vector<uint32_t> pixels(size_t(w) * h);
  if (!read_pixels(d, pixels.data())) return fail(d.errors.message);
  return {Texture::from_pixels(int32_t(w), int32_t(h), std::move(pixels)), {}};
}

}  // namespace vexor::rm
