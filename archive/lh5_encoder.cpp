/*
 * Reads the input in segments of up to kSegment bytes, storing each byte and its found matches in
 * the SegmentParser, which then picks the tokens for that segment. The tokens gather in a buffer
 * of kUnit * kUnitsPerBuffer entries, which the BlockWriter takes each time it fills and once more
 * before Finish. The finder's window and checksum and the parser's learnt prices carry over from
 * one segment to the next.
 */
#include "archive/lh5_encoder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "archive/codec_match_finder.h"
#include "archive/lh5_block_writer.h"
#include "archive/lh5_parser.h"

namespace zub {

using namespace lh5;

EncodeResult LH5Encode(Stream& input, int64_t inputSize, Stream& output) {
  auto finder = std::make_unique<MatchFinder<kDictionarySize, kLongestMatch>>(input, inputSize);
  auto writer = std::make_unique<BlockWriter>(output);
  auto parser = std::make_unique<SegmentParser>();
  std::vector<Token> tokens;
  std::vector<Token> parsed;
  tokens.reserve(kUnit * kUnitsPerBuffer);
  for (;;) {
    int n = 0;
    int searchFrom = 0;
    // searchFrom skips the search inside a match of at least kParseNice, where the count stays 0.
    int coveredUntil = 0;  // inside a fair match, a short look suffices
    while (n < kSegment) {
      finder->Fill();
      int lookahead = finder->Lookahead();
      if (lookahead == 0) break;
      parser->Bytes()[n] = finder->Cursor()[0];
      int count = 0;
      if (n >= searchFrom) {
        Match* m = parser->MatchesAt(n);
        // Inside a match of at least kCoveringLength the chain is cut to kCoveredChain.
        int chain = n < coveredUntil ? kCoveredChain : kParseChain;
        count = finder->FindAll(std::min(lookahead, kLongestMatch), chain, kParseNice, m, kMaxCandidates);
        if (count) {
          // The last of the found matches is read as the longest.
          int longest = m[count - 1].length;
          if (longest >= kParseNice) searchFrom = n + longest;
          if (longest >= kCoveringLength) coveredUntil = std::max(coveredUntil, n + longest);
        }
      }
      parser->SetCount(n, count);
      finder->Advance();
      ++n;
    }
    // A segment with no bytes means the finder had no lookahead left, so the input is done.
    if (n == 0) break;
    parsed.clear();
    parser->Parse(n, parsed);
    for (const Token& t : parsed) {
      tokens.push_back(t);
      if (tokens.size() == static_cast<size_t>(kUnit) * kUnitsPerBuffer) {
        writer->WriteTokens(tokens);
        tokens.clear();
      }
    }
  }
  // Sends what is left of the buffer, which may be empty, before the stream is finished.
  writer->WriteTokens(tokens);
  writer->Finish();
  EncodeResult result;
  result.PackedSize = writer->BytesWritten();
  result.Checksum = finder->Checksum();
  return result;
}

}  // namespace zub
