// The null backend: no pixels, no window. The driver records every frame before any backend draws,
// so this backend only keeps the screen size and answers read-backs with "unavailable".
#include "engine/render/render_internal.h"

namespace engine::render {
namespace {

class NullBackend final : public Backend {
 public:
  NullBackend(int w, int h) : width_(w), height_(h) {}
  RenderBackend kind() const override { return RenderBackend::Null; }
  const std::string& deviceName() const override { return name_; }
  void Draw(const FrameView&) override {}
  Result<std::vector<uint8_t>> ReadPixels(RenderTexture*, int, int, int, int) override {
    return Error{1, "pixel read-back is unavailable on the null renderer"};
  }
  void Present() override {}
  void WindowSize(int& w, int& h) const override {
    w = width_;
    h = height_;
  }
  void SetWindow(int w, int h, bool) override {
    width_ = w;
    height_ = h;
  }
  bool quitRequested() const override { return false; }
  void ClearQuitRequest() override {}
  void PumpEvents() override {}
  bool deviceLost() const override { return false; }
  void SimulateLoss() override {}

 private:
  int width_, height_;
  std::string name_ = "Null Device";
};

}  // namespace

std::unique_ptr<Backend> CreateNullBackend(int width, int height) { return std::make_unique<NullBackend>(width, height); }

}  // namespace engine::render
