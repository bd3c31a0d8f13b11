// The Cell dock, driven with real keys and mouse clicks: what it shows for each kind of
// code, the hexadecimal field and what it refuses, each bit, the spin box, a selection, and that
// showing a cell never counts as an edit.
#include "mainwindow/TcellDockU.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failures: gtest finds this through the argument's namespace, Qt's global one.
void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

// Gives each test a fresh, shown dock whose two callbacks only record what they receive. Nothing
// here applies an edit back to the dock, so any change a test sees after typing or clicking was
// made by the dock itself.
class CellDock : public testing::Test {
 protected:
  // Showing the dock comes before any helper runs, because edtCode, spnBits and the boxes do not
  // exist until the first show and the helpers dereference them. The callbacks are set before
  // that, so a report sent while the fields are being built would be recorded too.
  void SetUp() override {
    Dock = std::make_unique<TCellDock>();
    Dock->OnCodeEdited = [this](std::int16_t code) { Codes.push_back(code); };
    Dock->OnBitsEdited = [this](int bits) { Bits.push_back(bits); };
    Dock->show();
    Dock->activateWindow();
    // Focus changes and key input depend on an active window. A fatal failure in SetUp makes gtest
    // skip the test body, so no test goes on without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Dock.get()));
  }

  // QTest types ASCII only; another character comes as a keyboard layout would send it.
  static void TypeCharacter(QWidget* target, QChar c) {
    if (c.unicode() < 128) {
      QTest::keyClick(target, c.toLatin1());
      return;
    }
    // The character travels in the event's text, not in its key code, which is where a line edit
    // looks for what to insert. sendEvent delivers synchronously, so both events can live on the
    // stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }

  // Replaces the hexadecimal field's text as the user would, and ends with Return or not.
  void TypeCode(const QString& text, bool confirm = true) {
    // Real focus is needed so that a later move to another widget counts as leaving the field. The
    // old text must be deleted first: the field holds four digits, so typing after a full "04A5"
    // would add nothing.
    Dock->edtCode->setFocus();
    QTest::keyClick(Dock->edtCode, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Dock->edtCode, Qt::Key_Delete);
    for (const QChar c : text) {
      TypeCharacter(Dock->edtCode, c);
    }
    if (confirm) {
      QTest::keyClick(Dock->edtCode, Qt::Key_Return);
    }
  }

  // A click on the box's tick square itself.
  void ClickBit(int bit) {
    QCheckBox* box = Dock->chkBits[bit];
    QStyleOptionButton option;
    // initFrom copies the box's rectangle and state, so the indicator rectangle comes out in the
    // box's own coordinates, as mouseClick expects. A disabled box ignores the click, which the
    // tests without editable bits rely on.
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
  }

  // Rebuilds the number from the boxes alone, so it can be checked independently of spnBits: boxes
  // 0 and 2 ticked give 1 | 4 = 5.
  int CheckedBits() const {
    int bits = 0;
    for (int i = 0; i < TCellDock::BitCount; ++i) {
      bits |= Dock->chkBits[i]->isChecked() ? 1 << i : 0;
    }
    return bits;
  }

  // Answers for the spin box and the boxes together. A box that disagrees with the spin box is
  // recorded as a non-fatal failure, so the return value speaks for the whole group only when no
  // such failure occurs.
  bool BitsEnabled() const {
    for (const QCheckBox* box : Dock->chkBits) {
      EXPECT_EQ(box->isEnabled(), Dock->spnBits->isEnabled());
    }
    return Dock->spnBits->isEnabled();
  }

  std::unique_ptr<TCellDock> Dock;
  // Reported codes in order. They are signed, so a typed FFFF arrives here as -1.
  std::vector<std::int16_t> Codes;
  // Reported bits in order. Each entry is the complete five-bit value after the edit, not just the
  // bit that changed.
  std::vector<int> Bits;
};

// The fields are built when the dock is first shown, so that a hidden dock costs the window's
// start nothing; what was shown while it was hidden is there once it opens.
TEST(CellDockHidden, BuildsItsFieldsWhenFirstShownWithWhatWasAskedMeanwhile) {
  TCellDock dock;
  dock.ShowCell(3, 4, 0x0465);
  dock.SetSelectionSize(6);
  // A null field shows that neither call above built anything; the dock has to remember the cell
  // and the selection size until it is shown.
  EXPECT_EQ(dock.edtCode, nullptr);
  dock.show();
  ASSERT_NE(dock.edtCode, nullptr);
  EXPECT_EQ(dock.lblCell->text(), "(3, 4)");
  EXPECT_EQ(dock.edtCode->text().toUpper(), "0465");
  EXPECT_TRUE(dock.edtCode->isEnabled());
  EXPECT_EQ(dock.lblDecimal->text(), "= 1125");
  // The low five bits of 0x0465 are 00101, hence 5 here and ticks on boxes 0 and 2 below.
  EXPECT_EQ(dock.spnBits->value(), 5);
  EXPECT_TRUE(dock.chkBits[0]->isChecked());
  EXPECT_TRUE(dock.chkBits[2]->isChecked());
  EXPECT_FALSE(dock.chkBits[1]->isChecked());
  EXPECT_FALSE(dock.lblSelection->isHidden());
  EXPECT_EQ(dock.lblSelection->text(), "applies to 6 cells");

  TCellDock empty;
  empty.ShowNoCell();
  empty.show();
  EXPECT_EQ(empty.lblCell->text(), "none");
  EXPECT_TRUE(empty.edtCode->text().isEmpty());
  EXPECT_FALSE(empty.edtCode->isEnabled());
  EXPECT_TRUE(empty.lblSelection->isHidden());
}

// LowBits is what both the boxes and the spin box must show. It is 0 wherever BitsApply is false,
// even if the code's own low bits are set, as in 0x3005.
struct TShownCase {
  std::int16_t Code;
  const char *Hex, *Decimal, *Shows;
  bool BitsApply;
  int LowBits;
};

class CellDockShows : public CellDock, public testing::WithParamInterface<TShownCase> {};

TEST_P(CellDockShows, EveryFormOfTheCode) {
  const TShownCase& c = GetParam();
  Dock->ShowCell(12, 34, c.Code);
  EXPECT_EQ(Dock->windowTitle(), "Cell");
  EXPECT_EQ(Dock->lblCell->text(), "(12, 34)");
  EXPECT_EQ(Dock->edtCode->text(), c.Hex);
  EXPECT_TRUE(Dock->edtCode->isEnabled());
  EXPECT_EQ(Dock->lblDecimal->text(), c.Decimal);
  EXPECT_EQ(Dock->lblShows->text(), c.Shows);
  EXPECT_EQ(BitsEnabled(), c.BitsApply);
  EXPECT_EQ(CheckedBits(), c.LowBits);
  EXPECT_EQ(Dock->spnBits->value(), c.LowBits);
}

// Below 0x3000 a code is tile * 32 + bits: 0x04A5 is 37 * 32 + 5, and 0x2FFF is the last one, 383
// * 32 + 31. From 0x3000 the offset is added to 384, so 0x3005 is object 389 and 0x305F is object
// 479, the last before "no tile". The decimal text reads the code as unsigned, so -1 shows as
// 65535.
INSTANTIATE_TEST_SUITE_P(
    CellDock, CellDockShows,
    testing::Values(TShownCase{0x04A5, "04A5", "= 1189", "background tile 37", true, 5},
                    TShownCase{0, "0000", "= 0", "background tile 0", true, 0},
                    TShownCase{0x2FFF, "2FFF", "= 12287", "background tile 383", true, 31},
                    TShownCase{0x3005, "3005", "= 12293", "object 389", false, 0},
                    TShownCase{0x305F, "305F", "= 12383", "object 479", false, 0},
                    TShownCase{0x3060, "3060", "= 12384", "no tile", false, 0},
                    TShownCase{-1, "FFFF", "= 65535", "no tile", false, 0}));

TEST_F(CellDock, ShowsNoCellWithNothingToEdit) {
  // Showing a cell with bits set first gives ShowNoCell something to clear.
  Dock->ShowCell(1, 2, 0x04A5);
  Dock->ShowNoCell();
  EXPECT_EQ(Dock->lblCell->text(), "none");
  EXPECT_EQ(Dock->edtCode->text(), "");
  EXPECT_FALSE(Dock->edtCode->isEnabled());
  EXPECT_EQ(Dock->lblShows->text(), "");
  EXPECT_FALSE(BitsEnabled());
  EXPECT_EQ(CheckedBits(), 0);
  ClickBit(0);
  EXPECT_TRUE(Bits.empty());
}

TEST_F(CellDock, ShowingCellsIsNoEdit) {
  for (const std::int16_t code : {0x04A5, 0x0000, 0x3005, -1, 0x001F, 0x0020}) {
    Dock->ShowCell(3, 4, static_cast<std::int16_t>(code));
    // The low three bits serve as varied selection sizes: 5, 0, 5, 7, 7 and 0 for the codes in the
    // list.
    Dock->SetSelectionSize(code & 7);
  }
  Dock->ShowNoCell();
  Dock->ShowCell(5, 6, 0x1234);
  EXPECT_TRUE(Codes.empty());
  EXPECT_TRUE(Bits.empty());
}

struct TTypedCase {
  const char* Typed;
  std::int16_t Code;
  const char* Shown;
};

class CellDockTyped : public CellDock, public testing::WithParamInterface<TTypedCase> {};

TEST_P(CellDockTyped, ReturnReportsTheCodeAndShowsIt) {
  Dock->ShowCell(0, 0, 0x04A5);
  TypeCode(GetParam().Typed);
  // Comparing the whole vector also proves that Return reports exactly once.
  EXPECT_EQ(Codes, std::vector<std::int16_t>{GetParam().Code});
  EXPECT_EQ(Dock->edtCode->text(), GetParam().Shown);
  // The cast matches the unsigned display: 8000 is reported as -32768 but shown as 32768.
  EXPECT_EQ(Dock->lblDecimal->text(),
            "= " + QString::number(static_cast<std::uint16_t>(GetParam().Code)));
  EXPECT_TRUE(Bits.empty());
}

INSTANTIATE_TEST_SUITE_P(CellDock, CellDockTyped,
                         testing::Values(TTypedCase{"3a0f", 0x3A0F, "3A0F"},
                                         TTypedCase{"FFFF", -1, "FFFF"},
                                         TTypedCase{"8000", -32768, "8000"},
                                         TTypedCase{"7", 7, "0007"}, TTypedCase{"0000", 0, "0000"},
                                         // A fifth digit does not go in.
                                         TTypedCase{"123456", 0x1234, "1234"}));

TEST_F(CellDock, AnEditedCodeDecidesWhatTheBitsApplyTo) {
  Dock->ShowCell(0, 0, 0x04A5);
  // No ShowCell follows the typing, so the description and the enabled state must come from the
  // dock's own handling of the edit.
  TypeCode("3005");
  EXPECT_EQ(Dock->lblShows->text(), "object 389");
  EXPECT_FALSE(BitsEnabled());
  // 0x0021 is 1 * 32 + 1, so it gives tile 1 with bit 0 set.
  TypeCode("0021");
  EXPECT_EQ(Dock->lblShows->text(), "background tile 1");
  EXPECT_TRUE(BitsEnabled());
  EXPECT_EQ(CheckedBits(), 1);
}

struct TRefusedCase {
  const char *Name, *Typed;
};

class CellDockRefuses : public CellDock, public testing::WithParamInterface<TRefusedCase> {};

TEST_P(CellDockRefuses, TextThatIsNoCodeAndTurnsTheFieldBack) {
  Dock->ShowCell(0, 0, 0x04A5);
  const QString typed = QString::fromUtf8(GetParam().Typed);
  TypeCode(typed, false);
  // The text has to get into the field first; otherwise the checks below would pass without the
  // refusal on Return being tested.
  ASSERT_EQ(Dock->edtCode->text(), typed);
  QTest::keyClick(Dock->edtCode, Qt::Key_Return);
  EXPECT_TRUE(Codes.empty());
  EXPECT_EQ(Dock->edtCode->text(), "04A5");
  EXPECT_EQ(Dock->lblDecimal->text(), "= 1189");
}

// Signs and a 0x prefix are listed because ordinary number parsing, such as QString::toInt with
// base 16, would accept them. The names become part of the test names, so they must be unique and
// purely alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    CellDock, CellDockRefuses,
    testing::Values(TRefusedCase{"Nothing", ""}, TRefusedCase{"NoHexDigit", "12G4"},
                    TRefusedCase{"Minus", "-1"}, TRefusedCase{"Plus", "+12"},
                    TRefusedCase{"Prefix", "0x1"}, TRefusedCase{"Space", "1 2"},
                    TRefusedCase{"NotAscii", "\xc3\xa9"}),
    [](const testing::TestParamInfo<TRefusedCase>& info) { return std::string(info.param.Name); });

