#pragma once
// A hidden window with a current GL 3.3 context and a backend that draws into it, shared by the tests
// of one suite: open it in SetUpTestSuite, close it in TearDownTestSuite, skip when it is not ready.
// Under ctest it runs on SDL's offscreen driver.
#include <memory>

#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"

namespace qv::test {

class GlTestContext {
  public:
    bool open(int width, int height);  // false when there is no GL 3.3 context
    void close();                      // the backend goes before its context
    [[nodiscard]] bool ready() const { return _backend && _backend->is_valid(); }
    [[nodiscard]] Window* window() const { return _window.get(); }
    [[nodiscard]] GlBackend* backend() const { return _backend.get(); }

  private:
    std::unique_ptr<Window> _window;
    std::unique_ptr<GlBackend> _backend;
};

}  // namespace qv::test
