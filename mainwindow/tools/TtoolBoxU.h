// The tools the level views share, one of them active at a time, and the options they share.
// Each tool describes itself (TTool); the tool box only holds them, in the order the Tools menu
// and the tool bar offer them.
#pragma once

#include "mainwindow/tools/Tgestureu.h"

#include <memory>
#include <stdexcept>
#include <vector>

class TToolBox {
 public:
  TToolBox();

  const std::vector<std::unique_ptr<TTool>>& All() const { return Registered; }
  TTool& ActiveTool() { return *Active; }
  void SetActive(TTool& tool) { Active = &tool; }
  // The registered tool of class T.
  template <class T>
  T& Find() const {
    for (const std::unique_ptr<TTool>& tool : Registered) {
      if (auto* found = dynamic_cast<T*>(tool.get())) {
        return *found;
      }
    }
    throw std::logic_error("a tool that was never registered");
  }

  TToolOptions Options;

 private:
  template <class T>
  void Register() {
    Registered.push_back(std::make_unique<T>());
  }

  std::vector<std::unique_ptr<TTool>> Registered;
  TTool* Active = nullptr;
};
