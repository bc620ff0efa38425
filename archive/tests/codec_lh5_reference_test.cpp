// The fast -lh5- decoder against a plain one written straight from the coding
// rules: one byte at a time through a 16-bit bit window, codes read bit by bit.
// Both must give the same bytes and report progress at the same moments, with
// the target holding the same bytes at each report, also on short input and
// after an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/tests/codec_test_util.h"
#include "base/percent.h"

namespace zub::testing {
namespace {

// A report: the percentage handed over and how many bytes the target held then.
struct Report {
  // The value the callback was handed, or -1 when that report was answered with an abort.
  int32_t percent;
  // Bytes already in the target at the report; buffered fast runs record 0.
  int64_t targetSize;
  bool operator==(const Report& o) const { return percent == o.percent && targetSize == o.targetSize; }
};

struct Outcome {
  Bytes data;
  std::vector<Report> reports;
  // Where the source stood afterwards, so both decoders must have read the same amount.
  int64_t sourcePosition;
  // Bits the fast decoder read past the stored data; the plain decoder leaves this at 0.
  int64_t bitsPastEnd = 0;
};

// Our decoder's output is the reference's, except that once it would decode
// zero bits past the stored data it stops (and says so) where the reference
// makes up the rest of the declared size.
bool SameOutput(const Outcome& fast, const Outcome& plain) {
  // Without reading past the end the outputs must match exactly; otherwise the fast output must be
  // a prefix of the plain one.
  if (fast.bitsPastEnd == 0) return fast.data == plain.data;
  return fast.data.size() <= plain.data.size() && std::equal(fast.data.begin(), fast.data.end(), plain.data.begin());
}

class PlainLh5Decoder {
 public:
  PlainLh5Decoder(Stream& target, Stream& source, int32_t compressedSize, int abortAt)
      : target_(target), source_(source), remainder_(compressedSize), abortAt_(abortAt) {}

  std::vector<Report> reports;

  // The 8192-byte window starts filled with spaces; each block opens with a 16-bit symbol count
  // and three code tables, a symbol below 256 is a literal byte, and symbol c from 256 up copies c
  // - 253 bytes, so 256 copies 3.
  void Decode(int32_t expandedSize) {
    if (expandedSize == 0) return;
    uint8_t window[8192];
    std::memset(window, ' ', sizeof window);
    FillBits(16);
    unsigned r = 0;
    int64_t produced = 0;
    uint16_t blockLeft = 0;
    while (produced < expandedSize) {
      if (blockLeft == 0) {
        blockLeft = static_cast<uint16_t>(TakeBits(16));
        ReadLengths(codeLength_, 19, 5, 3);
        ReadLiteralLengths();
        ReadLengths(distance_, 14, 4, -1);
      }
      --blockLeft;
      int c = DecodeSymbol(literal_);
      if (c < 256) {
        window[r] = static_cast<uint8_t>(c);
        WriteByte(static_cast<uint8_t>(c));
        r = (r + 1) & 8191;
        ++produced;
        continue;
      }
      int j = DecodeSymbol(distance_);
      // Distance slot 0 means 0; slot j adds j - 1 extra bits to 2^(j-1), so j = 3 with bits "10"
      // gives 4 + 2 = 6, and d = 0 copies the byte just written.
      unsigned d = j == 0 ? 0 : (1u << (j - 1)) + TakeBits(j - 1);
      unsigned source = (r - d - 1) & 8191;
      // A match is always copied whole, so produced may pass expandedSize and the output may
      // exceed the declared size.
      produced += c - 253;
      for (int k = 0; k < c - 253; ++k) {
        uint8_t b = window[(source + k) & 8191];
        window[r] = b;
        WriteByte(b);
        r = (r + 1) & 8191;
      }
    }
  }

  // Writes the last partial output buffer; it must follow Decode.
  void Finish() { target_.WriteBuffer(out_.data(), static_cast<int32_t>(out_.size())); }

 private:
  struct Code {
    std::vector<int> lengths;
    int constant = -1;
  };

  // Refills up to min(remainder, 8192) bytes per read, each read making one report before any
  // output is written for it; 20000 compressed bytes read as 8192, 8192 and 3616, giving three
  // reports.
  uint8_t ReadByte() {
    if (inPos_ == in_.size()) {
      endOfInput_ = true;
      if (aborted_ || remainder_ == 0) return 0;
      in_.resize(static_cast<size_t>(std::min(remainder_, 8192)));
      int32_t got = source_.Read(in_.data(), static_cast<int32_t>(in_.size()));
      in_.resize(static_cast<size_t>(std::max(got, 0)));
      inPos_ = 0;
      if (got <= 0) return 0;
      remainder_ -= got;
      progress_ += got;
      int32_t percent = PercentOf(progress_, progress_ + remainder_);
      int64_t before = target_.Size();
      // The abortAt-th report becomes -1; after that no more input is read and every later byte is
      // 0.
      if (static_cast<int>(reports.size()) + 1 == abortAt_) percent = -1;
      reports.push_back({percent, before});
      if (percent == -1) {
        aborted_ = true;
        inPos_ = in_.size();
        return 0;
      }
      // endOfInput_ stays set after an empty read or an abort, so FillBits then supplies zero
      // bytes.
      endOfInput_ = false;
    }
    return in_[inPos_++];
  }

