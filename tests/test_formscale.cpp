/*
 * Checks how a form designed for one font is scaled to the font it really gets. The first tests
 * take the scale alone: its two factors, from the font's character width and line height, then the
 * rounding of numbers, points, sizes and rectangles. The later ones hand a small form to a scaler,
 * which records the designed geometry once and on each Apply lays it out for the form's current
 * font. Expected positions are computed with the scaler's own scale, so those tests rest on the
 * arithmetic checked before them.
 */
#include "DesignFont.h"
#include "platform/Tformscaleu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

struct TMetricsCase {
  int AverageCharWidth, LineHeight;
  double X, Y;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TMetricsCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TMetricsCase& c, std::ostream* os) {
  *os << c.AverageCharWidth << " x " << c.LineHeight;
}

class DesignScaleMetrics : public testing::TestWithParam<TMetricsCase> {};

// The scale counts as the design's only when both factors are 1, so a font that is wider but no
// taller still scales.
TEST_P(DesignScaleMetrics, IsTheRatioToTheDesignFontButNeverBelowOne) {
  const auto& c = GetParam();
  const TDesignScale scale = TDesignScale::ForMetrics(c.AverageCharWidth, c.LineHeight);
  EXPECT_DOUBLE_EQ(scale.X(), c.X);
  EXPECT_DOUBLE_EQ(scale.Y(), c.Y);
  EXPECT_EQ(scale.IsDesign(), c.X == 1.0 && c.Y == 1.0);
}

// The design font measures 5 by 13, and each direction is held at 1 by itself: 7 by 9 gives 7 / 5
// = 1.4 across, while 9 / 13 is raised to 1.
INSTANTIATE_TEST_SUITE_P(
    FormScale, DesignScaleMetrics,
    testing::Values(TMetricsCase{5, 13, 1.0, 1.0}, TMetricsCase{6, 13, 1.2, 1.0},
                    TMetricsCase{8, 19, 1.6, 19.0 / 13}, TMetricsCase{5, 26, 1.0, 2.0},
                    // Smaller fonts fit into the design as it is.
                    TMetricsCase{4, 10, 1.0, 1.0}, TMetricsCase{7, 9, 1.4, 1.0},
                    // A font that measures nothing is no reason to shrink or blow up a form.
                    TMetricsCase{0, 0, 1.0, 1.0}, TMetricsCase{-3, -1, 1.0, 1.0}));

TEST(DesignScale, RoundsEachDesignedNumberToTheNearestPixel) {
  const TDesignScale scale = TDesignScale::ForMetrics(6, 19);  // 1.2 across, 1.4615... down
  EXPECT_EQ(scale.ScaleX(46), 55);                             // 55.2
  EXPECT_EQ(scale.ScaleX(73), 88);                             // 87.6
  EXPECT_EQ(scale.ScaleY(13), 19);
  EXPECT_EQ(scale.ScaleY(0), 0);
  EXPECT_EQ(scale.Scale(QPoint(120, 16)), QPoint(144, 23));
  EXPECT_EQ(scale.Scale(QRect(8, 16, 161, 17)), QRect(10, 23, 193, 25));
  EXPECT_EQ(scale.Scale(QSize(191, 139)), QSize(229, 203));
}

TEST(DesignScale, KeepsNoLimitUnlimited) {
  // Both factors are 2 here, so doubling a limit of QWIDGETSIZE_MAX would go past what Qt accepts
  // as a widget's largest size.
  const TDesignScale scale = TDesignScale::ForMetrics(10, 26);
  EXPECT_EQ(scale.Scale(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)),
            QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_EQ(scale.Scale(QSize(0, 0)), QSize(0, 0));
  // A limit that scaling would carry past no-limit is no limit.
  EXPECT_EQ(scale.Scale(QSize(QWIDGETSIZE_MAX - 1, 10)), QSize(QWIDGETSIZE_MAX, 20));
}

TEST(DesignScale, AtTheDesignFontEveryNumberHolds) {
  // Everything below assumes that this font really measures 5 by 13 on the machine; if not, the
  // test stops here instead of failing at each number.
  ASSERT_TRUE(HasDesignMetrics(DesignMetricsFont()));
  const TDesignScale scale = TDesignScale::ForFont(DesignMetricsFont());
  EXPECT_TRUE(scale.IsDesign());
  for (const int designed : {0, 1, 13, 17, 46, 161, 191, 236}) {
    EXPECT_EQ(scale.ScaleX(designed), designed);
    EXPECT_EQ(scale.ScaleY(designed), designed);
  }
  QWidget form;
  form.setFont(DesignMetricsFont());
  EXPECT_EQ(ScaleDesignedX(161, form), 161);
  EXPECT_EQ(ScaleDesignedY(139, form), 139);
}

