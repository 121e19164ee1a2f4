// The scratch mask of the pictures: a file name under the scratch root is masked wherever the
// title that shows it is cut, and nothing else on the row changes.
#include <gtest/gtest.h>

#include <string>

#include "screens/scenario.h"

namespace {

constexpr char Root[] = "/tmp/mpAb12Cd";
constexpr char Label[] = "[ File 1:  ";

// A one-row snapshot holding `text` from column 1, the rest blank.
ScreenSnapshot RowShot(const std::string& text) {
  ScreenSnapshot shot;
  shot.rows = 1;
  shot.cells.assign(80 * 2, 0x07);
  for (int x = 0; x < 80; ++x)
    shot.cells[x * 2] = static_cast<uint8_t>(x < static_cast<int>(text.size()) ? text[x] : ' ');
  return shot;
}

class PictureMask : public ::testing::Test {
 protected:
  void SetUp() override { SetPictureMask(Root); }
  void TearDown() override { SetPictureMask(""); }
};

// The title cut after every length of the name, from two characters to the whole name: the
// shown part of the root reads as the same part of the mask, the rest stays.
TEST_F(PictureMask, TitleCutAtAnyLength) {
  const std::string name = std::string(Root) + "/Suite.Test/a.bin";
  const std::string mask = ScratchMask;
  ASSERT_EQ(mask.size(), sizeof Root - 1);
  for (size_t cut = 2; cut <= name.size(); ++cut) {
    const std::string title = Label + name.substr(0, cut) + "[Value: $00]";
    const size_t masked = std::min(cut, mask.size());
    const std::string want =
        Label + mask.substr(0, masked) + name.substr(masked, cut - masked) + "[Value: $00]";
    EXPECT_EQ(RowText(MaskScratch(RowShot(title)), 1), want + std::string(80 - want.size(), ' '))
        << "cut after " << cut;
  }
}

// Text that only looks like a part of the root is left alone; the whole root is masked anywhere.
TEST_F(PictureMask, OnlyTheRootIsMasked) {
  const struct {
    std::string row, want;
  } cases[] = {
      {"a/tmp/x and /", "a/tmp/x and /"},
      {"x/tmp/mpAb12Cd/f", std::string("x") + ScratchMask + "/f"},
      {"/tmp/mpZZ", "<scratcZZ"},
      {"cp /tmp/mpAb12Cd/a /t", std::string("cp ") + ScratchMask + "/a <s"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RowText(MaskScratch(RowShot(c.row)), 1),
              c.want + std::string(80 - c.want.size(), ' '))
        << c.row;
}

}  // namespace