TEST_F(CellDock, LeavingTheFieldWithoutReturnDropsTheText) {
  Dock->ShowCell(0, 0, 0x04A5);
  TypeCode("1234", false);
  // Moving the focus inside the active window is what makes the field lose it and restore the
  // shown code.
  Dock->spnBits->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Codes.empty());
  EXPECT_EQ(Dock->edtCode->text(), "04A5");
}

TEST_F(CellDock, ShowingTheSameCellAgainKeepsWhatIsTyped) {
  Dock->ShowCell(2, 3, 0x04A5);
  TypeCode("12", false);
  // Position and code both match what is already shown, so a refresh by the owner must not wipe
  // out half-typed text.
  Dock->ShowCell(2, 3, 0x04A5);
  EXPECT_EQ(Dock->edtCode->text(), "12");
  QTest::keyClick(Dock->edtCode, Qt::Key_Return);
  EXPECT_EQ(Codes, std::vector<std::int16_t>{0x0012});
  // Another cell, or a code changed under the field, replaces the typing.
  TypeCode("34", false);
  Dock->ShowCell(2, 4, 0x0012);
  EXPECT_EQ(Dock->edtCode->text(), "0012");
  TypeCode("56", false);
  // Same position as before but a different code, which alone is enough to discard the typing.
  Dock->ShowCell(2, 4, 0x0013);
  EXPECT_EQ(Dock->edtCode->text(), "0013");
}

