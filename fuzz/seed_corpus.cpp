// Writes the starting corpus of every fuzz target with the project's own
// writers, so that each run begins from well-formed input the fuzzer can bend:
//
//   seed_corpus <dir>     makes <dir>/<target>/ for each target that takes binary input
//
// The inputs follow each target's framing (its leading option bytes), so the
// fuzzer starts deep in the code instead of at the first header check.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive/arc_writer.h"
#include "archive/codec_run.h"
#include "base/stream.h"
#include "segment/seg_writer.h"
#include "testing/one_file_programs.h"

namespace {

using namespace zub;
using Bytes = std::vector<uint8_t>;

// Pays for itself once a decoder is made to re-read the key.
constexpr int32_t kEngineKey = 0x1234567;

// One named input; the name becomes part of each seed file's name.
struct Payload {
  std::string name;
  std::string data;
};

// Words picked by a linear congruential generator with a fixed seed, so every run writes the same
// seeds; the result is cut to exactly size bytes.
std::string Text(size_t size) {
  static const char* words[] = {"setup ", "install ", "the ", "program ", "files ", "folder ", "disk ",
                                "\r\n", "copy ", "of ", "Windows ", "a ", "directory ", "readme "};
  std::string s;
  uint32_t x = 7;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    s += words[(x >> 16) % (sizeof words / sizeof *words)];
  }
  s.resize(size);
  return s;
}

