#include "DialogScript.h"
#include "mainwindow/AboutFormU.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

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
  TAboutForm form;
  EXPECT_EQ(form.windowTitle(), "About MAPWRIGHT");
  EXPECT_EQ(form.geometry(), QRect(192, 107, 236, 154));
  EXPECT_NE(form.minimumSize(), form.maximumSize());
  EXPECT_TRUE(form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(form.font().pointSize(), 8);
}

struct TLabelCase {
  const char* Name;
  QPoint Position;
};

void PrintTo(const TLabelCase& c, std::ostream* os) {
  *os << c.Name;
}

class AboutLabels : public testing::TestWithParam<TLabelCase> {};

TEST_P(AboutLabels, SitAtTheirPlaceSizedToTheirText) {
  TAboutForm form;
  auto* label = form.findChild<QLabel*>(GetParam().Name);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->pos(), GetParam().Position);
  EXPECT_EQ(label->size(), label->sizeHint());
  EXPECT_FALSE(label->text().isEmpty());
  EXPECT_LE(label->geometry().right(), form.width()) << "the text runs off the box";
}

INSTANTIATE_TEST_SUITE_P(About, AboutLabels,
                         testing::Values(TLabelCase{"Label1", QPoint(28, 12)},
                                         TLabelCase{"Label2", QPoint(40, 36)},
                                         TLabelCase{"Label3", QPoint(48, 60)}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AboutForm, NamesTheEditor) {
  TAboutForm form;
  EXPECT_EQ(form.Label1->text(), "Vantor 1 Editor 3.0 (unfinished)");
  EXPECT_NE(form.Label2->text(), form.Label3->text());
}

TEST(AboutForm, OkButtonComesFirstAndIsNoDefaultButton) {
  TAboutForm form;
  EXPECT_EQ(form.btnOK->geometry(), QRect(76, 92, 75, 25));
  EXPECT_EQ(form.btnOK->text(), "OK");
  EXPECT_FALSE(form.btnOK->isDefault() || form.btnOK->autoDefault());
  QWidget* first = &form;
  do {
    first = first->nextInFocusChain();
  } while (first != &form && !(first->focusPolicy() & Qt::TabFocus));
  EXPECT_EQ(first, form.btnOK);
}

TEST(AboutForm, OkEndsTheModalDisplay) {
  TAboutForm form;
  TScriptedDialogs dialogs;
  bool shown = false;
  dialogs.OnModalForm = [&](QDialog&) {
    shown = form.isVisible();
    Click(*form.btnOK);
  };
  ShowModal(form);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(dialogs.Asked, std::vector<std::string>{"form About MAPWRIGHT"});
}

TEST(AboutForm, OkEndsQtsOwnModalLoop) {
  TAboutForm form;
  QMetaObject::invokeMethod(
      &form, [&form] { Click(*form.btnOK); }, Qt::QueuedConnection);
  ShowModal(form);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
