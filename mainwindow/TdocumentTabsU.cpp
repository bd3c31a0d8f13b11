/*
 * Keeps the vector of tabs and the bar's own tabs in the same order, so that one index serves for
 * both; adding, removing and dragging each change the two together. What the user does on the bar
 * goes out through the callbacks as a document, and the owner answers with calls such as SetActive
 * or Remove. The active tab is held as an index, so code that reorders or erases tabs keeps a
 * reference to the active document and looks its index up afterwards. Titles and tool tips change
 * only in Refresh.
 */
#include "mainwindow/TdocumentTabsU.h"

#include "mainwindow/TrecoveryLinkU.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// Two names of one file: a relative name, "..", a link on the way all lead to the same path.
std::string SamePathKey(const std::string& fileName) {
  // The error overload does not report a failed lookup by throwing; the name as given then serves
  // as the key and matches only the same spelling. The tail of a path that does not exist yet is
  // still normalised.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::weakly_canonical(fileName, error);
  return error ? fileName : path.string();
}

}  // namespace

struct TDocumentTabs::TTab {
  std::unique_ptr<TLevelDocument> Document;
  // Declared after the document, so that erasing a tab destroys the watch first: members go in
  // reverse order, and the watch's reload callback refers to the document.
  std::unique_ptr<TFileWatch> Watch;
  TViewPlace Place;
};

std::string TabTitle(const TLevelDocument& document) {
  const std::string name =
      QFileInfo(QString::fromStdString(document.FileName())).fileName().toStdString();
  return document.Modified() ? name + " *" : name;
}

TDocumentTabs::TDocumentTabs(QTabBar& bar, TCommandHost& host, std::size_t undoLimit,
                             std::function<bool(TLevelDocument&)> reload)
    : Bar(bar), Host(host), UndoLimit(undoLimit), Reload(std::move(reload)) {
  Bar.setTabsClosable(true);
  Bar.setDocumentMode(true);
  Bar.setExpanding(false);
  Bar.setUsesScrollButtons(true);
  Bar.setElideMode(Qt::ElideMiddle);
  QObject::connect(&Bar, &QTabBar::currentChanged, &Bar, [this](int index) {
    // The bar reports -1 when it has no current tab, and changes made by SetActive or Remove are
    // filtered out by Updating.
    if (!Updating && index >= 0 && index < Count() && OnPicked) {
      OnPicked(At(index));
    }
  });
  QObject::connect(&Bar, &QTabBar::tabCloseRequested, &Bar, [this](int index) {
    if (index >= 0 && index < Count() && OnCloseAsked) {
      OnCloseAsked(At(index));
    }
  });
  QObject::connect(&Bar, &QTabBar::tabMoved, &Bar, [this](int from, int to) { Moved(from, to); });
  Bar.setMovable(true);
  Bar.installEventFilter(this);
  Add();
  Refresh();
}

// Turns the middle button's release over a tab into a close request and swallows it; every other
// event returns false and goes on to the bar. The cast below relies on the type check before it.
bool TDocumentTabs::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &Bar || event->type() != QEvent::MouseButtonRelease) {
    return false;
  }
  const auto& click = static_cast<const QMouseEvent&>(*event);
  const int index = Bar.tabAt(click.position().toPoint());
  if (click.button() != Qt::MiddleButton || index < 0 || index >= Count() || !OnCloseAsked) {
    return false;
  }
  OnCloseAsked(At(index));
  return true;
}

void TDocumentTabs::Moved(int from, int to) {
  if (from < 0 || to < 0 || from >= Count() || to >= Count()) {
    return;
  }
  // The documents are held by pointer, so this reference stays good while the vector's elements
  // are rotated.
  const TLevelDocument& active = Active();
  if (from < to) {
    // Dragging tab 0 to place 2 turns A B C D into B C A D; the other branch, from 2 to 0, gives C
    // A B D.
    std::rotate(Tabs.begin() + from, Tabs.begin() + from + 1, Tabs.begin() + to + 1);
  } else {
    std::rotate(Tabs.begin() + to, Tabs.begin() + from, Tabs.begin() + from + 1);
  }
  ActiveIndex = IndexOf(active);
}

// Each watch goes before the document it watches.
TDocumentTabs::~TDocumentTabs() {
  for (const std::unique_ptr<TTab>& tab : Tabs) {
    tab->Watch.reset();
  }
}

void TDocumentTabs::SetRecovery(TRecoveryLink* link) {
  Recovery = link;
  if (Recovery != nullptr) {
    // Documents already open are handed over here; Add hands over the later ones.
    for (const std::unique_ptr<TTab>& tab : Tabs) {
      Recovery->Add(*tab->Document);
    }
  }
}

