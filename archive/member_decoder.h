// The one decoder of a member's stored data: the expansion writes files with
// it, the segment reader its scan lists, zub tests and extracts with it. What
// it does with locks, keys and methods is the setup program's rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/arc_format.h"
#include "base/stream.h"

namespace zub {

struct MemberDecodeOptions {
  int32_t Key = 0;                       // 0: no key; locked coded members cannot be decoded
  TShowProgressEvent OnShowProgress;     // may answer -1 to abort the member
  std::function<void()> YieldTimeSlice;  // after each input buffer of a codec run
  TExpandEvent OnExpand;                 // decodes coCustom members
  std::string MethodId;                  // the archive's, handed to OnExpand
};

struct MemberDecodeResult {
  uint32_t Sum = 0;        // the sum of the bytes written (OnExpand's answer for coCustom)
  int64_t Produced = -1;   // bytes written; -1 where OnExpand wrote them
  // How a coded stream ended against the stored data (CodecRunResult): bits
  // taken beyond it, and stored bits never used.
  int64_t BitsPastEnd = 0;
  int64_t BitsUnused = 0;
};

// Decodes one member from stored (at its first stored byte) into target by its
// method: coNone is copied, coded methods run their decoder (unscrambled with
// the key when Lock is 2), coCustom goes to OnExpand, methods outside the table
// write nothing. Raises EInvalidKey before reading anything when a member other
// than coNone is locked and there is no key, and for damaged code lengths of a locked
// member; ELZHBadDecodeTable for those of an unlocked one; EReadError when the
// stored data of coNone ends early.
MemberDecodeResult DecodeMemberData(Stream& target, Stream& stored, const TMemberHeader& header,
                                    const MemberDecodeOptions& options);

// The expansion's test of a decoded member's sum: nothing for coNone, whose sum
// is never tested; for a locked member the stored sum carries the key.
// EBadChecksum or EInvalidKey when it fails. A coded stream that needed bits
// beyond the member's stored data fails it whatever the sum: the zero bits it
// read there can make up output (zero bytes, for one) that the sum does not see.
void CheckMemberSum(const TMemberHeader& header, const MemberDecodeResult& decoded, int32_t key);

// The write block for a member's target file: whole codec chunks, no more than
// the member fills and no more than the default block, so that a member is
// written with as few system calls as its size allows.
int32_t MemberWriteBlock(int32_t expandedSize);

}  // namespace zub
