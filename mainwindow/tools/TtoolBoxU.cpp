#include "mainwindow/tools/TtoolBoxU.h"

#include "mainwindow/tools/TeditToolsU.h"
#include "mainwindow/tools/TselectToolU.h"
#include "mainwindow/tools/Tstamptoolu.h"

// One line a tool, in the order they are offered; the first is active from the start.
TToolBox::TToolBox() {
  Register<TStampTool>();
  Register<TEraserTool>();
  Register<TFillTool>();
  Register<TRectangleFillTool>();
  Register<TSelectTool>();
  Register<TPickerTool>();
  Active = Registered.front().get();
}
