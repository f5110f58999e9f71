// One of the two places that include the archive library's header: only its PKWARE explode is
// used here (measured safe on corrupt input); zlib, bzip2, LZMA and sparse are decoded by us.
// zlib blocks go through libdeflate (every block's room is known; several times faster than
// zlib's inflate), zlib itself only compresses; LZMA goes through liblzma's raw decoder.
#include "ResourcesManager/Bundle/BlockCodec.h"

#include <bzlib.h>
#include <libdeflate.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <StormLib.h>

namespace bundle {
namespace {

bool fail(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One per thread: a decompressor is not shared between threads, and allocating one per sector
// would cost more than a small sector's decoding.
libdeflate_decompressor* threadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

// Each decoder writes at most `room` bytes and reports how many it produced.
bool inflateZlib(const uint8_t* in, size_t inLength, uint8_t* out, size_t room, size_t* produced,
                 std::string* error) {
  libdeflate_decompressor* decompressor = threadDecompressor();
  if (!decompressor) return fail(error, "out of memory");
  // Corrupt, truncated or longer than its room all fail; bytes after the stream's end are ignored.
  if (libdeflate_zlib_decompress(decompressor, in, inLength, out, room, produced) != LIBDEFLATE_SUCCESS)
    return fail(error, "corrupt or truncated zlib data");
  return true;
}

bool decompressBzip2(const uint8_t* in, size_t inLength, uint8_t* out, size_t room, size_t* produced,
                     std::string* error) {
  if (inLength > UINT_MAX || room > UINT_MAX) return fail(error, "bzip2 block too large");
  bz_stream bs;
  std::memset(&bs, 0, sizeof bs);
  if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK) return fail(error, "bzip2 init failed");
  bs.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(in));
  bs.avail_in = static_cast<unsigned>(inLength);
  bs.next_out = reinterpret_cast<char*>(out);
  bs.avail_out = static_cast<unsigned>(room);
  int rc = BZ_OK;
  while (rc == BZ_OK) {
    const unsigned inBefore = bs.avail_in, outBefore = bs.avail_out;
    rc = BZ2_bzDecompress(&bs);
    // No progress means the input ended early or the room is full: never spin.
    if (rc == BZ_OK && bs.avail_in == inBefore && bs.avail_out == outBefore) break;
  }
  *produced = room - bs.avail_out;
  BZ2_bzDecompressEnd(&bs);
  if (rc != BZ_STREAM_END) return fail(error, "corrupt or truncated bzip2 data");
  return true;
}

// Sparse: a big-endian 32-bit size, then runs: 0x80 | (n - 1) followed by n bytes, or n - 3 for
// n zero bytes.
bool expandSparse(const uint8_t* in, size_t inLength, uint8_t* out, size_t room, size_t* produced,
                  std::string* error) {
  if (inLength < 4) return fail(error, "truncated sparse data");
  const uint32_t size = (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3];
  if (size > room) return fail(error, "sparse data larger than its room");
  size_t pos = 4, written = 0;
  while (pos < inLength && written < size) {
    const uint8_t op = in[pos++];
    if (op & 0x80) {
      size_t n = (op & 0x7F) + 1u;
      if (n > inLength - pos) return fail(error, "truncated sparse data");
      const size_t copy = n < size - written ? n : size - written;
      std::memcpy(out + written, in + pos, copy);
      pos += n;
      written += copy;
    } else {
      size_t n = (op & 0x7F) + 3u;
      if (n > size - written) n = size - written;
      std::memset(out + written, 0, n);
      written += n;
    }
  }
  if (written != size) return fail(error, "truncated sparse data");
  *produced = written;
  return true;
}

bool explodePkware(const uint8_t* in, size_t inLength, uint8_t* out, size_t room, size_t* produced,
                   std::string* error) {
  if (inLength > INT_MAX - 1 || room > INT_MAX - 1) return fail(error, "imploded block too large");
  // One byte more room than allowed: explode stops when the room is full, so only this shows
  // data that is longer than it should be.
  std::vector<uint8_t> wide(room + 1);
  int outLength = static_cast<int>(wide.size());
  const int rc = SCompExplode(wide.data(), &outLength, const_cast<uint8_t*>(in), static_cast<int>(inLength));
  if (rc <= 0 || outLength < 0 || static_cast<size_t>(outLength) > room) return fail(error, "corrupt imploded data");
  std::memcpy(out, wide.data(), static_cast<size_t>(outLength));
  *produced = static_cast<size_t>(outLength);
  return true;
}

// LZMA as the archive format stores it: a filter byte (0, none), the five property bytes, the
// content size in 64 bits, then a raw stream that usually has no end mark. The size field is
// not trusted (the archive library ignores it too): the block's room is the size.
bool decompressLzma(const uint8_t* in, size_t inLength, uint8_t* out, size_t room, size_t* produced,
                    std::string* error) {
  constexpr size_t kPropsSize = 5, kHeaderSize = 1 + kPropsSize + 8;
  if (inLength <= kHeaderSize) return fail(error, "truncated LZMA data");
  if (in[0] != 0) return fail(error, "filtered LZMA data is not supported");
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_properties_decode(&filters[0], nullptr, in + 1, kPropsSize) != LZMA_OK)
    return fail(error, "bad LZMA properties");
  std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(
      static_cast<lzma_options_lzma*>(filters[0].options), &std::free);
  // Matches never reach further back than the output's start: a larger dictionary (the header
  // may claim 4 GB) is cut to the room, which decodes the same.
  options->dict_size = static_cast<uint32_t>(
      std::min<uint64_t>(options->dict_size, std::max<uint64_t>(room, LZMA_DICT_SIZE_MIN)));
  options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  options->ext_size_low = static_cast<uint32_t>(room);
  options->ext_size_high = static_cast<uint32_t>(uint64_t(room) >> 32);
  size_t inPos = kHeaderSize, outPos = 0;
  if (lzma_raw_buffer_decode(filters, nullptr, in, &inPos, inLength, out, &outPos, room) != LZMA_OK)
    return fail(error, "corrupt or truncated LZMA data");
  *produced = outPos;
  return true;
}

