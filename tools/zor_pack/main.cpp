// Pack tool: writes the resource archive from a folder, or the update server's files
// (RES.idx and Update/<key>.res), and lists or extracts what an archive holds.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ResourcesManager/Bundle/BundleFormats.h"
#include "ResourcesManager/Bundle/BundlePack.h"
#include "ResourcesManager/Bundle/MpqArchive.h"

namespace {

// Returns 2 so that main() can end with "return usage()"; the exit code tells a wrong call (2)
// from work that failed (1).
int usage() {
  std::fprintf(stderr,
               "usage:\n"
               "  zor_pack archive <folder> <archive.rpq> [--index-version N] [--format 1-4] [--sector-shift N]\n"
               "  zor_pack update <folder> <outdir> [--index-version N] [--sector-size BYTES]\n"
               "  zor_pack list <archive.rpq>\n"
               "  zor_pack extract <archive.rpq> <name>\n");
  return 2;
}

// Base 0 lets strtoul take decimal, 0x hex and leading-zero octal, so "0x10" gives 16 and "010"
// gives 8. Empty text, trailing characters as in "12k" and values above max are refused, and *out
// is then left untouched.
bool parseNumber(const char* text, unsigned long max, unsigned long* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 0);
  if (!*text || *end || v > max) return false;
  *out = v;
  return true;
}

// Options come in pairs of flag and value, hence the step of 2; a flag without a value fails. A
// known flag with a bad value, such as "--format 5", matches no branch and ends in the last else
// like an unknown flag. Flags are not tied to a command, and a repeated one overwrites the earlier
// value.
bool parseOptions(int argc, char** argv, int first, bundle::PackOptions* options) {
  for (int i = first; i < argc; i += 2) {
    if (i + 1 >= argc) return false;
    unsigned long v;
    const std::string flag = argv[i];
    if (flag == "--index-version" && parseNumber(argv[i + 1], 0xFFFFFFFFul, &v)) options->indexVersion = uint32_t(v);
    else if (flag == "--format" && parseNumber(argv[i + 1], 4, &v) && v >= 1) options->archive.formatVersion = unsigned(v);
    else if (flag == "--sector-shift" && parseNumber(argv[i + 1], 15, &v)) options->archive.sectorShift = unsigned(v);
    else if (flag == "--sector-size" && parseNumber(argv[i + 1], bundle::kMaxResSectorSize, &v) && v > 0)
      options->resSectorSize = uint32_t(v);
    else return false;
  }
  return true;
}

// Reads the index entry out of the archive and prints one line per record. An empty error at the
// first check means that no call gave a reason, so the fallback text is shown.
int list(const char* path) {
  std::string error;
  std::unique_ptr<bundle::MpqArchive> archive = bundle::MpqArchive::openPath(path, &error);
  std::vector<uint8_t> bytes;
  if (!archive || !archive->readWhole(bundle::kBundleIndexName, &bytes)) {
    std::fprintf(stderr, "zor_pack: %s: %s\n", path, error.empty() ? "no gp_listinfo" : error.c_str());
    return 1;
  }
  BundleIndexHeader header;
  std::vector<FileIndex> records;
  if (!bundle::decodeBundleIndex(bytes.data(), bytes.size(), &header, &records, &error)) {
    std::fprintf(stderr, "zor_pack: gp_listinfo: %s\n", error.c_str());
    return 1;
  }
  std::printf("index version %u, %u records\n", header.version, header.count);
  // Keys are padded to 20 columns, the digits of the largest 64-bit value; the casts make the
  // arguments fit the printf formats.
  for (const FileIndex& r : records)
    std::printf("%20" PRIu64 " scheme %u size %" PRIu64 " version %08x\n", uint64_t(r.key), unsigned(r.scheme),
                uint64_t(r.size), unsigned(r.version));
  return 0;
}

int extract(const char* path, const char* name) {
  std::string error;
  std::unique_ptr<bundle::MpqArchive> archive = bundle::MpqArchive::openPath(path, &error);
  std::vector<uint8_t> bytes;
  if (!archive || !archive->readWhole(name, &bytes)) {
    std::fprintf(stderr, "zor_pack: %s: %s\n", path, error.empty() ? "no such entry" : error.c_str());
    return 1;
  }
  // The entry's bytes alone go to stdout, and messages go to stderr, so the output can be
  // redirected to a file. A short write gives exit code 1.
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  // The argument count must match exactly: "list" with an extra argument falls through to usage().
  if (command == "list" && argc == 3) return list(argv[2]);
  if (command == "extract" && argc == 4) return extract(argv[2], argv[3]);
  if ((command != "archive" && command != "update") || argc < 4) return usage();
  bundle::PackOptions options;
  if (!parseOptions(argc, argv, 4, &options)) return usage();
  std::vector<bundle::PackEntry> entries;
  std::string error;
  // Each step runs only if the one before succeeded, so error still holds the text of the step
  // that failed.
  bool ok = bundle::readFolder(argv[2], &entries, &error);
  if (ok && command == "archive") ok = bundle::packArchive(entries, argv[3], options, &error);
  if (ok && command == "update") ok = bundle::packUpdate(entries, argv[3], options, &error);
  if (!ok) {
    std::fprintf(stderr, "zor_pack: %s\n", error.c_str());
    return 1;
  }
  std::printf("zor_pack: %zu files written to %s\n", entries.size(), argv[3]);
  return 0;
}
