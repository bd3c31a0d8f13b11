/*
 * Shows a picture in a widget and turns Qt's events into numbered messages that a hook can watch.
 * event() wraps an event in a TMessage for WindowProc, which by default leads to WndProc(): mouse
 * messages go to the handlers in picture pixels, the rest to QWidget, which calls paintEvent().
 * Two kinds of work may be outstanding on the picture: drawing done elsewhere, which
 * PendingDrawing waits for, and the region Undrawn, which OnDrawUndrawn fills on demand. Pending
 * drawing is finished first, then the undrawn part that is needed is drawn. At actual size a paint
 * tries to copy rows straight to the window's surface; zoomed or on a scaled screen it draws
 * blocks of pixels.
 */
#include "platform/Timageu.h"

#include "platform/TsurfaceReserveU.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Buttons other than these three become WM_NULL, so WndProc() leaves their events to QWidget and
// no handler hears of them.
unsigned MouseMessage(QEvent::Type type, Qt::MouseButton button) {
  const bool down = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  switch (button) {
    case Qt::LeftButton:
      return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Qt::RightButton:
      return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case Qt::MiddleButton:
      return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default:
      return WM_NULL;
  }
}

// An event without a number here still travels as WM_NULL with its Event set, so QWidget gets to
// handle it.
unsigned MessageFor(const QEvent& event) {
  switch (event.type()) {
    case QEvent::Enter:
      return CM_MOUSEENTER;
    case QEvent::Leave:
      return CM_MOUSELEAVE;
    case QEvent::Paint:
      return WM_PAINT;
    case QEvent::MouseMove:
      return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:  // a double click is simply a second press
    case QEvent::MouseButtonRelease:
      return MouseMessage(event.type(), static_cast<const QMouseEvent&>(event).button());
    default:
      return WM_NULL;
  }
}