  // Shifts n bits, highest first, into the 16-bit window, taking a fresh byte every 8 bits.
  void FillBits(int n) {
    while (n-- > 0) {
      if (pendingCount_ == 0) {
        pending_ = endOfInput_ ? 0 : ReadByte();
        pendingCount_ = 8;
      }
      window_ = static_cast<uint16_t>((window_ << 1) | (pending_ >> 7));
      pending_ = static_cast<uint8_t>(pending_ << 1);
      --pendingCount_;
    }
  }
  unsigned TakeBits(int n) {
    // Returns the top n bits of the window before refilling them; n = 0 yields 0.
    unsigned v = n ? window_ >> (16 - n) : 0;
    FillBits(n);
    return v;
  }

  // Output reaches the target only in whole 8192-byte blocks, so the target sizes recorded in
  // reports grow in those steps.
  void WriteByte(uint8_t b) {
    if (out_.size() == 8192) {
      target_.WriteBuffer(out_.data(), 8192);
      out_.clear();
    }
    out_.push_back(b);
  }

  // Canonical code: shorter codes first, then by symbol; read one bit at a time.
  int DecodeSymbol(const Code& code) {
    if (code.constant >= 0) return code.constant;
    unsigned value = 0, first = 0;
    // Codes of each length follow on from the previous length's last code, doubled; lengths {1, 2,
    // 2} give symbol 0 code "0", symbol 1 "10" and symbol 2 "11".
    for (int len = 1; len <= 16; ++len) {
      value = (value << 1) | TakeBits(1);
      unsigned count = 0;
      for (int s = 0; s < static_cast<int>(code.lengths.size()); ++s) {
        if (code.lengths[s] != len) continue;
        if (first + count == value) return s;
        ++count;
      }
      first = (first + count) << 1;
    }
    ADD_FAILURE() << "no symbol";
    return 0;
  }

  // Width bits give the count; a count of 0 makes every symbol decode, without reading bits, to
  // the next width-bit value. A 3-bit length of 7 grows by one per following 1 bit, so "111 1 1 0"
  // is 9, and after index special two bits skip up to 3 zero lengths.
  void ReadLengths(Code& code, int count, int width, int special) {
    code = Code();
    int n = static_cast<int>(TakeBits(width));
    if (n == 0) {
      code.constant = static_cast<int>(TakeBits(width));
      return;
    }
    code.lengths.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < n;) {
      int c = static_cast<int>(TakeBits(3));
      if (c == 7)
        while (TakeBits(1)) ++c;
      code.lengths[static_cast<size_t>(i++)] = c;
      if (i == special) i += static_cast<int>(TakeBits(2));
    }
  }

  // Code-length symbol 0 is one zero length, 1 a run of 3 to 18 zeros, 2 a run of 20 to 531 zeros,
  // and any other c a length of c - 2; skipped entries stay 0 from the assign.
  void ReadLiteralLengths() {
    literal_ = Code();
    int n = static_cast<int>(TakeBits(9));
    if (n == 0) {
      literal_.constant = static_cast<int>(TakeBits(9));
      return;
    }
    literal_.lengths.assign(510, 0);
    for (int i = 0; i < n;) {
      int c = DecodeSymbol(codeLength_);
      if (c == 0) ++i;
      else if (c == 1) i += static_cast<int>(TakeBits(4)) + 3;
      else if (c == 2) i += static_cast<int>(TakeBits(9)) + 20;
      else literal_.lengths[static_cast<size_t>(i++)] = c - 2;
    }
  }

