#include "platform/Timageu.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <functional>
#include <string>

namespace {

// An image whose picture is said to be drawn elsewhere: the drawing is finished, once, before
// anything reads, writes, shows or replaces the picture.
struct TUseCase {
  const char* Name;
  std::function<void(TImage&)> Use;
};

void PrintTo(const TUseCase& c, std::ostream* os) {
  *os << c.Name;
}

class PendingDrawing : public testing::TestWithParam<TUseCase> {
 protected:
  void SetUp() override {
    Image.SetBounds(0, 0, 64, 48);
    Image.FinishBeforeUse([this] {
      ++Finished;
      // What the drawing would have drawn, so that a use before it would be seen.
      Image.Canvas().Pen.Color = 0x123456;
    });
  }

  TImage Image;
  int Finished = 0;
};

TEST_P(PendingDrawing, IsFinishedOnceBeforeTheFirstUse) {
  GetParam().Use(Image);
  EXPECT_EQ(Finished, 1);
  GetParam().Use(Image);
  Image.Canvas();
  EXPECT_EQ(Finished, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, PendingDrawing,
    testing::Values(TUseCase{"Picture", [](TImage& image) { image.Picture(); }},
                    TUseCase{"Canvas",
                             [](TImage& image) { EXPECT_EQ(image.Canvas().Pen.Color, 0x123456); }},
                    TUseCase{"ConstCanvas",
                             [](TImage& image) {
                               const TImage& shown = image;
                               EXPECT_EQ(shown.Canvas().Pen.Color, 0x123456);
                             }},
                    TUseCase{"Painted", [](TImage& image) { image.grab(); }},
                    TUseCase{"Resized", [](TImage& image) { image.SetBounds(0, 0, 32, 16); }},
                    TUseCase{"Replaced",
                             [](TImage& image) {
                               QImage picture(8, 8, QImage::Format_RGB32);
                               picture.fill(Qt::red);
                               image.SetPicture(picture);
                             }}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PendingDrawing, ForgottenIsNeverFinished) {
  Image.FinishBeforeUse(nullptr);
  Image.Picture();
  Image.grab();
  EXPECT_EQ(Finished, 0);
}

}  // namespace
