/*
 * Tests the about box in two setups: at a fixed design font, where positions can be checked to the
 * pixel, and at other fonts, where only the order and fit of its parts are checked. Input goes in
 * as synthetic mouse and key events rather than through a real pointer. The modal tests either let
 * a dialog script act while the box is up or queue an action before the box enters its own event
 * loop. The palette note tests build on the same designed geometry, since a shown note shifts the
 * button and the lower edge by the same amount.
 */
#include "DesignFont.h"
#include "DialogScript.h"
#include "mainwindow/AboutFormU.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

namespace {

// The box at the design font's proportions, where every designed pixel holds.
class TDesignedAboutForm : public TAboutForm {
 public:
  TDesignedAboutForm() {
    setFont(DesignMetricsFont());
    // The check does not stop the test, so without the font this message appears beside the pixel
    // mismatches it explains.
    EXPECT_TRUE(HasDesignMetrics(font())) << "DejaVu Sans Condensed is not installed";
  }
};

// A button counts a click only when a release follows a press inside it, so both are sent.
// sendEvent returns after the handlers have run, so callers can check the effect at once. The
// release names the left button as its cause but reports no button as still held.
void Click(QWidget& widget) {
  const QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, inside, widget.mapToGlobal(inside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, inside, widget.mapToGlobal(inside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

TEST(AboutForm, IsAnOrdinaryResizableWindowAtItsDesignedPlace) {
  TDesignedAboutForm form;
  EXPECT_EQ(form.windowTitle(), "About MAPWRIGHT");
  EXPECT_EQ(form.geometry(), QRect(192, 107, 236, 154));
  // A window of fixed size has equal minimum and maximum sizes, so a difference shows it can be
  // resized.
  EXPECT_NE(form.minimumSize(), form.maximumSize());
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.font().pointSize(), 8);
}

struct TLabelCase {
  const char* Name;
  QPoint Position;
};

// GoogleTest finds this by argument type and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const TLabelCase& c, std::ostream* os) {
  *os << c.Name;
}

class AboutLabels : public testing::TestWithParam<TLabelCase> {};

TEST_P(AboutLabels, SitAtTheirPlaceSizedToTheirText) {
  TDesignedAboutForm form;
  // The lookup goes by object name, so the case names must match those the form gives its labels.
  auto* label = form.findChild<QLabel*>(GetParam().Name);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pos(), GetParam().Position);
  EXPECT_EQ(label->size(), label->sizeHint());
  EXPECT_FALSE(label->text().isEmpty());
  EXPECT_LE(label->geometry().right(), form.width()) << "the text runs off the box";
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(About, AboutLabels,
                         testing::Values(TLabelCase{"Label1", QPoint(28, 12)},
                                         TLabelCase{"Label2", QPoint(40, 36)},
                                         TLabelCase{"Label3", QPoint(48, 60)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AboutForm, NamesTheEditor) {
  TDesignedAboutForm form;
  EXPECT_EQ(form.Label1->text(), "Vantor 1 Editor 3.0 (unfinished)");
  EXPECT_NE(form.Label2->text(), form.Label3->text());
}

TEST(AboutForm, OkButtonComesFirstAndIsTheDefaultButton) {
  TDesignedAboutForm form;
  EXPECT_EQ(form.btnOK->geometry(), QRect(76, 92, 75, 25));
  EXPECT_EQ(form.btnOK->text(), "OK");
  EXPECT_TRUE(form.btnOK->isDefault());
  // Walks the focus chain from the form to the first widget that Tab can reach. Coming back to the
  // form ends the walk, so a box without such a widget fails the comparison instead of looping
  // forever.
  QWidget* first = &form;
  do {
    first = first->nextInFocusChain();
  } while (first != &form && !(first->focusPolicy() & Qt::TabFocus));
  EXPECT_EQ(first, form.btnOK);
}

TEST(AboutForm, OkEndsTheModalDisplay) {
  TDesignedAboutForm form;
  TScriptedDialogs dialogs;
  bool shown = false;
  // Visibility has to be noted in here, because the box is hidden again by the time ShowModal
  // returns.
  dialogs.OnModalForm = [&](QDialog&) {
    shown = form.isVisible();
    Click(*form.btnOK);
  };
  ShowModal(form);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(dialogs.Asked, std::vector<std::string>{"form About MAPWRIGHT"});
}

// Return and Enter press the default button, Escape closes the box as its close button does.
TEST(AboutForm, ReturnEnterAndEscapeEndQtsOwnModalLoop) {
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    TDesignedAboutForm form;
    bool closedByKey = false;
    // Queued, so the key arrives only once the modal loop is running; a direct call would run
    // before the box is shown.
    QMetaObject::invokeMethod(
        &form,
        [&form, &closedByKey, key] {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
          QApplication::sendEvent(form.focusWidget() != nullptr ? form.focusWidget() : &form,
                                  &press);
          // Must be read before reject(), which hides the box whatever the key did.
          closedByKey = !form.isVisible();
          form.reject();  // a key that did nothing must not leave the test waiting
        },
        Qt::QueuedConnection);
    ShowModal(form);
    EXPECT_TRUE(closedByKey) << key;
  }
}

TEST(AboutForm, OkEndsQtsOwnModalLoop) {
  TDesignedAboutForm form;
  QMetaObject::invokeMethod(
      &form, [&form] { Click(*form.btnOK); }, Qt::QueuedConnection);
  ShowModal(form);
  EXPECT_FALSE(form.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Scaled to the font it gets, and the palette note

const std::string LongNote =
    "The tile palette is 256 x 512 pixels; the editor expects 256 x 480 and shows only the tiles "
    "that are there.";

TEST(AboutForm, PaletteNoteHiddenTakesNoRoom) {
  TDesignedAboutForm form;
  EXPECT_TRUE(form.lblPaletteNote->isHidden());
  // Setting a note first and then clearing it shows that the room it took is given back.
  form.SetPaletteNote(LongNote);
  form.SetPaletteNote("");
  EXPECT_TRUE(form.lblPaletteNote->isHidden());
  EXPECT_EQ(form.size(), QSize(236, 154));
  EXPECT_EQ(form.btnOK->geometry(), QRect(76, 92, 75, 25));
}

TEST(AboutForm, PaletteNoteShowsUnderTheCreditsAndMovesTheButtonDown) {
  TDesignedAboutForm form;
  form.SetPaletteNote(LongNote);
  const QRect note = form.lblPaletteNote->geometry();
  EXPECT_FALSE(form.lblPaletteNote->isHidden());
  EXPECT_EQ(form.lblPaletteNote->text().toStdString(), LongNote);
  // bottom() is the last row inside the label, so adding 1 gives the first row below it, and 11 is
  // the gap.
  EXPECT_EQ(note.top(), form.Label3->geometry().bottom() + 1 + 11);
  EXPECT_EQ(note.left(), 12);
  EXPECT_EQ(note.width(), 236 - 2 * 12);
  EXPECT_GE(note.height(), form.lblPaletteNote->heightForWidth(note.width()));
  EXPECT_GT(note.height(), 2 * form.fontMetrics().height()) << "the long note is wrapped";
  // The room the note takes, from the top of the note to the top of the button below it.
  const int room = note.height() + 11;
  // With a note 40 pixels high, room is 51: the button moves from 92 to 143 and the box grows from
  // 154 to 205.
  EXPECT_EQ(form.btnOK->geometry(), QRect(76, 92 + room, 75, 25));
  EXPECT_EQ(form.size(), QSize(236, 154 + room));
}

struct TAboutFontCase {
  const char* Name;
  std::optional<QFont> Font;  // none: the font the box has when built on this desktop
  std::string Note;
};

void PrintTo(const TAboutFontCase& c, std::ostream* os) {
  *os << c.Name;
}

class AboutFonts : public testing::TestWithParam<TAboutFontCase> {};

TEST_P(AboutFonts, ShowEveryLineWholeInALargerBox) {
  TAboutForm form;
  if (GetParam().Font) {
    form.setFont(*GetParam().Font);
  }
  form.SetPaletteNote(GetParam().Note);
  // A font with the design metrics would keep the box at its designed size, and the width check
  // below could not hold.
  ASSERT_FALSE(HasDesignMetrics(form.font()));
  ExpectCaptionsFit(form);
  EXPECT_GT(form.width(), 236);
  EXPECT_LT(form.Label3->geometry().bottom(), form.btnOK->y());
  EXPECT_LT(form.btnOK->geometry().bottom(), form.height());
  if (!GetParam().Note.empty()) {
    const QRect note = form.lblPaletteNote->geometry();
    EXPECT_GE(note.height(), form.lblPaletteNote->heightForWidth(note.width()));
    EXPECT_LT(form.Label3->geometry().bottom(), note.top());
    EXPECT_LT(note.bottom(), form.btnOK->y());
  }
}

INSTANTIATE_TEST_SUITE_P(About, AboutFonts,
                         testing::Values(TAboutFontCase{"Desktop", std::nullopt, ""},
                                         TAboutFontCase{"DesktopWithNote", std::nullopt, LongNote},
                                         TAboutFontCase{"DejaVu10", QFont("DejaVu Sans", 10), ""},
                                         TAboutFontCase{"DejaVu12WithNote",
                                                        QFont("DejaVu Sans", 12), LongNote}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
