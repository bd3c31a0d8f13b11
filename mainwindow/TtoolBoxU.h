// The tools the level views share, one of them active at a time, and the options they share.
#pragma once

#include "mainwindow/TeditToolsU.h"
#include "mainwindow/Tgestureu.h"
#include "mainwindow/ToolIconsU.h"
#include "mainwindow/TselectToolU.h"
#include "mainwindow/Tstamptoolu.h"

#include <array>

enum class TToolKind { Stamp, Eraser, Fill, RectangleFill, Select, Picker };

// How a tool is offered: its menu text and its one-key shortcut.
struct TToolEntry {
  TToolKind Kind;
  const char* Text;
  const char* Shortcut;
  TToolIcon Icon;
};

class TToolBox {
 public:
  static constexpr std::array<TToolEntry, 6> Entries{{
      {TToolKind::Stamp, "&Stamp", "B", TToolIcon::Stamp},
      {TToolKind::Eraser, "&Eraser", "E", TToolIcon::Eraser},
      {TToolKind::Fill, "Bucket &Fill", "F", TToolIcon::BucketFill},
      {TToolKind::RectangleFill, "&Rectangle Fill", "R", TToolIcon::RectangleFill},
      {TToolKind::Select, "S&elect", "S", TToolIcon::Select},
      {TToolKind::Picker, "&Picker", "I", TToolIcon::Picker},
  }};

  TTool& Tool(TToolKind kind);
  TToolKind ActiveKind() const { return Active; }
  TTool& ActiveTool() { return Tool(Active); }
  void SetActive(TToolKind kind) { Active = kind; }

  TToolOptions Options;

 private:
  TToolKind Active = TToolKind::Stamp;
  TStampTool Stamp;
  TEraserTool Eraser;
  TFillTool Fill;
  TRectangleFillTool RectangleFill;
  TSelectTool SelectTool;
  TPickerTool Picker;
};
