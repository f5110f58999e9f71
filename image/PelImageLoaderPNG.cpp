// libpng reports errors by longjmp: the functions holding a recovery point keep every piece
// of state in a plain job record and own no C++ object, so the jump skips no destructor.
#include "image/PelImageLoaderPNG.h"

#include <png.h>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include "ResourcesManager/ResourcesManager.h"
#include "support/Log.h"

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// closeJob frees png, info and rows, but not image: loadImage either hands that to its caller or
// releases it.
struct PngJob {
  ResourceStream* stream = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  PelImage* image = nullptr;
  png_uint_32 width = 0, height = 0;
  int colorType = 0;
};

// libpng requires that this handler not return; the jump lands at the setjmp in decode or
// decodeInfo.
void onError(png_structp png, png_const_charp message) {
  Dov::XLogError("PNG: %s", message ? message : "error");
  png_longjmp(png, 1);
}

// Passing an empty handler keeps libpng from falling back to its default one.
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* stream = static_cast<ResourceStream*>(png_get_io_ptr(png));
  // The range test comes first because read takes an unsigned count; a short read counts as an
  // error, so a cut file ends in onError.
  if (length > UINT_MAX || stream->read(out, static_cast<unsigned>(length)) != length) png_error(png, "Read Error");
}

// Rewinds first, since isLoadableFileFormat may already have read past the signature, and on
// success leaves the stream at byte 8.
bool signatureAt0(ResourceStream* stream) {
  uint8_t head[8];
  if (!stream || stream->getSize() < 8 || !stream->seek(0, 0)) return false;
  return stream->read(head, 8) == 8 && std::memcmp(head, kSignature, 8) == 0;
}

bool openJob(PngJob* job) {
  job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
  if (!job->png) return false;
  job->info = png_create_info_struct(job->png);
  if (!job->info) return false;
  // Declared sizes beyond the image caps fail inside png_read_info, before any allocation.
  png_set_user_limits(job->png, PelImage::kMaxSide, PelImage::kMaxSide);
  png_set_read_fn(job->png, job->stream, readBytes);
  // Tells libpng that signatureAt0 has already consumed the 8 signature bytes; without this it
  // would look for them in the header chunk.
  png_set_sig_bytes(job->png, 8);
  return true;
}

void closeJob(PngJob* job) {
  // Also copes with an openJob that stopped halfway, when info or png itself is still null.
  if (job->png) png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
  std::free(job->rows);
  job->rows = nullptr;
}

void readHeader(PngJob* job) {
  png_read_info(job->png, job->info);
  int depth = 0;
  png_get_IHDR(job->png, job->info, &job->width, &job->height, &depth, &job->colorType, nullptr, nullptr,
               nullptr);
}

// Fills job->image; on any libpng error returns false with job->image possibly set.
bool decode(PngJob* job) {
  if (!openJob(job)) return false;
  // Has to follow openJob, because the jump buffer lives inside the png struct. From here on, any
  // png_error comes back to this line and returns false.
  if (setjmp(png_jmpbuf(job->png))) return false;
  readHeader(job);
  png_structp png = job->png;
  png_infop info = job->info;
  int depth = png_get_bit_depth(png, info);
  int type = job->colorType;
  // These requests bring every input to 8 bits per channel in RGB or RGBA. Palette entries become
  // colours, a 2-bit gray of 2 becomes 170, a tRNS chunk becomes an alpha channel, and 16-bit
  // samples keep their high byte.
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  // Fixes the transforms requested above, so all of them must come before it; colour type, depth
  // and row bytes read afterwards describe the output, not the file.
  png_read_update_info(png, info);
  type = png_get_color_type(png, info);
  if (png_get_bit_depth(png, info) != 8 || (type != PNG_COLOR_TYPE_RGB && type != PNG_COLOR_TYPE_RGBA))
    png_error(png, "unexpected output format");
  bool alpha = type == PNG_COLOR_TYPE_RGBA;
  // The limits set in openJob cover only the sides: 16384 x 16384 RGB passes them but needs 768
  // MiB and is refused here.
  if (!PelImage::sizeAllowed(job->width, job->height, alpha ? 4 : 3)) png_error(png, "image too large");
  job->image = PelImage::create(alpha ? PelPixelFormat_RGBA8888 : PelPixelFormat_RGB888,
                                static_cast<int>(job->width), static_cast<int>(job->height), nullptr, true);
  if (!job->image) png_error(png, "out of memory");
  job->image->setHasAlpha(alpha);
  uint64_t rowBytes = png_get_rowbytes(png, info);
  // The row pointers below step by rowBytes, so this equality is what keeps the last row inside
  // the image's buffer.
  if (rowBytes * job->height != job->image->getDataSizeInBytes()) png_error(png, "row size mismatch");
  job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * (job->height ? job->height : 1)));
  if (!job->rows) png_error(png, "out of memory");
  for (png_uint_32 i = 0; i < job->height; ++i) job->rows[i] = job->image->getData() + i * rowBytes;
  // Takes all row pointers at once because an interlaced file visits the rows in several passes.
  png_read_image(png, job->rows);
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  job->image->setPreMulti(false);
  return true;
}

bool decodeInfo(PngJob* job) {
  if (!openJob(job)) return false;
  if (setjmp(png_jmpbuf(job->png))) return false;
  readHeader(job);
  return true;
}

}  // namespace

bool PelImageLoaderPNG::isLoadableFileExt(const char* name) { return hasExt(name, ".png"); }

// Reads from the current position, so it expects a newly opened stream and leaves it 8 bytes
// further on.
bool PelImageLoaderPNG::isLoadableFileFormat(ResourceStream* stream) {
  uint8_t head[8];
  if (!stream || stream->getSize() < 8 || stream->read(head, 8) != 8) return false;
  return std::memcmp(head, kSignature, 8) == 0;
}

PelImage* PelImageLoaderPNG::loadImage(ResourceStream* stream) {
  if (!signatureAt0(stream)) return nullptr;
  PngJob job;
  job.stream = stream;
  bool ok = decode(&job);
  closeJob(&job);
  // An error partway through the rows leaves a partly filled image, which is dropped here.
  if (!ok && job.image) {
    job.image->release();
    job.image = nullptr;
  }
  return job.image;
}

bool PelImageLoaderPNG::loadImageInfo(ResourceStream* stream, PelImageInfo& info) {
  if (!signatureAt0(stream)) return false;
  PngJob job;
  job.stream = stream;
  bool ok = decodeInfo(&job);
  closeJob(&job);
  // Counts 4 bytes per pixel whatever the format, which is stricter than decode for RGB: 9000 x
  // 9000 fits at 3 bytes but not at 4.
  if (!ok || !PelImage::sizeAllowed(job.width, job.height, 4)) return false;
  info.width = static_cast<int32_t>(job.width);
  info.height = static_cast<int32_t>(job.height);
  // Judged by the file's declared colour type, so a palette image with transparency is reported as
  // RGB although decode yields RGBA.
  info.format = job.colorType == PNG_COLOR_TYPE_RGBA ? PelPixelFormat_RGBA8888 : PelPixelFormat_RGB888;
  return true;
}

PelImageLoader* createImageLoaderPNG() { return new PelImageLoaderPNG(); }
