/*
 * Decodes one member's stored data by its method's coding kind, tests its sum against the header
 * and sizes its target's write block. DecodeMemberData copies stored members, runs coded ones
 * through RunCodec with the key and scrambling, and hands application ones to OnExpand;
 * CheckMemberSum then judges its result.
 */
#include "archive/member_decoder.h"

#include <algorithm>

#include "archive/arc_methods.h"
#include "archive/codec_io.h"
#include "archive/codec_run.h"

namespace zub {

namespace {

const char kInvalidKeyText[] = "File locked -- valid key required";

}  // namespace

MemberDecodeResult DecodeMemberData(Stream& target, Stream& stored, const TMemberHeader& header,
                                    const MemberDecodeOptions& options) {
  MemberDecodeResult result;
  // The lock test comes before the method lookup, so nothing is read without a key.
  if (header.Method != coNone && header.Lock > 0 && options.Key == 0) throw EInvalidKey(kInvalidKeyText);
  const CompressionMethod* method = FindMethod(header.Method);
  // An unknown method leaves Sum 0 and Produced -1.
  if (!method) return result;
  switch (method->Coding) {
    case MethodCoding::Stored: {
      // A negative CompressedSize copies nothing.
      const EncodeResult copied = StoreBytes(stored, std::max(header.CompressedSize, 0), target);
      result.Sum = copied.Checksum;
      result.Produced = copied.PackedSize;
      break;
    }
    case MethodCoding::Coded: {
      CodecRunOptions run;
      // Only Lock 2 scrambles the data; Lock 1 carries the key in the stored sum alone.
      run.Scrambled = header.Lock == 2;
      run.Key = options.Key;
      run.OnShowProgress = options.OnShowProgress;
      run.YieldTimeSlice = options.YieldTimeSlice;
      try {
        const CodecRunResult decoded =
            RunCodec(target, stored, header.CompressedSize, header.ExpandedSize, method->Method, run);
        result.Sum = decoded.Sum;
        result.Produced = decoded.Produced;
        result.BitsPastEnd = decoded.BitsPastEnd;
        result.BitsUnused = decoded.BitsUnused;
      } catch (const ELZHBadDecodeTable&) {
        // For a locked member, damaged code lengths are reported as a wrong key.
        if (header.Lock > 0) throw EInvalidKey(kInvalidKeyText);
        throw;
      }
      break;
    }
    case MethodCoding::Application:
      if (options.OnExpand) {
        int32_t sum = 0;
        options.OnExpand(target, stored, header.CompressedSize, header.ExpandedSize, options.MethodId, sum);
        result.Sum = static_cast<uint32_t>(sum);
      }
      break;
  }
  return result;
}

void CheckMemberSum(const TMemberHeader& header, const MemberDecodeResult& decoded, int32_t key) {
  if (header.Method == coNone) return;
  const uint32_t stored = static_cast<uint32_t>(header.Checksum);
  const uint32_t computed = decoded.Sum;
  // Bits read past the stored data fail the sum test even when the sum matches.
  const bool whole = decoded.BitsPastEnd == 0;
  if (whole && computed == stored) return;
  if (header.Lock > 0) {
    // The locked sum is the byte sum plus the key, wrapping modulo 2^32: sum 1000 with key 5
    // passes against a stored 1005.
    if (whole && computed + static_cast<uint32_t>(key) == stored) return;
    throw EInvalidKey(kInvalidKeyText);
  }
  throw EBadChecksum("Bad checksum during expansion -- data may be invalid");
}

int32_t MemberWriteBlock(int32_t expandedSize) {
  // Rounds up to whole chunks: two and a half chunks give 3, and size 0 still gets 1 after the
  // clamp.
  const int32_t chunks = expandedSize / kCodecChunkSize + (expandedSize % kCodecChunkSize != 0);
  return std::clamp(chunks, 1, WriteBehindStream::kDefaultBlock / kCodecChunkSize) * kCodecChunkSize;
}

}  // namespace zub