// Program-like bytes: runs, small integers and some noise.
std::string Binary(size_t size) {
  // In 64-byte stretches the three kinds cycle: bytes 0-63 are zero, 64-127 hold i & 0x1F, running
  // 0 to 31 twice, and 128-191 take the generator's top byte.
  std::string s(size, '\0');
  uint32_t x = 1;
  for (size_t i = 0; i < size; ++i) {
    x = x * 22695477u + 1u;
    if ((i / 64) % 3 == 0) s[i] = 0;
    else if ((i / 64) % 3 == 1) s[i] = static_cast<char>(i & 0x1F);
    else s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// Xorshift noise from a fixed seed, repeatable from run to run.
std::string Noise(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 99;
  for (char& c : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// Each byte value 0 to 255 once, in order.
std::string EveryByte() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

std::vector<Payload> Payloads() {
  return {
      {"empty", ""},
      {"byte", "A"},
      {"short", "hello, world\r\n"},
      {"every_byte", EveryByte()},
      {"zeros", std::string(5000, '\0')},
      {"run", std::string(300, 'x') + "y" + std::string(700, 'x')},
      {"text", Text(12000)},
      {"binary", Binary(9000)},
      {"noise", Noise(3000)},
      {"text_large", Text(70000)},  // past the first 64 KB, for the size's high bit
  };
}

// A directory that already exists counts as made.
bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

// A file that cannot be opened ends the program with 1; empty data leaves an empty file.
void Save(const std::string& path, const Bytes& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
}

// Only the member's stored bytes, with no archive around them.
Bytes Encode(TCompressionMethod method, const std::string& data) {
  MemoryStream input(data.data(), data.size()), output;
  EncodeMember(method, input, static_cast<int64_t>(data.size()), output);
  return output.Data();
}

// The decoder targets: size (17 bits, little-endian) with the scramble flag in
// byte 2, the key's byte in byte 3, then the stored data.
void DecoderSeeds(const std::string& dir, TCompressionMethod method) {
  MakeDir(dir);
  for (const Payload& p : Payloads()) {
    // Sizes of 1 << 17 = 131,072 or more do not fit the 17-bit field; the largest payload, 70,000,
    // does.
    if (p.data.size() >= (1u << 17)) continue;
    Bytes stored = Encode(method, p.data);
    // Each payload gives two seeds, plain and scrambled.
    for (int scrambled = 0; scrambled < 2; ++scrambled) {
      uint8_t keyByte = scrambled ? 0x5A : 0;
      Bytes in = stored;
      if (scrambled) {
        int pos = 0;
        // The key byte fills all four bytes of the key, 0x5A5A5A5A; scrambling starts at offset 0.
        ScrambleBytes(in.data(), in.size(), keyByte * 0x01010101, pos);
      }
      uint32_t n = static_cast<uint32_t>(p.data.size());
      // For 70,000 = 0x11170 the header is 0x70, 0x11, then 0x01 for bit 16, or 0x11 with the
      // scramble flag, then the key byte.
      Bytes seed = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                    static_cast<uint8_t>(((n >> 16) & 1) | (scrambled ? 0x10 : 0)), keyByte};
      seed.insert(seed.end(), in.begin(), in.end());
      // Names such as "text" and "text_scrambled".
      Save(dir + "/" + p.name + (scrambled ? "_scrambled" : ""), seed);
    }
  }
}

// A whole archive in memory with the given method id and key; the key is 0 unless given.
Bytes Archive(const std::string& methodId, const std::vector<std::pair<TArcMemberDef, std::string>>& members,
              int32_t key = 0) {
  MemoryStream out;
  TArcWriter writer(out, methodId, key);
  for (const auto& m : members) writer.AddBytes(m.first, m.second);
  writer.Finish();
  return out.Data();
}

// A fixed date keeps the seeds the same from run to run; the lock is 0 unless given.
TArcMemberDef Member(const std::string& name, TCompressionMethod method, int32_t lock = 0) {
  TArcMemberDef def;
  def.Name = name;
  def.Method = method;
  def.FileDate = 0x2A5C6000;  // a plain date and time
  def.Lock = lock;
  return def;
}

std::vector<std::pair<std::string, Bytes>> Archives() {
  std::vector<std::pair<std::string, Bytes>> out;
  out.push_back({"empty", Archive("LH5", {})});
  out.push_back({"one_lh5", Archive("LH5", {{Member("readme.txt", coLZH5), Text(3000)}})});
  // Every method in one archive, with a subdirectory name and an empty member.
  out.push_back({"methods", Archive("LH5", {{Member("a.txt", coNone), "stored as is"},
                                              {Member("b.bin", coRLE), std::string(400, 'b') + Binary(300)},
                                              {Member("c.txt", coLZH), Text(2500)},
                                              {Member("sub\\d.exe", coLZH5), Binary(4000)},
                                              {Member("e.dat", coLZH5), ""}})});
  out.push_back({"rle_id", Archive("RLE", {{Member("x.bin", coRLE), std::string(1000, '\0')}})});
  out.push_back({"lzh_id", Archive("LZH", {{Member("x.txt", coLZH), Text(1500)}})});
  // Members with locks 1 and 2 in an archive written with kEngineKey.
  out.push_back({"locked", Archive("LH5", {{Member("lock1.txt", coLZH5, 1), Text(800)},
                                             {Member("lock2.txt", coLZH5, 2), Text(900)},
                                             {Member("lock2.rle", coRLE, 2), std::string(500, 'r')}},
                                   kEngineKey)});
  // Nested directories, a leading backslash, ".." and a drive letter.
  out.push_back({"dirs", Archive("LH5", {{Member("a\\b\\c\\deep.txt", coLZH5), "deep"},
                                           {Member("\\rooted.txt", coNone), "rooted"},
                                           {Member("..\\up.txt", coNone), "up"},
                                           {Member("C:\\drive.txt", coNone), "drive"}})});
  return out;
}

// The archive target: one byte of engine options, then the archive.
void ArchiveSeeds(const std::string& dir) {
  MakeDir(dir);
  // Each of the 7 archives is written with each of these 11 option bytes, 77 files in all.
  const uint8_t options[] = {0x00, 0x01, 0x03, 0x05, 0x0D, 0x11, 0x21, 0x41, 0x81, 0xC5, 0xFF};
  for (const auto& a : Archives()) {
    for (uint8_t o : options) {
      Bytes seed = {o};
      seed.insert(seed.end(), a.second.begin(), a.second.end());
      char name[16];
      // Two hex digits after an underscore, such as "_c5", which the 16-byte buffer holds.
      std::snprintf(name, sizeof name, "_%02x", o);
      Save(dir + "/" + a.first + name, seed);
    }
  }
}

// The segment target: one byte that sets the segment size, then the logical stream of a set.
void SegmentSeeds(const std::string& dir) {
  MakeDir(dir);
  // Wraps each named file as an LH5 member of one archive.
  auto archive = [](const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::pair<TArcMemberDef, std::string>> members;
    for (const auto& f : files) members.push_back({Member(f.first, coLZH5), f.second});
    return Archive("LH5", members);
  };
  TSegSetArchive a;
  a.Template = "c:\\app\\*.*";
  a.ScanNames = {"ONE.TXT", "two.bin"};
  a.ArchiveData = archive({{"one.txt", Text(700)}, {"two.bin", Binary(1200)}});
  TSegSetArchive b;
  b.Template = "c:\\app\\doc\\readme.txt";
  b.ScanNames = {"readme.txt"};
  // Unlike the others, b sets ArcFlags to 3 and records of 64 bytes.
  b.ArcFlags = 3;
  b.RecordLen = 64;
  b.ArchiveData = archive({{"readme.txt", Text(300)}});
  TSegSetArchive c;
  c.Template = "c:\\app\\*.*";
  c.ScanNames = {"sub\\three.txt"};
  // The archive holds a member its scan list does not name.
  c.ArchiveData = archive({{"skip.txt", "not named"}, {"sub\\three.txt", "third"}});
  TSegSetArchive empty;
  // Only a template: no scan names and no archive data.
  empty.Template = "c:\\*.*";

  // Five sets, one of them with no archives at all.
  const std::vector<std::pair<std::string, std::vector<TSegSetArchive>>> sets = {
      {"one", {a}}, {"three", {a, b, c}}, {"named_one", {b}}, {"no_members", {empty}}, {"none", {}}};
  const uint8_t limits[] = {0, 1, 40, 200, 255};
  for (const auto& set : sets) {
    // The stream is built once per set and written behind each of the 5 limit bytes, 25 files in
    // all.
    Bytes stream = BuildSegmentStream(set.second);
    for (uint8_t limit : limits) {
      Bytes seed = {limit};
      seed.insert(seed.end(), stream.begin(), stream.end());
      Save(dir + "/" + set.first + "_" + std::to_string(limit), seed);
    }
  }
}

// The one-file target: one byte (bit 0: the checksum is made right), then a
// program with a set behind it.
void OneFileSeeds(const std::string& dir) {
  MakeDir(dir);
  TSegSetArchive a;
  a.Template = "c:\\app\\*.*";
  a.ScanNames = {"one.txt"};
  a.ArchiveData = Archive("LH5", {{Member("one.txt", coLZH5), Text(900)}});
  const std::vector<std::vector<uint8_t>> segments = CutSegmentStream(BuildSegmentStream({a}), {0, {300}});
  // The setup script comes first, then the segment files under the names SegmentFileName gives
  // them, numbered from 1.
  testing::StoredBytes stored = {{"install.cfg", "[Setup - Main]\r\nInstall Dir=App\r\n"}};
  for (size_t i = 0; i < segments.size(); ++i)
    stored.push_back({SegmentFileName("disk", "", static_cast<uint32_t>(i + 1)),
                      std::string(segments[i].begin(), segments[i].end())});
  const std::vector<std::pair<std::string, std::string>> programs = {
      {"plain", testing::OneFileBytes(testing::ProgramImage(600), stored)},
      {"symbols", testing::OneFileBytes(testing::ProgramImage(300, 2), stored)},
      {"script_only", testing::OneFileBytes(testing::ProgramImage(100), {stored[0], stored[1]})}};
  for (const auto& p : programs) {
    // Each program is written twice, with bit 0 clear and set.
    for (uint8_t option : {0, 1}) {
      Bytes seed = {option};
      seed.insert(seed.end(), p.second.begin(), p.second.end());
      Save(dir + "/" + p.first + "_" + std::to_string(option), seed);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  // The root must exist before the targets' directories are made inside it; failing that returns
  // 1.
  if (!MakeDir(root)) {
    std::perror(root.c_str());
    return 1;
  }
  // The three decoder targets share one framing and differ only in method.
  DecoderSeeds(root + "/lh5_decoder_fuzzer", coLZH5);
  DecoderSeeds(root + "/lzh_decoder_fuzzer", coLZH);
  DecoderSeeds(root + "/rle_decoder_fuzzer", coRLE);
  ArchiveSeeds(root + "/arc_expand_fuzzer");
  SegmentSeeds(root + "/segment_reader_fuzzer");
  OneFileSeeds(root + "/one_file_fuzzer");
  return 0;
}
