/*
 * Paints each tool's icon from unit coordinates and gathers the sizes into a QIcon. A canvas is
 * made for one size, handed to the tool's DrawIcon and closed by Finish. Boxes are snapped to
 * whole pixels, while paths are scaled and smoothed.
 */
#include "mainwindow/tools/ToolIconsU.h"

#include "mainwindow/tools/Tgestureu.h"

#include <QPixmap>
#include <QPolygonF>

#include <cmath>
#include <cstddef>

// The outline is 1 pixel wide at 16 and 24 pixels, and 2 at 32.
TIconCanvas::TIconCanvas(int size)
    : Image(size, size, QImage::Format_ARGB32_Premultiplied),
      Unit(size / 16.0),
      Line(size >= 32 ? 2 : 1) {
  Image.fill(Qt::transparent);
  Painter.begin(&Image);
}

void TIconCanvas::Box(double x, double y, double w, double h, const QColor& fill) {
  const QRect outer = Snapped(x, y, w, h);
  Painter.fillRect(outer, IconInk::Ink);
  Painter.fillRect(outer.adjusted(Line, Line, -Line, -Line), fill);
}

void TIconCanvas::Fill(double x, double y, double w, double h, const QColor& fill) {
  Painter.fillRect(Snapped(x, y, w, h), fill);
}

// Ends the painter before the image is handed out, so drawing calls must come before this.
QImage TIconCanvas::Finish() {
  Painter.end();
  return Image;
}

void TIconCanvas::Draw(const QPainterPath& path, const QBrush& brush) {
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing);
  Painter.scale(Unit, Unit);
  // The painter is scaled, so the width is divided back: at 24 pixels, 1 / 1.5 units gives 1
  // pixel.
  QPen pen(IconInk::Ink, Line / Unit);
  pen.setJoinStyle(Qt::MiterJoin);
  Painter.setPen(pen);
  Painter.setBrush(brush);
  Painter.drawPath(path);
  Painter.restore();
}

int TIconCanvas::Px(double units) const {
  return static_cast<int>(std::lround(units * Unit));
}

QRect TIconCanvas::Snapped(double x, double y, double w, double h) const {
  // Edges are rounded, not widths, so neighbouring boxes meet. QRect's second corner is inclusive,
  // hence the - 1: at 24 pixels, x = 1 and w = 14 cover pixels 2 to 22.
  return QRect(QPoint(Px(x), Px(y)), QPoint(Px(x + w) - 1, Px(y + h) - 1));
}

QPainterPath IconPolygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.addPolygon(QPolygonF(points));
  path.closeSubpath();
  return path;
}

QImage DrawToolIcon(const TTool& tool, int size) {
  TIconCanvas canvas(size);
  tool.DrawIcon(canvas);
  return canvas.Finish();
}

namespace {

TToolDrawing DrawSizes(const TTool& tool) {
  TToolDrawing sizes;
  for (std::size_t j = 0; j < ToolIconSizes.size(); ++j) {
    sizes[j] = DrawToolIcon(tool, ToolIconSizes[j]);
  }
  return sizes;
}

}  // namespace

TToolDrawings DrawToolIcons(const std::vector<std::unique_ptr<TTool>>& tools) {
  TToolDrawings drawings;
  for (const std::unique_ptr<TTool>& tool : tools) {
    drawings.push_back(DrawSizes(*tool));
  }
  return drawings;
}

QIcon ToolIcon(const TTool& tool) {
  return ToolIcon(DrawSizes(tool));
}

QIcon ToolIcon(const TToolDrawing& drawing) {
  QIcon icon;
  // QPixmap belongs to the GUI thread, so the conversion waits until here.
  for (const QImage& image : drawing) {
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
