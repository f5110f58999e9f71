/*
 * Encodes the bundle index, the cache index and the resource file, decodes them again and
 * compares, then feeds the decoders cut, altered and bit-flipped copies. The block decoder is
 * checked apart from these, against blocks that the archive library compressed. Two kinds of
 * result are accepted for damage: where the outcome is certain the decoder must refuse, and for
 * random flips it may also succeed, as long as it returns and what it reports stays consistent.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ArchiveFixture.h"
#include "ResourcesManager/Bundle/BlockCodec.h"
#include "ResourcesManager/Bundle/BundleCrypt.h"
#include "ResourcesManager/Bundle/BundleFormats.h"

using namespace zortest;

namespace {

// Fills the records from a seeded generator, so a given size and seed describe the same list on
// each run of a build.
std::vector<FileIndex> records(size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::vector<FileIndex> out;
  for (size_t i = 0; i < n; ++i)
    out.push_back(bundle::makeFileIndex(rng(), static_cast<uint8_t>(rng() % 6), rng() % 100000, static_cast<uint32_t>(rng())));
  return out;
}

bool sameRecords(const std::vector<FileIndex>& a, const std::vector<FileIndex>& b) {
  // Compares raw bytes, which works because the records are packed: 29 bytes each, with no padding
  // of undefined content. The test for empty comes first because data() of an empty vector may be
  // null, which memcmp does not accept.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(FileIndex)) == 0);
}

TEST(BundleIndex, RoundTripsForSeveralSizes) {
  for (size_t n : {0u, 1u, 3u, 1000u}) {
    SCOPED_TRACE(n);
    const std::vector<FileIndex> in = records(n, unsigned(n));
    const Bytes file = bundle::encodeBundleIndex(42, in);
    BundleIndexHeader header;
    std::vector<FileIndex> out;
    std::string error;
    ASSERT_TRUE(bundle::decodeBundleIndex(file.data(), file.size(), &header, &out, &error)) << error;
    // The unary plus makes a plain copy. EXPECT_EQ takes its arguments by reference, and a field
    // of a packed header cannot safely be bound to one.
    EXPECT_EQ(+header.version, 42u);
    EXPECT_EQ(+header.count, n);
    EXPECT_TRUE(sameRecords(in, out));
  }
}

TEST(BundleIndex, PayloadTailOfOneToThreeBytesStaysInTheClear) {
  // Three records of random bytes do not compress: an 87-byte payload, 3 bytes past the last word.
  std::vector<FileIndex> in(3);
  const Bytes noise = randomBytes(sizeof(FileIndex) * 3, 9);
  std::memcpy(in.data(), noise.data(), noise.size());
  const Bytes file = bundle::encodeBundleIndex(1, in);
  // The header takes 32 bytes and three records of 29 bytes take 87. The first 84 bytes of the
  // payload are 21 enciphered words, and the last three are stored as they are.
  ASSERT_EQ(file.size(), 32u + 87u);
  EXPECT_EQ(0, std::memcmp(&file[32 + 84], reinterpret_cast<const uint8_t*>(in.data()) + 84, 3));
  EXPECT_NE(0, std::memcmp(&file[32], in.data(), 84));
}

TEST(BundleIndex, MalformedIndicesAreRefused) {
  const Bytes good = bundle::encodeBundleIndex(1, records(50, 1));
  // Overwrites one word in a copy, so each case differs from a valid index in a single field. The
  // header has its magic at 0, the record count at 4 and the payload length at 8.
  auto withWord = [&](size_t at, uint32_t v) {
    Bytes b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  // A payload length equal to the file size runs 32 bytes past the end, since the header comes
  // first. A count of 51 needs 51 * 29 = 1479 bytes, but the payload unpacks to 50 * 29 = 1450.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 31)},
      {"wrong magic", withWord(0, 0x12345678)},
      {"payload past the end", withWord(8, static_cast<uint32_t>(good.size()))},
      {"count beyond the payload", withWord(4, 0x7FFFFFFF)},
      {"count off by one", withWord(4, 51)},
      {"cut payload", Bytes(good.begin(), good.end() - 5)},
  };
  for (const auto& c : cases) {
    BundleIndexHeader header;
    std::vector<FileIndex> out;
    std::string error;
    EXPECT_FALSE(bundle::decodeBundleIndex(c.second.data(), c.second.size(), &header, &out, &error)) << c.first;
    EXPECT_FALSE(error.empty()) << c.first;
  }
}

TEST(CacheIndex, EmptyIsTwentyBytesAndListsRoundTripInOrder) {
  const Bytes empty = bundle::encodeCacheIndex(3, 4, {}, {});
  // With both lists empty the file is the header alone, with no payload behind it.
  ASSERT_EQ(empty.size(), 20u);
  CacheIndexHeader header;
  std::vector<FileIndex> updated, ignored;
  ASSERT_TRUE(bundle::decodeCacheIndex(empty.data(), empty.size(), &header, &updated, &ignored));
  EXPECT_TRUE(updated.empty());
  EXPECT_TRUE(ignored.empty());
  EXPECT_EQ(+header.bundleVersion, 3u);
  EXPECT_EQ(+header.contentVersion, 4u);

  // The two lists differ in length and content, so a decoder that swapped them or split them at
  // the wrong record would be noticed.
  const std::vector<FileIndex> u = records(40, 2), g = records(7, 3);
  const Bytes file = bundle::encodeCacheIndex(3, 5, u, g);
  ASSERT_TRUE(bundle::decodeCacheIndex(file.data(), file.size(), &header, &updated, &ignored));
  EXPECT_TRUE(sameRecords(updated, u));
  EXPECT_TRUE(sameRecords(ignored, g));
  EXPECT_EQ(+header.updatedCount, 40u);
  EXPECT_EQ(+header.ignoredCount, 7u);
}

TEST(CacheIndex, TruncationsAndFlipsFailOrDecodeCleanly) {
  const Bytes file = bundle::encodeCacheIndex(3, 5, records(30, 4), records(5, 5));
  std::mt19937 rng(1);
  for (size_t cut = 0; cut < file.size(); ++cut) {
    CacheIndexHeader h;
    std::vector<FileIndex> u, g;
    // Unlike the flips below, each cut must be refused, down to a single missing byte.
    EXPECT_FALSE(bundle::decodeCacheIndex(file.data(), cut, &h, &u, &g)) << cut;
  }
  for (int i = 0; i < 2000; ++i) {
    Bytes b = file;
    b[rng() % b.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
    CacheIndexHeader h;
    std::vector<FileIndex> u, g;
    // A flip may land in a field with no check of its own, so success is allowed. The lists must
    // then still have the lengths that the header states.
    if (bundle::decodeCacheIndex(b.data(), b.size(), &h, &u, &g)) {
      EXPECT_EQ(u.size(), +h.updatedCount);
      EXPECT_EQ(g.size(), +h.ignoredCount);
    }
  }
}

TEST(ResFile, SectorsRoundTripAndIncompressibleSectorsAreStored) {
  Bytes content = textBytes(10000, 1);
  const Bytes noise = randomBytes(3000, 2);
  content.insert(content.end(), noise.begin(), noise.end());
  const Bytes file = bundle::encodeResFile(content.data(), content.size(), 1000);
  CacheFileHeader header;
  std::vector<FileSector> sectors;
  std::string error;
  ASSERT_TRUE(bundle::decodeResHeader(file.data(), file.size(), &header, &sectors, &error)) << error;
  // 13000 bytes in sectors of 1000 make 13: the first ten hold text, the last three random bytes.
  ASSERT_EQ(sectors.size(), 13u);
  EXPECT_EQ(+header.contentSize, content.size());
  Bytes back;
  for (const FileSector& s : sectors) {
    // The room is exactly the sector's uncompressed size, because decodeBlock tells a stored block
    // from a compressed one by comparing the two lengths.
    Bytes part(s.uncompressedSize);
    ASSERT_TRUE(bundle::decodeBlock(&file[static_cast<size_t>(s.offset)], s.compressedSize, part.data(), part.size(),
                                    bundle::BlockForm::Single));
    back.insert(back.end(), part.begin(), part.end());
  }
  EXPECT_EQ(back, content);
  EXPECT_LT(sectors[0].compressedSize, sectors[0].uncompressedSize);
  EXPECT_EQ(sectors[12].compressedSize, sectors[12].uncompressedSize);  // random bytes: stored

  // Empty content may come with a null pointer. The result still has a valid header and simply
  // lists no sectors.
  const Bytes empty = bundle::encodeResFile(nullptr, 0, 1000);
  ASSERT_TRUE(bundle::decodeResHeader(empty.data(), empty.size(), &header, &sectors));
  EXPECT_TRUE(sectors.empty());
}

TEST(ResFile, MalformedFilesAreRefused) {
  const Bytes content = textBytes(5000, 3);
  const Bytes good = bundle::encodeResFile(content.data(), content.size(), 1000);
  auto with = [&](size_t at, uint32_t v) {
    Bytes b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  // The five sectors add up to 5000 bytes, so a content size of 5001 contradicts the table. The
  // length 0xFFFFFFF0 is close enough to the 32-bit limit that adding an offset in 32 bits would
  // wrap round to a small value and pass a simple check against the file size.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"short", Bytes(good.begin(), good.begin() + 39)},
      {"wrong magic", with(0, 0x4944582D)},
      {"content size not the sum", with(4, 5001)},
      {"table past the end", with(20, static_cast<uint32_t>(good.size()))},
      {"table length past the end", with(28, 0xFFFFFFF0u)},
      {"sector count too large", with(32, 0x10000000)},
      {"cut", Bytes(good.begin(), good.end() - 1)},
  };
  for (const auto& c : cases) {
    CacheFileHeader header;
    std::vector<FileSector> sectors;
    EXPECT_FALSE(bundle::decodeResHeader(c.second.data(), c.second.size(), &header, &sectors)) << c.first;
  }
  // Every sector that a flip lets through still lies inside the file.
  std::mt19937 rng(4);
  for (int i = 0; i < 3000; ++i) {
    Bytes b = good;
    b[rng() % b.size()] ^= static_cast<uint8_t>(1 << (rng() % 8));
    CacheFileHeader header;
    std::vector<FileSector> sectors;
    // A refused header is a correct answer to a flip, so just the accepted ones have their sectors
    // checked.
    if (!bundle::decodeResHeader(b.data(), b.size(), &header, &sectors)) continue;
    for (const FileSector& s : sectors) ASSERT_LE(uint32_t(s.offset) + uint64_t(s.compressedSize), b.size());
  }
}

// Blocks compressed by the archive library decode with our bounded decoders.
TEST(BlockCodec, DecodesWhatTheArchiveLibraryCompresses) {
  const Bytes plain = [] {
    Bytes b = textBytes(3000, 7);
    b.insert(b.end(), 2000, 0);  // zero runs for the sparse method
    return b;
  }();
  struct Case {
    unsigned mask;
    bundle::BlockForm form;
  };
  // 0x02 is zlib, 0x08 PKWARE implode, 0x10 bzip2 and 0x20 sparse. 0x22 and 0x30 put sparse
  // together with zlib or bzip2, so the decoder has to undo two methods in the right order.
  const Case cases[] = {{0x02, bundle::BlockForm::Multi}, {0x08, bundle::BlockForm::Multi},
                        {0x10, bundle::BlockForm::Multi}, {0x20, bundle::BlockForm::Single},
                        {0x22, bundle::BlockForm::Single}, {0x30, bundle::BlockForm::Single}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    Bytes packed(plain.size() + 64);
    // Goes in as the capacity of packed and comes back as the number of bytes used.
    int length = static_cast<int>(packed.size());
    Bytes input = plain;
    ASSERT_TRUE(SCompCompress(packed.data(), &length, input.data(), static_cast<int>(input.size()), c.mask, 0, 0));
    // The block has to be shorter than its content. One of equal length would be taken as stored,
    // and no decoder would run.
    ASSERT_LT(static_cast<size_t>(length), plain.size());
    Bytes out(plain.size());
    std::string error;
    ASSERT_TRUE(bundle::decodeBlock(packed.data(), length, out.data(), out.size(), c.form, &error)) << error;
    EXPECT_EQ(out, plain);
    // Cut short, or with room for one byte less: refused, never a hang.
    EXPECT_FALSE(bundle::decodeBlock(packed.data(), length - 3, out.data(), out.size(), c.form));
    EXPECT_FALSE(bundle::decodeBlock(packed.data(), length, out.data(), out.size() - 1, c.form));
  }
}

// LZMA blocks as the archive library compresses them (its property bytes moved where its own
// decoder reads them): decoded into exactly their room, and anything cut, too long for the room
// or damaged in its header refused.
TEST(BlockCodec, DecodesLzmaBlocksOfTheArchiveLibrary) {
  Bytes plain = textBytes(6000, 17);
  plain.insert(plain.end(), 3000, 0);
  const Bytes packed = lzmaBlock(plain.data(), plain.size());
  ASSERT_EQ(packed.at(0), bundle::kCompressLzma);
  ASSERT_LT(packed.size(), plain.size());
  // Counts as success only if the decoder accepts the block and the bytes equal plain, so wrong
  // output fails as well.
  auto decode = [&](const Bytes& block, size_t room, std::string* error = nullptr) {
    Bytes out(room);
    const bool ok = bundle::decodeBlock(block.data(), block.size(), out.data(), room, bundle::BlockForm::Single, error);
    return ok && out == plain;
  };
  std::string error;
  EXPECT_TRUE(decode(packed, plain.size(), &error)) << error;

  auto with = [&](size_t at, uint8_t value) {
    Bytes b = packed;
    b[at] = value;
    return b;
  };
  // The block starts with 15 bytes of header: the method at 0, a filter byte at 1, the properties
  // at 2, the dictionary size at 3 to 6 and the content size at 7 to 14.
  Bytes hugeDictionary = packed;
  std::memset(&hugeDictionary[3], 0xFF, 4);  // a 4 GB dictionary claimed: cut to the room, same bytes
  EXPECT_TRUE(decode(hugeDictionary, plain.size(), &error)) << error;
  Bytes otherSize = packed;
  otherSize[7] ^= 0x10;  // the stored size is not what bounds the output
  EXPECT_TRUE(decode(otherSize, plain.size(), &error)) << error;

  // The properties byte packs three settings and ends at (4 * 5 + 4) * 9 + 8 = 224, so 0xFF is out
  // of range. Fifteen bytes are the header with no compressed data after it.
  const std::vector<std::pair<const char*, Bytes>> refused = {
      {"a filter byte", with(1, 1)},
      {"properties out of range", with(2, 0xFF)},
      {"header only", Bytes(packed.begin(), packed.begin() + 15)},
      {"cut short", Bytes(packed.begin(), packed.end() - 10)},
  };
  for (const auto& c : refused) {
    // The string is shared by the cases, so text left from an earlier one would satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(decode(c.second, plain.size(), &error)) << c.first;
    EXPECT_FALSE(error.empty()) << c.first;
  }
  EXPECT_FALSE(decode(packed, plain.size() - 1)) << "room one byte short";
  EXPECT_FALSE(decode(packed, plain.size() + 1)) << "room one byte longer";

  // Every cut and many flips: refused or decoded, never a crash, a hang or a write past the room.
  for (size_t cut = 1; cut < packed.size(); cut += 3) decode(Bytes(packed.begin(), packed.begin() + cut), plain.size());
  std::mt19937 rng(5);
  for (int i = 0; i < 1000; ++i) {
    Bytes b = packed;
    // Byte 0 is spared, so the block still names LZMA and the flip reaches that decoder instead of
    // being refused as another method.
    b[1 + rng() % (b.size() - 1)] ^= static_cast<uint8_t>(1 << (rng() % 8));
    decode(b, plain.size());
  }
}

TEST(BlockCodec, RefusesMethodsItDoesNotDecode) {
  Bytes out(100);
  // The LZMA row names a method the decoder does know, but its four bytes are fewer than the 15 of
  // the header.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"LZMA", {0x12, 1, 2, 3}}, {"huffman", {0x01, 1, 2, 3}}, {"ADPCM", {0x41, 1, 2}},
      {"unknown bit", {0x04, 1, 2}}, {"empty", {}},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(bundle::decodeBlock(c.second.data(), c.second.size(), out.data(), out.size(), bundle::BlockForm::Single, &error))
        << c.first;
    EXPECT_FALSE(error.empty()) << c.first;
  }
  // A block as long as its content is the content.
  const Bytes raw = randomBytes(100, 1);
  // The block and the room are both 100 bytes, so the bytes are copied and the first one is not
  // read as a method.
  ASSERT_TRUE(bundle::decodeBlock(raw.data(), raw.size(), out.data(), out.size(), bundle::BlockForm::Single));
  EXPECT_EQ(out, raw);
}

TEST(BlockCodec, CorruptBzip2NeverHangs) {
  const Bytes plain = textBytes(4000, 9);
  Bytes packed(plain.size());
  int length = static_cast<int>(packed.size());
  Bytes input = plain;
  ASSERT_TRUE(SCompCompress(packed.data(), &length, input.data(), static_cast<int>(input.size()), 0x10, 0, 0));
  std::mt19937 rng(3);
  Bytes out(plain.size());
  for (int i = 0; i < 500; ++i) {
    // Copies just the bytes the compressor produced, since packed is larger than that. The flip
    // below leaves byte 0 alone, so the bzip2 method stays selected.
    Bytes b(packed.begin(), packed.begin() + length);
    b[1 + rng() % (b.size() - 1)] ^= static_cast<uint8_t>(1 << (rng() % 8));
    // Returning at all is the point (the archive library's own bzip2 path can spin here).
    bundle::decodeBlock(b.data(), b.size(), out.data(), out.size(), bundle::BlockForm::Multi);
  }
}

}  // namespace