TMouseButton ButtonOf(unsigned msg) {
  switch (msg) {
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return mbRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

// The bits keep Qt's own values, so a handler can test them against Qt::ShiftModifier or
// Qt::LeftButton. On a release, Qt's buttons() no longer holds the button that went up.
TShiftState ShiftOf(const QMouseEvent& event) {
  return static_cast<TShiftState>(event.modifiers().toInt()) |
         static_cast<TShiftState>(event.buttons().toInt());
}

// The palette picture that the editor's tiles are cut from: 16 tiles of 16 x 16 pixels a row.
constexpr int PaletteWidth = 256;
constexpr int PaletteHeight = 480;

std::string PaletteNote(const TBitmapFile& file) {
  std::string note;
  const QImage& picture = file.Picture;
  if (picture.width() != PaletteWidth || picture.height() != PaletteHeight) {
    note = "the palette is " + std::to_string(picture.width()) + " x " +
           std::to_string(picture.height()) + " rather than " + std::to_string(PaletteWidth) +
           " x " + std::to_string(PaletteHeight);
  }
  if (file.EndsEarly) {
    // A file with both oddities gets both remarks, joined by a semicolon.
    note += (note.empty() ? "" : "; ") + std::string("the palette file ends early");
  }
  return note;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
  // event() calls WindowProc without testing it, so it needs a target from the start. A hook put
  // in its place has to pass messages on to WndProc(), or painting and mouse handling stop.
  WindowProc = [this](TMessage& message) { WndProc(message); };
  // Qt then clears no background before a paint, so paintEvent() has to cover the whole exposed
  // area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_Hover, false);
  // Without tracking, Qt reports moves only while a button is held.
  setMouseTracking(true);
  AttachCanvas();
}

TImage::~TImage() = default;

// Runs after each replacement of PictureImage, so that the canvas is made anew for it and the
// owner hears that the whole picture changed.
void TImage::AttachCanvas() {
  PictureCanvas = std::make_unique<TCanvas>(PictureImage);
  PictureCanvas->OnChange = [this](const TRect& r) {
    // Right and Bottom are taken as exclusive: Left 2 and Right 5 give a width of 3.
    const QRect changed(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    UpdatePicture(changed);
    PictureChanged(changed);
  };
  PictureChanged(PictureImage.rect());
}

namespace {

// More rectangles than this in what is left undrawn, and it is drawn into the picture: every
// paint and every change works through them all.
constexpr int MostUndrawnParts = 32;

}  // namespace

// The caller has to keep its drawing inside `picture`: pixels set on a part still undrawn would be
// covered when that part is drawn later.
TCanvas& TImage::CanvasOver(const QRegion& picture) {
  FinishPendingDrawing();
  DrawUndrawn(picture);
  return *PictureCanvas;
}

bool TImage::PaintsDirectly() const {
  return ZoomPercent == ActualSize && devicePixelRatioF() == 1.0 &&
         PictureImage.format() == QImage::Format_RGB32;
}

void TImage::LeaveUndrawn(const QRect& picture) {
  FinishPendingDrawing();
  const QRect part = picture & PictureImage.rect();
  // With no OnDrawUndrawn to make the pixels later, nothing is noted, repainted or reported.
  if (part.isEmpty() || !OnDrawUndrawn) {
    return;
  }
  Undrawn += part;
  if (Undrawn.rectCount() > MostUndrawnParts) {
    DrawUndrawn(PictureImage.rect());
  }
  UpdatePicture(part);
  PictureChanged(part);
}

void TImage::DrawUndrawn(const QRegion& picture) const {
  const QRegion part = Undrawn & picture;
  if (part.isEmpty()) {
    return;
  }
  // Taken off before the calls, so that a callback reaching the picture through Canvas() does not
  // start drawing the same part again.
  Undrawn -= part;
  if (OnDrawUndrawn) {
    auto& pixels = const_cast<QImage&>(PictureImage);
    // Origin (0, 0) makes target and picture coordinates the same; CopyToSurface() passes the
    // window's offset instead.
    for (const QRect& rect : part) {
      OnDrawUndrawn(pixels, QPoint(0, 0), rect);
    }
  }
}

void TImage::PictureChanged(const QRect& picture) {
  if (OnPictureChanged) {
    OnPictureChanged(picture);
  }
}

void TImage::SetBounds(int left, int top, int width, int height, TSurfaceReserve* surfaces) {
  FinishPendingDrawing();
  BaseSize = QSize(width, height);
  const QSize shown = ScaledSize(BaseSize, ZoomPercent);
  setGeometry(left, top, shown.width(), shown.height());
  setFixedSize(shown);
  // The surface takes the unzoomed size, the widget the zoomed one. A loaded picture is kept
  // whatever the bounds, and so is a blank surface that already has the right size.
  if (!PictureLoaded && (PictureImage.width() != width || PictureImage.height() != height)) {
    PictureImage =
        surfaces != nullptr ? surfaces->Take(width, height) : NewWhiteSurface(width, height);
    // The noted parts belonged to the old surface and must not be drawn over the new one.
    Undrawn = QRegion();
    AttachCanvas();
  }
}

// A percentage that IsZoom() refuses leaves the old zoom in place. Undrawn parts can wait: a paint
// at another zoom first draws them into the picture.
void TImage::SetZoom(int percent) {
  if (percent == ZoomPercent || !IsZoom(percent)) {
    return;
  }
  ZoomPercent = percent;
  setFixedSize(ScaledSize(BaseSize, ZoomPercent));
  update();
}

QPoint TImage::PictureAt(QPointF position) const {
  return {PictureCoordinate(position.x(), ZoomPercent),
          PictureCoordinate(position.y(), ZoomPercent)};
}

QPoint TImage::ScreenOf(QPoint pixel) const {
  return ScreenRectOf(QRect(pixel, QSize(1, 1)), ZoomPercent, 1.0).topLeft();
}

void TImage::UpdatePicture(const QRect& picture) {
  update(ScreenRectOf(picture, ZoomPercent, devicePixelRatioF()));
}

// The file is read before anything is changed, so an exception from the reading leaves picture and
// note as they were.
void TImage::LoadPictureFromFile(const std::string& fileName) {
  LoadPicture(ReadBitmapFile(fileName));
}

void TImage::LoadPicture(const TBitmapFile& file) {
  // SetPicture() clears the note, so the new note has to be set after it.
  SetPicture(file.Picture);
  PictureNoteText = PaletteNote(file);
}

void TImage::SetPicture(const QImage& picture) {
  FinishPendingDrawing();
  PictureNoteText.clear();
  // The direct copy in CopyToSurface() takes only this format, and PaintsDirectly() asks for it
  // too.
  PictureImage = picture.convertToFormat(QImage::Format_RGB32);
  Undrawn = QRegion();
  // From here on SetBounds() no longer replaces the picture with a white surface.
  PictureLoaded = true;
  AttachCanvas();
  update();
}

bool TImage::event(QEvent* event) {
  TMessage message;
  message.Msg = MessageFor(*event);
  message.Event = event;
  WindowProc(message);
  // A hook that handles a message itself has to set Result, or Qt is told that the event was not
  // handled.
  return message.Result != 0;
}

void TImage::WndProc(TMessage& message) {
  QEvent* event = message.Event;
  if (event == nullptr) {
    return;
  }
  switch (message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      // The cast holds because MessageFor() gives these numbers to mouse events alone; a hook must
      // not change Msg or Event so that they disagree.
      DispatchMouse(message.Msg, static_cast<QMouseEvent&>(*event));
      event->accept();
      message.Result = 1;
      return;
    default:
      message.Result = QWidget::event(event) ? 1 : 0;
  }
}

// While a button is held, Qt also sends moves from outside the widget, and nothing here holds x
// and y to the picture's size, so handlers have to expect pixels beyond its edge.
void TImage::DispatchMouse(unsigned msg, const QMouseEvent& event) {
  const QPoint at = PictureAt(event.position());
  const int x = at.x();
  const int y = at.y();
  const TShiftState shift = ShiftOf(event);
  if (msg == WM_MOUSEMOVE) {
    if (OnMouseMove) {
      OnMouseMove(this, shift, x, y);
    }
    return;
  }
  const bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
  const TMouseEvent& handler = down ? OnMouseDown : OnMouseUp;
  if (handler) {
    handler(this, ButtonOf(msg), shift, x, y);
  }
}

namespace {

// The surface a painter writes to, when it is an image whose pixels can be set directly: a
// 32-bit image reached through a plain scale and a whole-pixel offset.
QImage* DirectSurface(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) {
    return nullptr;
  }
  auto* surface = static_cast<QImage*>(device);
  const QTransform t = painter.deviceTransform();
  // Mirrored, rotated or unevenly scaled painters are refused, and so is an offset such as 10.5,
  // where a picture pixel would straddle two on the surface.
  const bool plain = t.type() <= QTransform::TxScale && t.m11() == t.m22() && t.m11() > 0 &&
                     t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
  // An opaque pixel has the same 32 bits in both formats, so it can be written unchanged.
  const bool rgb32 = surface->format() == QImage::Format_RGB32 ||
                     surface->format() == QImage::Format_ARGB32_Premultiplied;
  return plain && rgb32 ? surface : nullptr;
}

}  // namespace

void TImage::paintEvent(QPaintEvent* event) {
  FinishPendingDrawing();
  QPainter painter(this);
  if (ZoomPercent != ActualSize || devicePixelRatioF() != 1.0) {
    // The zoomed path reads only the picture, so everything undrawn has to be in it first.
    DrawUndrawn(PictureImage.rect());
    PaintZoomed(painter, event->region());
    return;
  }
  const QRect area = event->rect();
  // A picture smaller than the image leaves the rest black rather than undefined.
  if (!PictureImage.rect().contains(area)) {
    painter.fillRect(area, Qt::black);
  }
  if (!CopyToSurface(painter, event->region())) {
    // Needed only on this path: a successful CopyToSurface() has already put the undrawn parts on
    // the surface.
    DrawUndrawn(area);
    painter.drawImage(area.topLeft(), PictureImage, area);
  }
  if (OnPaintOverlay) {
    OnPaintOverlay(painter, area);
  }
}

void TImage::PaintZoomed(QPainter& painter, const QRegion& region) {
  const QTransform t = painter.deviceTransform();
  // The painter is still unscaled here, so its device transform holds just the screen's pixel
  // ratio and the widget's offset.
  const qreal dpr = t.m11();
  if (QImage* surface = DirectSurface(painter)) {
    const QPoint origin(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    QRegion target = t.map(region);
    const QRegion clip = painter.paintEngine()->systemClip();
    // An empty system clip counts as no clip here, while CopyToSurface() declines to copy without
    // one.
    if (!clip.isEmpty()) {
      target &= clip;
    }
    for (const QRect& rect : target) {
      DrawZoomed(*surface, rect, origin, PictureImage, ZoomPercent, dpr);
    }
  } else {
    // Another kind of surface (a grab into a pixmap): the same pixels, drawn once more.
    const QRect bounds = region.boundingRect();
    const QRect device(QPoint(static_cast<int>(std::floor(bounds.left() * dpr)),
                              static_cast<int>(std::floor(bounds.top() * dpr))),
                       QSize(static_cast<int>(std::ceil(bounds.width() * dpr)),
                             static_cast<int>(std::ceil(bounds.height() * dpr))));
    QImage part(device.size(), QImage::Format_RGB32);
    // The origin is negative because the part begins inside the image: if it starts at device
    // pixel (20, 10), the picture's corner lies at (-20, -10) in it.
    DrawZoomed(part, part.rect(), -device.topLeft(), PictureImage, ZoomPercent, dpr);
    part.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(device.left() / dpr, device.top() / dpr), part);
  }
  if (OnPaintOverlay) {
    const qreal scale = ZoomPercent / 100.0;
    painter.save();
    // The clip is set before scaling because the region is in widget pixels; set afterwards at 200
    // %, it would reach twice as far.
    painter.setClipRegion(region);
    painter.scale(scale, scale);
    OnPaintOverlay(painter, PictureRectOf(region.boundingRect(), ZoomPercent));
    painter.restore();
  }
}

// The picture goes to the window's surface the way drawImage would put it there, bit for bit,
// but as one row copy per row on this thread. For a large area the raster engine splits the
// copy over a pool of threads, which costs more CPU in all than the copy itself, and a level
// view repaints large areas at every step of a drag. Only a plain case is taken: a 32-bit
// surface, an untransformed painter on it, and the clip the window system gave.
bool TImage::CopyToSurface(QPainter& painter, const QRegion& region) {
  // Each refusal comes before the first pixel is written, so paintEvent() can fall back to
  // drawImage.
  QImage* direct = DirectSurface(painter);
  if (direct == nullptr || painter.hasClipping() || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      PictureImage.format() != QImage::Format_RGB32 || PictureImage.devicePixelRatio() != 1.0) {
    return false;
  }
  QImage& surface = *direct;
  const QTransform transform = painter.deviceTransform();
  const QRegion clip = painter.paintEngine()->systemClip();
  // DirectSurface() also accepts a scale, but a row copy needs one surface pixel for each picture
  // pixel.
  if (surface.devicePixelRatio() != 1.0 || transform.type() > QTransform::TxTranslate ||
      clip.isEmpty()) {
    return false;
  }
  const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
  // Cut to the picture in its own pixels, then moved onto the surface: with offset (10, 20),
  // picture pixel (3, 4) lands on (13, 24).
  const QRegion target = (region & PictureImage.rect()).translated(offset) & clip & surface.rect();
  // What is left undrawn goes straight onto the surface and stays undrawn in the picture.
  const QRegion undrawn = target & Undrawn.translated(offset);
  for (const QRect& rect : undrawn) {
    // Called without a test: LeaveUndrawn() notes parts only while OnDrawUndrawn is set, so it has
    // to stay set as long as any are left.
    OnDrawUndrawn(surface, offset, rect);
  }
  // The undrawn parts are left out because the picture still holds old pixels there, which would
  // cover those just drawn.
  CopyRowsToSurface(surface, PictureImage, target - undrawn, offset);
  return true;
}

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {
  // The image sets its own size from bounds and zoom, so the scroll area must not stretch it to
  // the viewport.
  setWidgetResizable(false);
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool TScrollBox::focusNextPrevChild(bool next) {
  // Names QWidget to step over QScrollArea's version, which does the scrolling.
  return QWidget::focusNextPrevChild(next);
}
