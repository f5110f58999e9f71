// libjpeg reports fatal errors by longjmp: the functions holding a recovery point keep their
// state in a plain job record and own no C++ object, so the jump skips no destructor.
#include "image/PelImageLoaderJPG.h"

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
#include "ResourcesManager/ResourcesManager.h"
#include "support/Log.h"

namespace {

struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  jmp_buf jump;
  bool quiet = false;
  bool truncated = false;
  bool created = false;
  PelImage* image = nullptr;
};

JpegJob* jobOf(j_common_ptr cinfo) { return static_cast<JpegJob*>(cinfo->client_data); }

void onOutput(j_common_ptr cinfo) {
  if (jobOf(cinfo)->quiet) return;
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  Dov::XLogError("JPEG: %s", text);
}

void onFatal(j_common_ptr cinfo) {
  cinfo->err->output_message(cinfo);
  std::longjmp(jobOf(cinfo)->jump, 1);
}

// libjpeg only warns when the data run out before the image is complete (a cut file, which the
// memory source pads with an end marker, or a scan shorter than the frame) and fills the rest
// with grey: that is a failure here.
bool dataRanOut(int code) { return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE; }

void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && dataRanOut(cinfo->err->msg_code)) jobOf(cinfo)->truncated = true;
  if (level < 0 && cinfo->err->num_warnings++ == 0) cinfo->err->output_message(cinfo);
}

bool hasData(ResourceStream* stream) { return stream && stream->getSize() > 0 && stream->data(); }

void openJob(JpegJob* job, ResourceStream* stream) {
  job->cinfo.err = jpeg_std_error(&job->err);
  job->err.error_exit = onFatal;
  job->err.output_message = onOutput;
  job->err.emit_message = onMessage;
  job->cinfo.client_data = job;
  jpeg_create_decompress(&job->cinfo);
  job->created = true;
  jpeg_mem_src(&job->cinfo, static_cast<const unsigned char*>(stream->data()), stream->getSize());
  jpeg_read_header(&job->cinfo, TRUE);
}

bool decode(JpegJob* job, ResourceStream* stream) {
  if (setjmp(job->jump)) return false;
  openJob(job, stream);
  j_decompress_ptr cinfo = &job->cinfo;
  // Checked before start, which allocates whole-image buffers for progressive files.
  if (!PelImage::sizeAllowed(cinfo->image_width, cinfo->image_height, 3)) return false;
  // Those buffers (about twice the output for a progressive file) count against the same cap
  // as the output: beyond it the memory manager fails the decode instead of allocating.
  const uint64_t output = uint64_t(cinfo->image_width) * cinfo->image_height * 3;
  // (0 would mean no limit.)
  cinfo->mem->max_memory_to_use = long(std::max<uint64_t>(PelImage::kMaxBytes - output, 1));
  // Grayscale too: the texture upload knows only RGB and RGBA.
  cinfo->out_color_space = JCS_RGB;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_components != 3) return false;
  job->image = PelImage::create(PelPixelFormat_RGB888, static_cast<int>(cinfo->output_width),
                                static_cast<int>(cinfo->output_height), nullptr, true);
  if (!job->image) return false;
  job->image->setPreMulti(false);
  uint8_t* data = job->image->getData();
  size_t pitch = job->image->getPitch();
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = data + cinfo->output_scanline * pitch;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  return !job->truncated;
}

bool decodeInfo(JpegJob* job, ResourceStream* stream) {
  if (setjmp(job->jump)) return false;
  openJob(job, stream);
  return true;
}

void closeJob(JpegJob* job) {
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
}

}  // namespace

bool PelImageLoaderJPG::isLoadableFileExt(const char* name) { return hasExt(name, ".jpg"); }

bool PelImageLoaderJPG::isLoadableFileFormat(ResourceStream* stream) {
  if (!hasData(stream) || stream->getSize() < 10) return false;
  const char* tag = static_cast<const char*>(stream->data()) + 6;
  return std::memcmp(tag, "JFIF", 4) == 0 || std::memcmp(tag, "FIFJ", 4) == 0;
}

PelImage* PelImageLoaderJPG::loadImage(ResourceStream* stream) {
  if (!hasData(stream)) return nullptr;
  JpegJob job;
  bool ok = decode(&job, stream);
  closeJob(&job);
  if (!ok && job.image) {
    job.image->release();
    job.image = nullptr;
  }
  return job.image;
}

bool PelImageLoaderJPG::loadImageInfo(ResourceStream* stream, PelImageInfo& info) {
  if (!hasData(stream)) return false;
  JpegJob job;
  job.quiet = true;
  bool ok = decodeInfo(&job, stream);
  int64_t width = ok ? job.cinfo.image_width : 0, height = ok ? job.cinfo.image_height : 0;
  closeJob(&job);
  if (!ok || !PelImage::sizeAllowed(width, height, 4)) return false;
  info.width = static_cast<int32_t>(width);
  info.height = static_cast<int32_t>(height);
  info.format = PelPixelFormat_RGB888;
  return true;
}

PelImageLoader* createImageLoaderJPG() { return new PelImageLoaderJPG(); }
