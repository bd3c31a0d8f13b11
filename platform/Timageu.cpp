#include "platform/Timageu.h"

#include "platform/TsurfaceReserveU.h"

#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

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
    note += (note.empty() ? "" : "; ") + std::string("the palette file ends early");
  }
  return note;
}

// One row of pixels to the window's surface. The window system reads the surface, this process
// does not: stores that bypass the cache keep the copy from first reading every destination line
// in.
void CopyRow(QRgb* to, const QRgb* from, int count) {
#if defined(__SSE2__)
  int i = 0;
  for (; i < count && (reinterpret_cast<std::uintptr_t>(to + i) & 15) != 0; ++i) {
    to[i] = from[i];
  }
  for (; i + 4 <= count; i += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  }
  for (; i < count; ++i) {
    to[i] = from[i];
  }
#else
  std::memcpy(to, from, size_t(count) * sizeof(QRgb));
#endif
}

void StoreFence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Pixel coordinates in the picture; a captured pointer may lie anywhere, negative included.
int PixelOf(qreal position) {
  return static_cast<int>(std::floor(position));
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
  WindowProc = [this](TMessage& message) { WndProc(message); };
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_Hover, false);
  setMouseTracking(true);
  AttachCanvas();
}

TImage::~TImage() = default;

void TImage::AttachCanvas() {
  PictureCanvas = std::make_unique<TCanvas>(PictureImage);
  PictureCanvas->OnChange = [this](const TRect& r) {
    update(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
  };
}

void TImage::SetBounds(int left, int top, int width, int height, TSurfaceReserve* surfaces) {
  setGeometry(left, top, width, height);
  setFixedSize(width, height);
  if (!PictureLoaded && (PictureImage.width() != width || PictureImage.height() != height)) {
    PictureImage =
        surfaces != nullptr ? surfaces->Take(width, height) : NewWhiteSurface(width, height);
    AttachCanvas();
  }
}

void TImage::LoadPictureFromFile(const std::string& fileName) {
  LoadPicture(ReadBitmapFile(fileName));
}

void TImage::LoadPicture(const TBitmapFile& file) {
  SetPicture(file.Picture);
  PictureNoteText = PaletteNote(file);
}

void TImage::SetPicture(const QImage& picture) {
  PictureNoteText.clear();
  PictureImage = picture.convertToFormat(QImage::Format_RGB32);
  PictureLoaded = true;
  AttachCanvas();
  update();
}

bool TImage::event(QEvent* event) {
  TMessage message;
  message.Msg = MessageFor(*event);
  message.Event = event;
  WindowProc(message);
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
      DispatchMouse(message.Msg, static_cast<QMouseEvent&>(*event));
      event->accept();
      message.Result = 1;
      return;
    default:
      message.Result = QWidget::event(event) ? 1 : 0;
  }
}

void TImage::DispatchMouse(unsigned msg, const QMouseEvent& event) {
  const int x = PixelOf(event.position().x());
  const int y = PixelOf(event.position().y());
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

void TImage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  // A picture smaller than the image leaves the rest black rather than undefined.
  if (!PictureImage.rect().contains(area)) {
    painter.fillRect(area, Qt::black);
  }
  if (!CopyToSurface(painter, event->region())) {
    painter.drawImage(area.topLeft(), PictureImage, area);
  }
  if (OnPaintOverlay) {
    OnPaintOverlay(painter, area);
  }
}

// The picture goes to the window's surface the way drawImage would put it there, bit for bit,
// but as one row copy per row on this thread. For a large area the raster engine splits the
// copy over a pool of threads, which costs more CPU in all than the copy itself, and a level
// view repaints large areas at every step of a drag. Only a plain case is taken: a 32-bit
// surface, an untransformed painter on it, and the clip the window system gave.
bool TImage::CopyToSurface(QPainter& painter, const QRegion& region) {
  QPaintEngine* engine = painter.paintEngine();
  QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image || painter.hasClipping() ||
      painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      PictureImage.format() != QImage::Format_RGB32 || PictureImage.devicePixelRatio() != 1.0) {
    return false;
  }
  auto& surface = static_cast<QImage&>(*device);
  const QTransform transform = painter.deviceTransform();
  const QRegion clip = engine->systemClip();
  if ((surface.format() != QImage::Format_RGB32 &&
       surface.format() != QImage::Format_ARGB32_Premultiplied) ||
      surface.devicePixelRatio() != 1.0 || transform.type() > QTransform::TxTranslate ||
      transform.dx() != std::floor(transform.dx()) ||
      transform.dy() != std::floor(transform.dy()) || clip.isEmpty()) {
    return false;
  }
  const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
  const QRegion target = (region & PictureImage.rect()).translated(offset) & clip & surface.rect();
  // The rows are found from the first one: asking the images for each row costs a call apiece.
  auto* to = surface.bits();
  const auto* from = PictureImage.constBits();
  const qsizetype toStride = surface.bytesPerLine();
  const qsizetype fromStride = PictureImage.bytesPerLine();
  for (const QRect& rect : target) {
    const QPoint source = rect.topLeft() - offset;
    for (int y = 0; y < rect.height(); ++y) {
      CopyRow(reinterpret_cast<QRgb*>(to + (rect.top() + y) * toStride) + rect.left(),
              reinterpret_cast<const QRgb*>(from + (source.y() + y) * fromStride) + source.x(),
              rect.width());
    }
    StoreFence();
  }
  return true;
}

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setFrameShape(QFrame::NoFrame);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
