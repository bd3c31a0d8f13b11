// The editing tools' icons for the toolbar and the Tools menu, drawn here rather than loaded, so
// they need no files beside the program and come out the same on every run. Each tool draws its
// own icon on a 16-unit grid whose straight edges fall on whole pixels at every size, and it is
// drawn for 16, 24 and 32 pixels; a dark outline around light and bright fills reads on light and
// on dark toolbars alike.
#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class TTool;

// The colours the icons share.
namespace IconInk {
inline const QColor Ink(0x1c, 0x1c, 0x1c);
inline const QColor Paper(0xfa, 0xfa, 0xfa);
inline const QColor StampRed(0xee, 0x5a, 0x4a);
inline const QColor Wood(0xc8, 0x8a, 0x4a);
inline const QColor EraserPink(0xe0, 0x60, 0x7f);
inline const QColor PaintBlue(0x5a, 0xa0, 0xff);
inline const QColor Metal(0xb8, 0xc4, 0xcc);
inline const QColor TileGreen(0x5c, 0xc0, 0x5c);
inline const QColor TileYellow(0xf2, 0xc2, 0x3c);
inline const QColor Glass(0xd6, 0xee, 0xfa);
}  // namespace IconInk

// A drawing surface of `size` pixels that takes coordinates on the 16-unit grid.
class TIconCanvas {
 public:
  explicit TIconCanvas(int size);

  // A box from unit (x, y) to (x + w, y + h), its edges moved to whole pixels, outlined.
  void Box(double x, double y, double w, double h, const QColor& fill);
  // A box without outline, for stripes and highlights inside a box.
  void Fill(double x, double y, double w, double h, const QColor& fill);
  // A slanted or round shape in units, smoothed, outlined with the same line as the boxes.
  void Shape(const QPainterPath& path, const QColor& fill) { Draw(path, fill); }
  // A line along the path, as wide as the outlines.
  void Stroke(const QPainterPath& path) { Draw(path, Qt::NoBrush); }

  QImage Finish();

 private:
  void Draw(const QPainterPath& path, const QBrush& brush);
  int Px(double units) const;
  QRect Snapped(double x, double y, double w, double h) const;

  QImage Image;
  QPainter Painter;
  double Unit;
  int Line;
};

// A closed polygon through the points, in units.
QPainterPath IconPolygon(std::initializer_list<QPointF> points);

inline constexpr std::array<int, 3> ToolIconSizes = {16, 24, 32};

// One tool's drawings, one for each of ToolIconSizes; and those of a list of tools, in its order.
// Only image work, so that a helper thread can make them while the window is being built.
using TToolDrawing = std::array<QImage, ToolIconSizes.size()>;
using TToolDrawings = std::vector<TToolDrawing>;
TToolDrawings DrawToolIcons(const std::vector<std::unique_ptr<TTool>>& tools);

// The icon with a drawing for each of ToolIconSizes, drawn now or made of `drawing`.
QIcon ToolIcon(const TTool& tool);
QIcon ToolIcon(const TToolDrawing& drawing);
// One of its drawings: `size` x `size` pixels, transparent around the drawing.
QImage DrawToolIcon(const TTool& tool, int size);
