/*
 * Maps a kind to the one tool object the box owns, so a tool keeps its state between calls.
 */
#include "mainwindow/TtoolBoxU.h"

TTool& TToolBox::Tool(TToolKind kind) {
  switch (kind) {
    case TToolKind::Eraser:
      return Eraser;
    case TToolKind::Fill:
      return Fill;
    case TToolKind::RectangleFill:
      return RectangleFill;
    case TToolKind::Select:
      return SelectTool;
    case TToolKind::Picker:
      return Picker;
    case TToolKind::Stamp:
      break;
  }
  return Stamp;
}