TEST_F(CellDock, EachBitBoxGivesItsBit) {
  for (int bit = 0; bit < TCellDock::BitCount; ++bit) {
    SCOPED_TRACE("bit " + std::to_string(bit));
    Bits.clear();
    // Starts each round from a code whose low five bits are all clear, so the click yields a
    // single bit: bit 4 gives 16 and the text 04B0.
    Dock->ShowCell(0, 0, 0x04A0);
    ClickBit(bit);
    EXPECT_EQ(Bits, std::vector<int>{1 << bit});
    EXPECT_EQ(Dock->spnBits->value(), 1 << bit);
    // A single cell takes the bits at once.
    EXPECT_EQ(Dock->edtCode->text(),
              QString("%1").arg(0x04A0 | 1 << bit, 4, 16, QChar('0')).toUpper());
    ClickBit(bit);
    EXPECT_EQ(Bits, (std::vector<int>{1 << bit, 0}));
    EXPECT_EQ(Dock->edtCode->text(), "04A0");
  }
}

TEST_F(CellDock, ABitBoxKeepsTheOtherBits) {
  Dock->ShowCell(0, 0, 0x04B5);  // bits 10101
  // From 21, setting bit 1 gives 23, then clearing bit 4 gives 7; each report carries the
  // untouched bits along.
  ClickBit(1);
  ClickBit(4);
  EXPECT_EQ(Bits, (std::vector<int>{0b10111, 0b00111}));
  EXPECT_EQ(Dock->spnBits->value(), 0b00111);
}

