#include "mainwindow/ToolIconsU.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <cstddef>
#include <vector>

namespace {

const QColor Ink(0x1c, 0x1c, 0x1c);
const QColor Paper(0xfa, 0xfa, 0xfa);
const QColor StampRed(0xee, 0x5a, 0x4a);
const QColor Wood(0xc8, 0x8a, 0x4a);
const QColor EraserPink(0xe0, 0x60, 0x7f);
const QColor PaintBlue(0x5a, 0xa0, 0xff);
const QColor Metal(0xb8, 0xc4, 0xcc);
const QColor TileGreen(0x5c, 0xc0, 0x5c);
const QColor TileYellow(0xf2, 0xc2, 0x3c);
const QColor Glass(0xd6, 0xee, 0xfa);

// A drawing surface of `size` pixels that takes coordinates on the 16-unit grid.
class TIconCanvas {
 public:
  explicit TIconCanvas(int size)
      : Image(size, size, QImage::Format_ARGB32_Premultiplied),
        Unit(size / 16.0),
        Line(size >= 32 ? 2 : 1) {
    Image.fill(Qt::transparent);
    Painter.begin(&Image);
  }

  // A box from unit (x, y) to (x + w, y + h), its edges moved to whole pixels, outlined.
  void Box(double x, double y, double w, double h, const QColor& fill) {
    const QRect outer = Snapped(x, y, w, h);
    Painter.fillRect(outer, Ink);
    Painter.fillRect(outer.adjusted(Line, Line, -Line, -Line), fill);
  }

  // A box without outline, for stripes and highlights inside a box.
  void Fill(double x, double y, double w, double h, const QColor& fill) {
    Painter.fillRect(Snapped(x, y, w, h), fill);
  }

  // A slanted or round shape in units, smoothed, outlined with the same line as the boxes.
  void Shape(const QPainterPath& path, const QColor& fill) { Draw(path, fill); }
  // A line along the path, as wide as the outlines.
  void Stroke(const QPainterPath& path) { Draw(path, Qt::NoBrush); }

  QImage Finish() {
    Painter.end();
    return Image;
  }

 private:
  void Draw(const QPainterPath& path, const QBrush& brush) {
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.scale(Unit, Unit);
    QPen pen(Ink, Line / Unit);
    pen.setJoinStyle(Qt::MiterJoin);
    Painter.setPen(pen);
    Painter.setBrush(brush);
    Painter.drawPath(path);
    Painter.restore();
  }
  int Px(double units) const { return static_cast<int>(std::lround(units * Unit)); }
  QRect Snapped(double x, double y, double w, double h) const {
    return QRect(QPoint(Px(x), Px(y)), QPoint(Px(x + w) - 1, Px(y + h) - 1));
  }