using Decoder = bool (*)(const uint8_t*, size_t, uint8_t*, size_t, size_t*, std::string*);

// Decompression order of a method mask (the reverse of the order of compression).
struct Step {
  uint8_t bit;
  Decoder decode;
};
const Step kSteps[] = {
    {kCompressBzip2, decompressBzip2},
    {kCompressImplode, explodePkware},
    {kCompressZlib, inflateZlib},
    {kCompressSparse, expandSparse},
};

}  // namespace

bool decodeBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t expected, BlockForm form,
                 std::string* error) {
  if (inLength == expected) {
    if (expected) std::memmove(out, in, expected);
    return true;
  }
  if (inLength == 0 || inLength > expected) return fail(error, "compressed block longer than its content");
  const uint8_t mask = in[0];
  if (form == BlockForm::Single && mask == kCompressLzma) {
    size_t produced = 0;
    if (!decompressLzma(in + 1, inLength - 1, out, expected, &produced, error)) return false;
    if (produced != expected) return fail(error, "block decodes to the wrong length");
    return true;
  }
  if (mask & (kCompressHuffman | kCompressAdpcmMono | kCompressAdpcmStereo))
    return fail(error, "audio compression is not supported");
  uint8_t known = 0;
  for (const Step& s : kSteps) known |= s.bit;
  if (mask == 0 || (mask & ~known)) return fail(error, "unknown compression method");

  // Intermediate results never exceed the final size: a writer keeps a step only if it shrinks.
  std::vector<uint8_t> scratch[2];
  const uint8_t* src = in + 1;
  size_t srcLength = inLength - 1;
  int stepsLeft = 0;
  for (const Step& s : kSteps) stepsLeft += (mask & s.bit) ? 1 : 0;
  int which = 0;
  for (const Step& s : kSteps) {
    if (!(mask & s.bit)) continue;
    const bool last = --stepsLeft == 0;
    uint8_t* dst = out;
    if (!last) {
      scratch[which].resize(expected);
      dst = scratch[which].data();
    }
    size_t produced = 0;
    if (!s.decode(src, srcLength, dst, expected, &produced, error)) return false;
    src = dst;
    srcLength = produced;
    which ^= 1;
  }
  if (srcLength != expected) return fail(error, "block decodes to the wrong length");
  return true;
}

bool explodeBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t expected, std::string* error) {
  if (inLength == expected) {
    if (expected) std::memmove(out, in, expected);
    return true;
  }
  size_t produced = 0;
  if (!explodePkware(in, inLength, out, expected, &produced, error)) return false;
  if (produced != expected) return fail(error, "block decodes to the wrong length");
  return true;
}

std::vector<uint8_t> encodeBlockZlib(const uint8_t* in, size_t length) {
  std::vector<uint8_t> stored(in, in + length);
  if (length < 2) return stored;
  uLongf room = compressBound(static_cast<uLong>(length));
  std::vector<uint8_t> packed(1 + room);
  packed[0] = kCompressZlib;
  if (compress2(packed.data() + 1, &room, in, static_cast<uLong>(length), Z_BEST_COMPRESSION) != Z_OK) return stored;
  if (1 + room >= length) return stored;
  packed.resize(1 + room);
  return packed;
}

}  // namespace bundle
