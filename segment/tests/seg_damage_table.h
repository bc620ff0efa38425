// A set of three archives and a table of damage done to its logical stream:
// the segment reader's tests check the setup program's message for each, and
// the test that holds zub's reading against the setup program's runs the same
// table through both.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "segment/seg_records.h"
#include "segment/seg_writer.h"
#include "segment/tests/seg_test_support.h"

namespace zub::testing {

inline std::string BigContent(size_t size) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

// Three archives with templates below root; archive 0 spans several transfer
// chunks, archive 2 holds a member its scan list does not name.
inline std::vector<TSegSetArchive> ThreeArchives(const std::string& root) {
  TSegSetArchive a;
  a.Template = root + "\\A\\*.*";
  a.ScanNames = {"ONE.TXT", "big.bin"};
  a.ArchiveData = StoredArchive({{"one.txt", "first file"}, {"big.bin", BigContent(20000)}});
  TSegSetArchive b;
  b.Template = root + "\\b\\readme.txt";
  b.ScanNames = {"two.txt"};
  b.ArcFlags = 3;
  b.RecordLen = 64;
  b.ArchiveData = StoredArchive({{"two.txt", "second"}});
  TSegSetArchive c;
  c.Template = root + "\\c\\*.*";
  c.ScanNames = {"sub\\three.txt"};
  c.ArchiveData = StoredArchive({{"skip.txt", "not wanted"}, {"sub\\three.txt", "third"}});
  return {a, b, c};
}

// Offsets of the records in a set's logical stream.
struct StreamMap {
  std::vector<size_t> Scan, Template, ScanList, Arc;
  std::vector<int32_t> ArcSize;
};

inline StreamMap MapStream(const std::vector<uint8_t>& s) {
  StreamMap m;
  TSegSetHeader set = TSegSetHeader::Unpack(s.data());
  size_t at = TSegSetHeader::Size;
  for (int i = 0; i < set.ArcCount; ++i) {
    TSegScanHeader h = TSegScanHeader::Unpack(s.data() + at);
    m.Scan.push_back(at);
    m.Template.push_back(at + TSegScanHeader::Size);
    m.ScanList.push_back(at + TSegScanHeader::Size + h.TemplateLen);
    at += TSegScanHeader::Size + h.TemplateLen + static_cast<size_t>(h.ScanSize);
  }
  for (int i = 0; i < set.ArcCount; ++i) {
    TSegArcHeader h = TSegArcHeader::Unpack(s.data() + at);
    m.Arc.push_back(at);
    m.ArcSize.push_back(h.ArcSize);
    at += TSegArcHeader::Size + static_cast<size_t>(h.ArcSize);
  }
  return m;
}

// Rewrites one part of a set's logical stream.
using StreamEdit = std::function<void(std::vector<uint8_t>&, const StreamMap&)>;

struct SetDamage {
  const char* Name;
  StreamEdit Edit;
  std::string Message;  // the setup program's, exact, or a prefix when it ends in "*"
};

inline std::vector<SetDamage> SetDamageTable() {
  using Bytes = std::vector<uint8_t>;
  return {
      {"set header id", [](Bytes& s, const StreamMap&) { s[0] = 'h'; }, "(TSegReader) Invalid Segment Header ID"},
      {"scan header id", [](Bytes& s, const StreamMap& m) { s[m.Scan[1] + 3] = 'N'; },
       "(TSegReader) Invalid Scan ID Header"},
      {"archive header id", [](Bytes& s, const StreamMap& m) { s[m.Arc[2]] = 'X'; },
       "(TSegReader) Invalid Archive ID Header"},
      {"archive out of sequence", [](Bytes& s, const StreamMap& m) { PutLE16(&s[m.Arc[2] + 6], 3); },
       "(TSegReader) Invalid Archive sequence number"},
      {"template too long", [](Bytes& s, const StreamMap& m) { PutLE16(&s[m.Scan[0] + 6], 8192); },
       "(TSegReader) *"},
      {"record length 0", [](Bytes& s, const StreamMap& m) { PutLE32(&s[m.Scan[0] + 9], 0); }, "(TSegReader) *"},
      {"record length too long", [](Bytes& s, const StreamMap& m) { PutLE32(&s[m.Scan[2] + 9], 8192); },
       "(TSegReader) *"},
      {"negative scan size", [](Bytes& s, const StreamMap& m) { PutLE32(&s[m.Scan[0] + 13], 0xFFFFFFFFu); },
       "(TSegReader) *"},
      {"negative archive size", [](Bytes& s, const StreamMap& m) { PutLE32(&s[m.Arc[0] + 12], 0x80000000u); },
       "(TSegReader) *"},
      {"damaged archive", [](Bytes& s, const StreamMap& m) { s[m.Arc[1] + 16] = 'k'; },
       "Can't recognize compressed file header"},
      {"damaged scan list", [](Bytes& s, const StreamMap& m) { s[m.ScanList[1] + 2] = 'x'; },
       "Can't recognize compressed file header"},
      {"scan list of more records than files a set may name",
       [](Bytes& s, const StreamMap& m) {
         // One-byte records: a small list that would make hundreds of thousands of names.
         const std::vector<uint8_t> list = MakeCompressedScanList(std::vector<std::string>(300000), 1);
         const int32_t oldSize = static_cast<int32_t>(GetLE32(&s[m.Scan[0] + 13]));
         PutLE32(&s[m.Scan[0] + 9], 1);
         PutLE32(&s[m.Scan[0] + 13], static_cast<uint32_t>(list.size()));
         s.erase(s.begin() + static_cast<std::ptrdiff_t>(m.ScanList[0]),
                 s.begin() + static_cast<std::ptrdiff_t>(m.ScanList[0]) + oldSize);
         s.insert(s.begin() + static_cast<std::ptrdiff_t>(m.ScanList[0]), list.begin(), list.end());
       },
       "(TSegReader) The scan lists name more than 262144 files"},
  };
}

// True when message is expected: equal, or beginning with its text before a final "*".
inline bool MessageMatches(const std::string& message, const std::string& expected) {
  if (!expected.empty() && expected.back() == '*')
    return message.compare(0, expected.size() - 1, expected, 0, expected.size() - 1) == 0;
  return message == expected;
}

}  // namespace zub::testing