TLevelDocument& TDocumentTabs::Active() const {
  return *Tabs[ActiveIndex]->Document;
}

TLevelDocument& TDocumentTabs::At(int index) const {
  // Unlike Active, this checks the index: one out of range, a negative one included, throws
  // std::out_of_range.
  return *Tabs.at(index)->Document;
}

std::vector<TLevelDocument*> TDocumentTabs::Documents() const {
  std::vector<TLevelDocument*> documents;
  for (const std::unique_ptr<TTab>& tab : Tabs) {
    documents.push_back(tab->Document.get());
  }
  return documents;
}

int TDocumentTabs::IndexOf(const TLevelDocument& document) const {
  for (int i = 0; i < Count(); ++i) {
    // Compares addresses, so two documents with equal contents remain distinct.
    if (Tabs[i]->Document.get() == &document) {
      return i;
    }
  }
  return -1;
}

TDocumentTabs::TTab& TDocumentTabs::TabOf(const TLevelDocument& document) const {
  const int index = IndexOf(document);
  if (index < 0) {
    throw std::logic_error("a document that is in no tab");
  }
  return *Tabs[index];
}

TLevelDocument* TDocumentTabs::Find(const std::string& fileName) const {
  const std::string key = SamePathKey(fileName);
  for (const std::unique_ptr<TTab>& tab : Tabs) {
    // An untitled document is passed over, whatever its name, since it belongs to no file.
    if (!tab->Document->Untitled() && SamePathKey(tab->Document->FileName()) == key) {
      return tab->Document.get();
    }
  }
  return nullptr;
}

TFileWatch& TDocumentTabs::WatchOf(const TLevelDocument& document) const {
  return *TabOf(document).Watch;
}

TViewPlace& TDocumentTabs::PlaceOf(const TLevelDocument& document) {
  return TabOf(document).Place;
}

TLevelDocument& TDocumentTabs::Add() {
  auto tab = std::make_unique<TTab>();
  tab->Document = std::make_unique<TLevelDocument>("Editor");
  tab->Document->SetUndoLimit(UndoLimit);
  TLevelDocument& document = *tab->Document;
  tab->Watch =
      std::make_unique<TFileWatch>(Host, document, [this, &document] { return Reload(document); });
  Tabs.push_back(std::move(tab));
  {
    // A bar makes its first tab current and signals it; blocked, that does not look like a pick by
    // the user.
    const QSignalBlocker quiet(Bar);
    Bar.addTab(QString());
  }
  if (Recovery != nullptr) {
    Recovery->Add(document);
  }
  Refresh();
  return document;
}

void TDocumentTabs::Remove(TLevelDocument& document) {
  const int index = IndexOf(document);
  // The caller has to make another tab active before removing the active one; otherwise the call
  // does nothing.
  if (index < 0 || index == ActiveIndex || Count() == 1) {
    return;
  }
  if (Recovery != nullptr) {
    // Has to come before the erase, which destroys the document and leaves the caller's reference
    // dangling.
    Recovery->Remove(document);
  }
  const TLevelDocument& active = Active();
  Tabs.erase(Tabs.begin() + index);
  // With tab 2 active, removing tab 0 makes the active index 1.
  ActiveIndex = IndexOf(active);
  {
    const QSignalBlocker quiet(Bar);
    Updating = true;
    Bar.removeTab(index);
    Bar.setCurrentIndex(ActiveIndex);
    Updating = false;
  }
  Refresh();
}

void TDocumentTabs::SetActive(const TLevelDocument& document) {
  const int index = IndexOf(document);
  if (index < 0) {
    return;
  }
  ActiveIndex = index;
  // The bar signals the change during the call, and the flag keeps OnPicked from being called for
  // it.
  Updating = true;
  Bar.setCurrentIndex(index);
  Updating = false;
}

void TDocumentTabs::Refresh() {
  for (int i = 0; i < Count(); ++i) {
    const TLevelDocument& document = *Tabs[i]->Document;
    const QString title = QString::fromStdString(TabTitle(document));
    if (Bar.tabText(i) != title) {
      Bar.setTabText(i, title);
    }
    const QString path =
        document.Untitled()
            ? QString()
            : QFileInfo(QString::fromStdString(document.FileName())).absoluteFilePath();
    if (Bar.tabToolTip(i) != path) {
      Bar.setTabToolTip(i, path);
    }
    Tabs[i]->Watch->Follow();
  }
  Bar.setVisible(Count() > 1);
}
