// The forms are laid out in pixels for the font they were designed with. A desktop font of other
// proportions clips their captions, so, as on the desktop the editor comes from, a form's designed
// geometry is scaled by the ratio of the font it gets to the design font: across by the average
// character width, down by the line height.
//
// The main window, whose geometry is set in code, scales each designed number itself:
//
//   const TDesignScale scale = TDesignScale::Of(*this);
//   resize(scale.Scale(QSize(640, 480)));
//   splitter->setGeometry(scale.Scale(QRect(0, 0, 300, 200)));
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QFont;
class QWidget;

// "MS Sans Serif" 8 pt at 96 dpi, as QFontMetrics measures it: characters 11 pixels high make
// lines 13 pixels high (the internal leading included), and the average character is 5 wide.
constexpr int DesignAverageCharWidth = 5;
constexpr int DesignLineHeight = 13;

class TDesignScale {
 public:
  // One to one: the design font itself.
  TDesignScale() = default;

  // The factors for a font whose average character is `averageCharWidth` pixels wide and whose
  // lines are `lineHeight` high. Never below 1: a font no larger than the design font fits into
  // the designed geometry, which then holds to the pixel. Sizes not above 0 count as the design.
  static TDesignScale ForMetrics(int averageCharWidth, int lineHeight);
  static TDesignScale ForFont(const QFont& font);
  // For the font `form` shows, measured on the screen it is on.
  static TDesignScale Of(const QWidget& form);

  double X() const { return XFactor; }
  double Y() const { return YFactor; }
  bool IsDesign() const { return XFactor == 1.0 && YFactor == 1.0; }

  // Designed pixels to pixels, rounded to the nearest.
  int ScaleX(int designedPixels) const;
  int ScaleY(int designedPixels) const;
  QPoint Scale(const QPoint& designed) const;
  // QWIDGETSIZE_MAX (no limit) stays no limit.
  QSize Scale(const QSize& designed) const;
  QRect Scale(const QRect& designed) const;

 private:
  TDesignScale(double x, double y) : XFactor(x), YFactor(y) {}

  double XFactor = 1.0;
  double YFactor = 1.0;
};

// The designed horizontal (X) or vertical (Y) pixel count `designedPixels` of `form` at its font.
int ScaleDesignedX(int designedPixels, const QWidget& form);
int ScaleDesignedY(int designedPixels, const QWidget& form);

// Keeps a form's designed geometry and lays the form out again for whatever font it has. A form
// records itself once built and applies the scale then and whenever its font changes.
class TFormScaler {
 public:
  // Takes the current geometry of `form` and of every child widget placed by hand (not by a
  // layout) as designed; the form's position on the screen is left alone.
  void Record(QWidget& form);
  // Scales the recorded geometry for the form's current font: positions and sizes of the
  // children, the form's size and its size limits. When scaled, a label or button whose caption
  // still needs more width than scaling gave it gets that width: the average character is only an
  // estimate of a caption's proportions. At the design font everything is as designed.
  // Does nothing before Record().
  void Apply();
  // False until Record(): a form being built gets font changes before its widgets exist.
  bool IsRecorded() const { return !Form.isNull(); }
  // The scale the last Apply() used.
  const TDesignScale& Scale() const { return Current; }

 private:
  struct TDesigned {
    QPointer<QWidget> Widget;
    QRect Geometry;
  };

  QPointer<QWidget> Form;
  QSize Size;
  QSize MinimumSize;
  QSize MaximumSize;
  std::vector<TDesigned> Children;
  TDesignScale Current;
};
