/*
 * Checks the rules of parameter blocks: a block owns a copy of what it was made from, reports its
 * size, and is released through FreeParamBlock, which also accepts null and runs an object's
 * destructor.
 */
#include "core/param_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(ApigateBlocks, FlatBlocksCopyTheirArgument) {
  void* number = NewIntBlock(-7);
  EXPECT_EQ(ParamBlockSize(number), 4u);
  int32_t value = 0;
  std::memcpy(&value, number, 4);
  EXPECT_EQ(value, -7);
  FreeParamBlock(number);

  char text[] = "abc";
  void* copy = NewTextBlock(text);
  text[0] = 'z';
  EXPECT_STREQ(static_cast<char*>(copy), "abc");
  // Three characters and the terminator: 3 + 1 = 4.
  EXPECT_EQ(ParamBlockSize(copy), 4u);
  FreeParamBlock(copy);
  EXPECT_EQ(NewTextBlock(nullptr), nullptr);

  void* zero = NewCopyBlock(nullptr, 16);
  const unsigned char zeros[16] = {};
  EXPECT_EQ(std::memcmp(zero, zeros, 16), 0);
  FreeParamBlock(zero);
  FreeParamBlock(nullptr);
}

TEST(ApigateBlocks, ObjectBlocksDestroyTheirMembers) {
  struct Holder {
    std::string text;
    std::shared_ptr<int> watched;
  };
  auto watched = std::make_shared<int>(1);
  Holder* block = NewObjectBlock(Holder{std::string(100, 'x'), watched});
  // One owner is the local pointer, the other the block's member; the temporary Holder is already
  // gone.
  EXPECT_EQ(watched.use_count(), 2);
  EXPECT_EQ(block->text.size(), 100u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
  FreeParamBlock(block);
  EXPECT_EQ(watched.use_count(), 1);
}

}  // namespace