  QImage Image;
  QPainter Painter;
  double Unit;
  int Line;
};

QPainterPath Polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

// A rubber stamp over the mark it leaves.
void DrawStamp(TIconCanvas& canvas) {
  canvas.Box(7, 4, 2, 5, Wood);
  QPainterPath knob;
  knob.addEllipse(QRectF(4.5, 0.5, 7, 5));
  canvas.Shape(knob, StampRed);
  canvas.Box(2, 8, 12, 4, StampRed);
  canvas.Box(3, 11, 10, 2, Metal);
  canvas.Fill(1, 14, 14, 2, TileGreen);
}

// An eraser lying on its edge, the felt end towards the line it rubs out.
void DrawEraser(TIconCanvas& canvas) {
  canvas.Shape(Polygon({{1.5, 10.5}, {8.5, 3.5}, {14.5, 9.5}, {7.5, 15.5}}), EraserPink);
  canvas.Shape(Polygon({{1.5, 10.5}, {4.5, 7.5}, {10.5, 13.5}, {7.5, 15.5}}), Paper);
}

// A tipped bucket pouring a drop of paint.
void DrawBucketFill(TIconCanvas& canvas) {
  QPainterPath handle;
  handle.moveTo(3.5, 7.5);
  handle.cubicTo(2.5, 1.0, 10.0, -1.0, 10.5, 4.5);
  canvas.Stroke(handle);
  canvas.Shape(Polygon({{2.5, 7.5}, {8.5, 1.5}, {14.5, 7.5}, {8.5, 13.5}}), Metal);
  canvas.Shape(Polygon({{2.5, 7.5}, {8.5, 1.5}, {10.0, 3.0}, {4.0, 9.0}}), Paper);
  QPainterPath drop;
  drop.moveTo(14.5, 7.5);
  drop.cubicTo(16.0, 10.0, 15.8, 12.0, 15.5, 13.0);
  drop.cubicTo(15.0, 15.5, 11.5, 15.5, 11.5, 13.0);
  drop.cubicTo(11.5, 11.5, 13.0, 10.0, 12.5, 9.5);
  drop.closeSubpath();
  canvas.Shape(drop, PaintBlue);
}

// A box of tiles filled solid.
void DrawRectangleFill(TIconCanvas& canvas) {
  canvas.Box(1, 3, 14, 11, TileGreen);
  canvas.Fill(2, 4, 6, 5, TileYellow);
  canvas.Fill(8, 9, 6, 4, TileYellow);
}

// A dashed frame of alternating dark and light dashes, as the selection shows on the grid. The
// dashes run once round the frame, so that no two of one colour meet at a corner.
void DrawSelect(TIconCanvas& canvas) {
  constexpr int Left = 1, Top = 2, Right = 13, Bottom = 12, Dash = 2;
  std::vector<QPoint> round;
  for (int x = Left; x < Right; x += Dash) {
    round.emplace_back(x, Top);
  }
  for (int y = Top; y < Bottom; y += Dash) {
    round.emplace_back(Right, y);
  }
  for (int x = Right; x > Left; x -= Dash) {
    round.emplace_back(x, Bottom);
  }
  for (int y = Bottom; y > Top; y -= Dash) {
    round.emplace_back(Left, y);
  }
  for (std::size_t i = 0; i < round.size(); ++i) {
    canvas.Fill(round[i].x(), round[i].y(), Dash, Dash, i % 2 == 0 ? Ink : Paper);
  }
}

// An eyedropper picking up a drop of colour at its tip.
void DrawPicker(TIconCanvas& canvas) {
  canvas.Shape(Polygon({{1.5, 14.5}, {2.3, 11.3}, {8.3, 5.3}, {10.7, 7.7}, {4.7, 13.7}}), Glass);
  canvas.Shape(Polygon({{1.5, 14.5}, {2.3, 11.3}, {4.3, 9.3}, {6.7, 11.7}, {4.7, 13.7}}),
               PaintBlue);
  canvas.Shape(Polygon({{7.4, 5.4}, {9.9, 2.9}, {13.1, 6.1}, {10.6, 8.6}}), Metal);
  QPainterPath bulb;
  bulb.addEllipse(QRectF(10.0, 0.5, 5.5, 5.5));
  canvas.Shape(bulb, StampRed);
}

}  // namespace

QImage DrawToolIcon(TToolIcon which, int size) {
  TIconCanvas canvas(size);
  switch (which) {
    case TToolIcon::Stamp:
      DrawStamp(canvas);
      break;
    case TToolIcon::Eraser:
      DrawEraser(canvas);
      break;
    case TToolIcon::BucketFill:
      DrawBucketFill(canvas);
      break;
    case TToolIcon::RectangleFill:
      DrawRectangleFill(canvas);
      break;
    case TToolIcon::Select:
      DrawSelect(canvas);
      break;
    case TToolIcon::Picker:
      DrawPicker(canvas);
      break;
  }
  return canvas.Finish();
}

// The drawings are found by the enumerator's value.
constexpr bool InEnumeratorOrder() {
  for (std::size_t i = 0; i < AllToolIcons.size(); ++i) {
    if (static_cast<std::size_t>(AllToolIcons[i]) != i) {
      return false;
    }
  }
  return true;
}
static_assert(InEnumeratorOrder());

namespace {

TToolDrawings::value_type DrawSizes(TToolIcon which) {
  TToolDrawings::value_type sizes;
  for (std::size_t j = 0; j < ToolIconSizes.size(); ++j) {
    sizes[j] = DrawToolIcon(which, ToolIconSizes[j]);
  }
  return sizes;
}

QIcon IconOf(const TToolDrawings::value_type& sizes) {
  QIcon icon;
  for (const QImage& drawing : sizes) {
    icon.addPixmap(QPixmap::fromImage(drawing));
  }
  return icon;
}

}  // namespace

TToolDrawings DrawToolIcons() {
  TToolDrawings drawings;
  for (std::size_t i = 0; i < AllToolIcons.size(); ++i) {
    drawings[i] = DrawSizes(AllToolIcons[i]);
  }
  return drawings;
}

QIcon ToolIcon(TToolIcon which) {
  return IconOf(DrawSizes(which));
}

QIcon ToolIcon(TToolIcon which, const TToolDrawings& drawings) {
  return IconOf(drawings[static_cast<std::size_t>(which)]);
}