TEST(DesignScale, ALargerFontScalesBothWays) {
  QWidget form;
  form.setFont(QFont("DejaVu Sans", 12));
  const QFontMetrics metrics = form.fontMetrics();
  const TDesignScale scale = TDesignScale::Of(form);
  EXPECT_DOUBLE_EQ(scale.X(), metrics.averageCharWidth() / 5.0);
  EXPECT_DOUBLE_EQ(scale.Y(), metrics.height() / 13.0);
  EXPECT_GT(scale.X(), 1.0);
  EXPECT_GT(scale.Y(), 1.0);
  EXPECT_EQ(ScaleDesignedX(100, form), scale.ScaleX(100));
  EXPECT_EQ(ScaleDesignedY(100, form), scale.ScaleY(100));
}

// A form of a caption, a captionless child, a child placed by a layout.
struct TTestForm {
  QWidget Form;
  // The children are made with Form or Managed as parent, so those must be declared before them;
  // the parents also delete them, and nothing here needs a destructor.
  QCheckBox* Check = new QCheckBox("Remember Window Positions", &Form);
  QWidget* Plain = new QWidget(&Form);
  QWidget* Managed = new QWidget(&Form);
  QLabel* InLayout = new QLabel("Laid out", Managed);

  TTestForm() {
    Form.setFont(DesignMetricsFont());
    Form.resize(191, 139);
    // Sets the minimum and maximum width both to 191 but leaves the height unlimited, so the form
    // has one limit that must scale and one that must not.
    Form.setFixedWidth(191);
    Check->setGeometry(8, 16, 20, 17);  // far too narrow for its caption even at the design font
    Plain->setGeometry(92, 12, 22, 22);
    Managed->setGeometry(4, 48, 100, 40);
    auto* layout = new QVBoxLayout(Managed);
    layout->addWidget(InLayout);
  }
};

TEST(FormScaler, ScalesTheRecordedGeometryForTheFontAndBack) {
  TTestForm t;
  TFormScaler scaler;
  EXPECT_FALSE(scaler.IsRecorded());
  scaler.Apply();  // nothing recorded yet: nothing moves
  EXPECT_EQ(t.Plain->geometry(), QRect(92, 12, 22, 22));
  scaler.Record(t.Form);
  EXPECT_TRUE(scaler.IsRecorded());

  t.Form.setFont(QFont("DejaVu Sans", 12));
  scaler.Apply();
  const TDesignScale& scale = scaler.Scale();
  // With a scale of 1 the checks below would pass even if Apply moved nothing.
  ASSERT_FALSE(scale.IsDesign());
  EXPECT_EQ(t.Plain->geometry(), scale.Scale(QRect(92, 12, 22, 22)));
  EXPECT_EQ(t.Managed->geometry(), scale.Scale(QRect(4, 48, 100, 40)));
  EXPECT_EQ(t.Form.size(), scale.Scale(QSize(191, 139)));
  EXPECT_EQ(t.Form.minimumWidth(), scale.ScaleX(191));
  EXPECT_EQ(t.Form.maximumWidth(), scale.ScaleX(191));
  EXPECT_EQ(t.Form.maximumHeight(), QWIDGETSIZE_MAX);
  // Scaled, a caption gets the width it needs; the height stays the scaled one.
  EXPECT_EQ(t.Check->width(), t.Check->sizeHint().width());
  EXPECT_EQ(t.Check->pos(), scale.Scale(QPoint(8, 16)));
  EXPECT_EQ(t.Check->height(), scale.ScaleY(17));

  // The way back must start from the recorded numbers, not the current ones: the check box was
  // widened to fit its caption, and dividing that width would not give 20 again.
  t.Form.setFont(DesignMetricsFont());
  scaler.Apply();
  EXPECT_TRUE(scaler.Scale().IsDesign());
  EXPECT_EQ(t.Form.size(), QSize(191, 139));
  EXPECT_EQ(t.Check->geometry(), QRect(8, 16, 20, 17)) << "at the design font the design holds";
  EXPECT_EQ(t.Plain->geometry(), QRect(92, 12, 22, 22));
  EXPECT_EQ(t.Managed->geometry(), QRect(4, 48, 100, 40));
}

TEST(FormScaler, LeavesWidgetsOfALayoutAndGoneWidgetsAlone) {
  TTestForm t;
  TFormScaler scaler;
  scaler.Record(t.Form);
  // Deleting a child takes it out of Form's children, so Form won't delete it again, but t.Plain
  // dangles from here on.
  delete t.Plain;
  t.Form.setFont(QFont("DejaVu Sans", 12));
  scaler.Apply();  // the deleted child must not be touched
  // Runs the layout now; otherwise it would wait for an event loop that this test doesn't run.
  t.Managed->layout()->activate();
  const QRect laidOut = t.InLayout->geometry();
  // A rectangle set by hand shows whether the scaler writes to this label. The font stays the
  // same, so the second Apply gives Managed the size it already has and no resize sets the layout
  // going.
  t.InLayout->setGeometry(1, 1, 5, 5);
  scaler.Apply();
  EXPECT_EQ(t.InLayout->geometry(), QRect(1, 1, 5, 5)) << "its layout places it, not the scaler";
  EXPECT_NE(laidOut, QRect(1, 1, 5, 5));
}

}  // namespace
