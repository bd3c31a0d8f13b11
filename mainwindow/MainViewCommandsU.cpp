// The main window's View commands: the zoom of each view, the shown parts and overlays, the
// grid, the library's height and panning with Space held.
#include "mainwindow/MainPrivate.h"

// Shown and hidden from the View menu alone, so that the menu and the preferences agree.
void TMainForm::CreateDocks() {
  dckCell = new TCellDock(this);
  dckCell->setObjectName(QStringLiteral("dckCell"));
  dckCell->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  addDockWidget(Qt::RightDockWidgetArea, dckCell);
  dckCell->hide();
  dckOverview = new QDockWidget(QStringLiteral("Overview"), this);
  dckOverview->setObjectName(QStringLiteral("dckOverview"));
  dckOverview->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  Overview = new TLevelOverview(*sbxEditor, *imgEditor, dckOverview);
  dckOverview->setWidget(Overview);
  addDockWidget(Qt::RightDockWidgetArea, dckOverview);
  dckOverview->hide();
  // Shown by a compare, which closing it ends.
  dckDifferences = new TDifferencesDock(this);
  addDockWidget(Qt::RightDockWidgetArea, dckDifferences);
  dckDifferences->hide();
}

void TMainForm::CreateZooms() {
  const std::array<std::tuple<TScrollBox*, TImage*, QLabel*>, ZoomViewCount> views{{
      {sbxPalette, imgPalette, pnlPaletteTitle},
      {sbxBuffer, imgBuffer, pnlBufferTitle},
      {sbxLibrary, imgLibrary, pnlLibraryTitle},
      {sbxEditor, imgEditor, pnlEditorTitle},
  }};
  std::array<TActiveView::TViewWidgets, ZoomViewCount> widgets;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto [box, image, title] = views[i];
    auto zoom = std::make_unique<TViewZoom>(*box, *image, *title, [this] { return SpaceHeld; });
    const auto view = static_cast<TZoomView>(i);
    zoom->ZoomAbout(Prefs->Zoom(view), QPointF());
    zoom->OnZoomed = [this, view](TViewZoom& zoomed) { Prefs->SetZoom(view, zoomed.Zoom()); };
    zoom->OnUsed = [this, view](TViewZoom&) { ActiveViews->Used(view); };
    Zooms[i] = std::move(zoom);
    widgets[i] = {box, image, title};
  }
  // The editor, where the work is, until the user turns to another view; it has the keyboard
  // from the start, so that the highlight tells the truth about where keys go.
  ActiveViews = std::make_unique<TActiveView>(widgets, TZoomView::Editor);
  // Cut, Copy and Delete take the active level view's selection.
  ActiveViews->OnChanged = [this] { UpdateActions(); };
  sbxEditor->setFocus(Qt::OtherFocusReason);
}

TViewZoom& TMainForm::ZoomTarget() {
  return ZoomOf(ActiveViews->View());
}

void TMainForm::StoreZooms() {
  for (std::size_t i = 0; i < Zooms.size(); ++i) {
    if (Zooms[i]) {
      Prefs->SetZoom(static_cast<TZoomView>(i), Zooms[i]->Zoom());
    }
  }
  Prefs->SaveZooms();
}

void TMainForm::CycleLibraryHeight() {
  const int h = ClientHeight();
  const int heights[] = {10, h / 2, h - 40, h / 2};
  SetLibraryHeight(heights[LibraryHeightStep]);
  if (++LibraryHeightStep > 3) {
    LibraryHeightStep = 0;
  }
}

// Space held turns a left drag into a pan. A release that went to another window while this
// one was inactive must not leave it held.
void TMainForm::TrackSpace(const QObject* watched, const QEvent& event) {
  if (watched == this && event.type() == QEvent::WindowDeactivate) {
    SpaceHeld = false;
    return;
  }
  if (event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) {
    return;
  }
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (key.key() == Qt::Key_Space && !key.isAutoRepeat()) {
    SpaceHeld = event.type() == QEvent::KeyPress;
  }
}

// A checked menu item that sets a preference, remembered at once; `apply` makes it take effect.
void TMainForm::TogglePref(QAction& item, TPref pref, const std::function<void(bool)>& apply) {
  const bool on = item.isChecked();
  apply(on);
  try {
    Prefs->Set(pref, on);
  } catch (const std::exception& error) {
    ShowStatus(error.what());
  }
}

