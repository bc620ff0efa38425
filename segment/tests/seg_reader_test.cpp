#include "segment/seg_reader.h"

#include <gtest/gtest.h>

namespace zub {
namespace {

TEST(SegReaderProperties, AssignmentRules) {
  TSegSetReader r;
  EXPECT_EQ(r.SegBaseName(), "SegData");
}

}  // namespace
}  // namespace zub