TEST_F(CellDock, TheSpinBoxGivesTheBitsOnceConfirmed) {
  Dock->ShowCell(0, 0, 0x04A5);
  Dock->spnBits->setFocus();
  // A step by key counts as an edit immediately, unlike typed digits: 5 becomes 6 and is reported
  // without Return.
  QTest::keyClick(Dock->spnBits, Qt::Key_Up);
  EXPECT_EQ(Bits, std::vector<int>{6});
  QTest::keyClick(Dock->spnBits, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Dock->spnBits, "17");
  // Typing is no edit yet; Return makes it one, and only the value typed.
  EXPECT_EQ(Bits, std::vector<int>{6});
  QTest::keyClick(Dock->spnBits, Qt::Key_Return);
  EXPECT_EQ(Bits, (std::vector<int>{6, 17}));
  EXPECT_EQ(CheckedBits(), 17);
  // The tile part stays and only the low five bits are replaced: 0x04A0 | 17 is 0x04B1.
  EXPECT_EQ(Dock->edtCode->text(), "04B1");
  // Beyond 31 the spin box stays at 31.
  QTest::keyClick(Dock->spnBits, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Dock->spnBits, "31");
  QTest::keyClick(Dock->spnBits, Qt::Key_Return);
  QTest::keyClick(Dock->spnBits, Qt::Key_Up);
  // The last Up leaves the value at 31, and an unchanged value is not reported again.
  EXPECT_EQ(Bits, (std::vector<int>{6, 17, 31}));
}

TEST_F(CellDock, ObjectsHaveNoBitsToClick) {
  Dock->ShowCell(0, 0, 0x3005);
  ClickBit(2);
  // The spin box is disabled for an object code, so the key must neither change it nor cause a
  // report.
  QTest::keyClick(Dock->spnBits, Qt::Key_Up);
  EXPECT_TRUE(Bits.empty());
  EXPECT_EQ(Dock->edtCode->text(), "3005");
}

TEST_F(CellDock, ASelectionTakesTheBitsAndSaysSo) {
  Dock->ShowCell(0, 0, 0x04A0);
  EXPECT_FALSE(Dock->lblSelection->isVisible());
  Dock->SetSelectionSize(6);
  EXPECT_TRUE(Dock->lblSelection->isVisible());
  EXPECT_EQ(Dock->lblSelection->text(), "applies to 6 cells");
  ClickBit(3);
  EXPECT_EQ(Bits, std::vector<int>{8});
  // The shown cell changes when the owner has applied the bits and shows it again.
  EXPECT_EQ(Dock->edtCode->text(), "04A0");
  // The boxes follow the click at once, although the code field still shows the old code.
  EXPECT_EQ(CheckedBits(), 8);
  // A selection of one cell counts as no selection, so the note disappears.
  Dock->SetSelectionSize(1);
  EXPECT_FALSE(Dock->lblSelection->isVisible());
}

}  // namespace
