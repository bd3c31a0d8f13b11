// The image component of the views: shows its picture, reports the pointer in picture pixels,
// and passes every message through a replaceable window procedure first, so that the main
// window can watch the pointer come and go.
#pragma once

#include "platform/Tcanvasu.h"
#include "platform/TzoomU.h"

#include <QImage>
#include <QRegion>
#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class QEvent;
class QMouseEvent;
class QPainter;
class QRegion;
class TSurfaceReserve;

// Message numbers of the notifications the hooks react to; the rest are passed on untouched.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned CM_MOUSEENTER = 0xB013;
constexpr unsigned CM_MOUSELEAVE = 0xB014;

struct TMessage {
  unsigned Msg = WM_NULL;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
  // The Qt event the message stands for; the image's own handling needs it.
  QEvent* Event = nullptr;
};

using TWndMethod = std::function<void(TMessage&)>;

enum TMouseButton { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
using TShiftState = unsigned;

using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;

class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);
  ~TImage() override;

  // Every message goes through here first; the default is the image's own handling, WndProc.
  TWndMethod WindowProc;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  // Paints over the picture inside the exposed rectangle, when set: what is shown on the screen
  // only, never part of the picture.
  std::function<void(QPainter& painter, const QRect& exposed)> OnPaintOverlay;
  // The pixels `picture` of the picture changed, drawn on or replaced; in picture pixels.
  std::function<void(const QRect& picture)> OnPictureChanged;

  QImage& Picture() {
    FinishPendingDrawing();
    DrawUndrawn(PictureImage.rect());
    return PictureImage;
  }
  TCanvas& Canvas() {
    FinishPendingDrawing();
    DrawUndrawn(PictureImage.rect());
    return *PictureCanvas;
  }
  const TCanvas& Canvas() const {
    FinishPendingDrawing();
    DrawUndrawn(PictureImage.rect());
    return *PictureCanvas;
  }
  // The canvas, for drawing inside `picture` alone: the rest of the picture may stay undrawn.
  TCanvas& CanvasOver(const QRegion& picture);

  // The owner of the picture may leave parts of it undrawn where the image shows the picture
  // one screen pixel a pixel: a paint then draws them straight into the window's surface, which
  // spares writing the picture and reading it again for every change of a large part. They are
  // drawn into the picture only once someone reads it or draws on it there, or it is shown
  // another way. `OnDrawUndrawn` draws the pixels inside `clip` on `target` (32-bit), whose pixel
  // `origin` shows the picture's top-left corner.
  std::function<void(QImage& target, QPoint origin, const QRect& clip)> OnDrawUndrawn;
  // Whether leaving pixels undrawn can pay: the picture shown one screen pixel a pixel.
  bool PaintsDirectly() const;
  // The pixels `picture` of the picture changed and are left undrawn; they are repainted.
  void LeaveUndrawn(const QRect& picture);
  // Whether some of the picture is left undrawn now.
  bool HasUndrawn() const { return !Undrawn.isEmpty(); }
  // The picture is being drawn elsewhere, on other threads: `finish` waits for that drawing and
  // is called once, before the picture, its canvas or its pixels on the screen are next used,
  // or before the picture is replaced. nullptr forgets it. Whoever draws finishes before the
  // image goes.
  void FinishBeforeUse(std::function<void()> finish) { PendingDrawing = std::move(finish); }

  // Places and sizes the image; a picture that was never loaded gets a white surface of exactly
  // that size, taken from `surfaces` where one was made ahead.
  void SetBounds(int left, int top, int width, int height, TSurfaceReserve* surfaces = nullptr);
  // Raises EInvalidGraphic naming the file when it cannot be loaded; the picture and its note
  // are unchanged.
  void LoadPictureFromFile(const std::string& fileName);
  // The picture of a file read already, with its note.
  void LoadPicture(const TBitmapFile& file);
  // Clears the note: the picture no longer comes from a file.
  void SetPicture(const QImage& picture);
  // What was odd about the palette file that the picture was loaded from, in words that can
  // follow "Note: " ("the palette is 128 x 480 rather than 256 x 480", "the palette file ends
  // early"); empty when nothing was.
  std::string PictureNote() const { return PictureNoteText; }

  // How large the image shows its picture, in percent of the picture's pixels; the picture
  // keeps its size, the image grows and shrinks.
  int Zoom() const { return ZoomPercent; }
  void SetZoom(int percent);
  // The size the image has at 100 %.
  QSize UnzoomedSize() const { return BaseSize; }
  // The picture pixel under a position in the image.
  QPoint PictureAt(QPointF position) const;
  // Where picture pixel `pixel`'s top-left corner lies in the image.
  QPoint ScreenOf(QPoint pixel) const;
  // Repaints what shows the pixels `picture` of the picture.
  void UpdatePicture(const QRect& picture);

  // The image's own handling of a message: mouse notifications to the handlers, painting.
  void WndProc(TMessage& message);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FinishPendingDrawing() const {
    if (PendingDrawing) {
      const std::function<void()> finish = std::move(PendingDrawing);
      PendingDrawing = nullptr;
      finish();
    }
  }
  void AttachCanvas();
  // Draws what is left undrawn inside `picture` into the picture. Its pixels are then what they
  // stood for all along, so that even a const image may do it.
  void DrawUndrawn(const QRegion& picture) const;
  void PictureChanged(const QRect& picture);
  bool CopyToSurface(QPainter& painter, const QRegion& region);
  void DispatchMouse(unsigned msg, const QMouseEvent& event);
  // Every picture pixel as a block of screen pixels, nearest neighbour; the overlay scaled too.
  void PaintZoomed(QPainter& painter, const QRegion& region);

  QImage PictureImage;
  std::unique_ptr<TCanvas> PictureCanvas;
  mutable std::function<void()> PendingDrawing;
  bool PictureLoaded = false;
  // The picture pixels left undrawn; kept to a few rectangles.
  mutable QRegion Undrawn;
  std::string PictureNoteText;
  // The size the image was given, which it has at 100 %.
  QSize BaseSize;
  int ZoomPercent = ActualSize;
};

// A scroll box whose contents may be squeezed to any size by the splitters around it.
class TScrollBox : public QScrollArea {
  Q_OBJECT

 public:
  explicit TScrollBox(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override { return {0, 0}; }
  QSize sizeHint() const override { return {0, 0}; }

 protected:
  // Tab moves the keyboard on and leaves the content where the user scrolled it: a scroll area
  // would bring the middle of its picture into sight each time.
  bool focusNextPrevChild(bool next) override;
};