void TMainForm::mnuViewToolBarClick(QObject*) {
  TogglePref(*mnuViewToolBar, TPref::ToolBar, [this](bool on) { tbTools->setVisible(on); });
}

void TMainForm::mnuViewStampPreviewClick(QObject*) {
  TogglePref(*mnuViewStampPreview, TPref::StampPreview, [this](bool on) {
    Tools.Options.ShowStampPreview = on;
    OverlaysChanged();
  });
}

void TMainForm::mnuViewCodeBitsClick(QObject*) {
  TogglePref(*mnuViewCodeBits, TPref::CodeBits, [this](bool on) {
    Tools.Options.ShowCodeBits = on;
    OverlaysChanged();
  });
}

void TMainForm::mnuViewCellDockClick(QObject*) {
  TogglePref(*mnuViewCellDock, TPref::CellDock, [this](bool on) { dckCell->setVisible(on); });
}

void TMainForm::mnuViewOverviewClick(QObject*) {
  TogglePref(*mnuViewOverview, TPref::Overview, [this](bool on) { dckOverview->setVisible(on); });
}

// The grid as the settings dialog's OK sets it, both level views drawn again.
void TMainForm::mnuViewShowGridClick(QObject*) {
  EndGestures();
  Settings->DrawGrid = mnuViewShowGrid->isChecked();
  RedrawLibraryView();
  RedrawEditorView();
}

void TMainForm::CellHovered(TLevelView& view, int col, int row) {
  if (CellLink && dckCell->isVisible()) {
    CellLink->Track(view, col, row);
  }
}

void TMainForm::OverlaysChanged() {
  EditorView->OverlaysChanged();
  LibraryView->OverlaysChanged();
}

void TMainForm::ViewScrolled(TScrollBox& box, TImage& image, TLevelView& view) {
  const QPoint pointer = QCursor::pos();
  if (!box.viewport()->rect().contains(box.viewport()->mapFromGlobal(pointer))) {
    return;
  }
  const QPoint at = image.PictureAt(image.mapFromGlobal(QPointF(pointer)));
  view.ShowStatusAt(at.x(), at.y());
}

void TMainForm::RefreshPointer(TShiftState shift) {
  for (TLevelView* view : {EditorView.get(), LibraryView.get()}) {
    if (view != nullptr) {
      view->Rehover(shift);
    }
  }
}

void TMainForm::RefreshPointer() {
  RefreshPointer(static_cast<TShiftState>(QGuiApplication::queryKeyboardModifiers().toInt()));
}

// A key event of a modifier may or may not count the modifier itself among those held; the
// press of Shift means Shift is held from now on, its release that it is not.
void TMainForm::TrackModifiers(const QObject* watched, const QEvent& event) {
  if ((event.type() != QEvent::KeyPress && event.type() != QEvent::KeyRelease) ||
      !watched->isWidgetType() || static_cast<const QWidget*>(watched)->window() != this) {
    return;
  }
  const auto& key = static_cast<const QKeyEvent&>(event);
  Qt::KeyboardModifier changed;
  switch (key.key()) {
    case Qt::Key_Shift:
      changed = Qt::ShiftModifier;
      break;
    case Qt::Key_Control:
      changed = Qt::ControlModifier;
      break;
    case Qt::Key_Alt:
      changed = Qt::AltModifier;
      break;
    default:
      return;
  }
  Qt::KeyboardModifiers held = key.modifiers();
  held.setFlag(changed, event.type() == QEvent::KeyPress);
  // Only what the pointer's place said: a command's message stays, as after Ctrl+V.
  const std::string shown = StatusBar1->currentMessage().toStdString();
  for (TLevelView* view : {EditorView.get(), LibraryView.get()}) {
    if (view != nullptr && view->LastStatus() == shown) {
      view->Rehover(static_cast<TShiftState>(held.toInt()));
    }
  }
}

TLevelView& TMainForm::ViewOf(const TLevelDocument& document) {
  return &document == EditorDoc ? *EditorView : *LibraryView;
}

// A tab in the background is drawn when it is shown.
void TMainForm::RedrawLevel(TLevelDocument& document) {
  if (&document == EditorDoc || &document == LibraryDoc.get()) {
    ViewOf(document).Redraw();
  }
}

void TMainForm::RedrawCells(TLevelDocument& document, const TCellRect& cells) {
  if (&document == EditorDoc || &document == LibraryDoc.get()) {
    ViewOf(document).RedrawCells(cells);
  }
}