  Stream& target_;
  Stream& source_;
  // Stored bytes not yet read; the next read asks for at most this many.
  int32_t remainder_;
  int abortAt_;
  std::vector<uint8_t> in_;
  size_t inPos_ = 0;
  bool endOfInput_ = false;
  bool aborted_ = false;
  // Stored bytes read so far; with remainder_ it forms the whole compressed size for the
  // percentage.
  int32_t progress_ = 0;
  Bytes out_;
  uint16_t window_ = 0;
  uint8_t pending_ = 0;
  int pendingCount_ = 0;
  Code codeLength_, literal_, distance_;
};

Outcome Plain(const Bytes& stored, int32_t compressedSize, int32_t expandedSize, int abortAt) {
  MemoryStream source(stored), target;
  PlainLh5Decoder decoder(target, source, compressedSize, abortAt);
  decoder.Decode(expandedSize);
  decoder.Finish();
  // Returns the output, the reports and how far the source was read.
  return {target.Data(), decoder.reports, source.Position()};
}

// buffered runs it as the engine does: the stored data read ahead in blocks that
// do not line up with the codec's chunks, the output produced straight into a
// write block (the target then lags behind, so reports record no target size).
Outcome Fast(const Bytes& stored, int32_t compressedSize, int32_t expandedSize, int abortAt, bool buffered = false) {
  MemoryStream source(stored), target;
  Outcome o;
  CodecRunOptions options;
  options.OnShowProgress = [&](int32_t& percent) {
    // Aborts at the same report number as the plain decoder, so both stop at the same point.
    if (static_cast<int>(o.reports.size()) + 1 == abortAt) percent = -1;
    o.reports.push_back({percent, buffered ? 0 : target.Size()});
  };
  if (buffered) {
    // Read-ahead blocks of 3000 and a write block of 3 * 8192 + 100 bytes line up with neither the
    // codec's chunks nor each other; the target is read only after Flush.
    ReadAheadStream ahead(source, compressedSize, 3000);
    WriteBehindStream behind(target, 3 * 8192 + 100);
    o.bitsPastEnd = RunCodec(behind, ahead, compressedSize, expandedSize, coLZH5, options).BitsPastEnd;
    behind.Flush();
  } else {
    o.bitsPastEnd = RunCodec(target, source, compressedSize, expandedSize, coLZH5, options).BitsPastEnd;
  }
  o.data = target.Data();
  o.sourcePosition = source.Position();
  return o;
}

// Only the percentages, for buffered runs, whose target sizes are not recorded.
std::vector<int32_t> Percents(const std::vector<Report>& reports) {
  std::vector<int32_t> p;
  for (const Report& r : reports) p.push_back(r.percent);
  return p;
}

TEST(Lh5Reference, SameBytesReportsAndStreamPosition) {
  Bytes text = TextBytes(150000, 41);
  Bytes random = RandomBytes(40000, 42);
  Bytes mixed = text;
  mixed.insert(mixed.end(), random.begin(), random.end());
  // A long run of one byte at the end gives the decoder long matches.
  mixed.insert(mixed.end(), 3000, 'z');
  struct Case {
    std::string name;
    Bytes data;
  };
  const Case cases[] = {{"text", text}, {"random", random}, {"mixed", mixed}};
  for (const Case& c : cases) {
    Bytes packed = Encode(coLZH5, c.data);
    const int32_t packedSize = static_cast<int32_t>(packed.size());
    const int32_t size = static_cast<int32_t>(c.data.size());
    // Keeps two thirds of the stored bytes while compressedSize still claims all of them, so the
    // decoder runs out of data.
    Bytes cut(packed.begin(), packed.begin() + packedSize * 2 / 3);
    struct Run {
      std::string name;
      const Bytes* stored;
      int32_t compressedSize;
      int abortAt;
    };
    // The last report's number is the count of 8192-byte reads, so 20000 stored bytes give (20000
    // + 8191) / 8192 = 3.
    const Run runs[] = {
        {"whole", &packed, packedSize, 0},
        {"stored data cut short", &cut, packedSize, 0},
        {"header says less", &packed, packedSize / 2 + 5, 0},
        {"abort at the second report", &packed, packedSize, 2},
        {"abort at the last report", &packed, packedSize, (packedSize + 8191) / 8192},
    };
    for (const Run& run : runs) {
      Outcome plain = Plain(*run.stored, run.compressedSize, size, run.abortAt);
      Outcome fast = Fast(*run.stored, run.compressedSize, size, run.abortAt);
      EXPECT_TRUE(SameOutput(fast, plain)) << c.name << ", " << run.name;
      // Every run but the whole one ends with reads past the stored data, aborted runs included,
      // since reading stops and zeros follow.
      EXPECT_EQ(fast.bitsPastEnd > 0, run.name != "whole")
          << c.name << ", " << run.name;
      EXPECT_TRUE(fast.reports == plain.reports) << c.name << ", " << run.name;
      EXPECT_EQ(fast.sourcePosition, plain.sourcePosition) << c.name << ", " << run.name;
      Outcome buffered = Fast(*run.stored, run.compressedSize, size, run.abortAt, true);
      EXPECT_TRUE(SameOutput(buffered, plain)) << c.name << ", " << run.name << ", buffered";
      EXPECT_EQ(Percents(buffered.reports), Percents(plain.reports)) << c.name << ", " << run.name << ", buffered";
      EXPECT_EQ(buffered.sourcePosition, plain.sourcePosition) << c.name << ", " << run.name << ", buffered";
      // Only the uncut, unaborted run with the true compressed size must give back the original
      // bytes.
      if (run.abortAt == 0 && run.stored == &packed && run.compressedSize == packedSize) {
        EXPECT_TRUE(fast.data == c.data) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace zub::testing
