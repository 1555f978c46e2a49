#include "ui/framework/window_manager.h"

#include <algorithm>

void WindowManager::AddWindow(Window* window) {
  if (!window) return;
  RemoveWindow(window);
  activeWindows.push_back(window);
}

void WindowManager::RemoveWindow(Window* window) {
  std::erase_if(activeWindows, [&](const engine::Handle<Window>& h) { return !h || h.get() == window; });
}

void WindowManager::CloseAll() {
  // Close from a copy: each window's Close removes it from the list.
  std::vector<engine::Handle<Window>> open = activeWindows;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    if (Window* w = it->get()) w->Close();
  activeWindows.clear();
}

void Window::Open() {
  isOpen = true;
  gameObject().SetActive(true);
  WindowManager::AddWindow(this);
}

void Window::Close() {
  isOpen = false;
  WindowManager::RemoveWindow(this);
  gameObject().SetActive(false);
}
