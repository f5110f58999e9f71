// Bounded decoders for the compressed blocks of the archive and of our bundle files. Every
// block comes from a file or a download, so each decoder is limited to its output room and
// fails cleanly; the archive library's own decompressors are never handed such data (its
// bzip2 path can loop forever and its LZMA aborts the process).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bundle {

// Compression bits of the first byte of a compressed block.
enum : uint8_t {
  kCompressHuffman = 0x01,
  kCompressZlib = 0x02,
  kCompressImplode = 0x08,
  kCompressBzip2 = 0x10,
  kCompressLzma = 0x12,  // a value of its own in the single-method form, not a mask
  kCompressSparse = 0x20,
  kCompressAdpcmMono = 0x40,
  kCompressAdpcmStereo = 0x80,
};

enum class BlockForm {
  Multi,   // first byte is a mask of methods applied in turn (format-1 archives, our index payloads)
  Single,  // as Multi, except that 0x12 names LZMA (format-2+ archives, our sectors)
};

// Decodes a stored block into exactly `expected` bytes. A block as long as `expected` holds the
// bytes unchanged. False, with a reason in *error, for anything that does not produce exactly
// `expected` bytes.
bool decodeBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t expected, BlockForm form,
                 std::string* error = nullptr);

// A sector of an imploded file: PKWARE data without a method byte (or stored as is).
bool explodeBlock(const uint8_t* in, size_t inLength, uint8_t* out, size_t expected,
                  std::string* error = nullptr);

// Encodes a block the way decodeBlock reads it: the zlib method byte and a zlib stream, or the
// bytes unchanged when compression does not make them shorter.
std::vector<uint8_t> encodeBlockZlib(const uint8_t* in, size_t length);

}  // namespace bundle
