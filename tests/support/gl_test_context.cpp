/*
 * Opens the hidden window first and the backend on it second; open() closes the old pair first, so
 * it can be repeated.
 */
#include "support/gl_test_context.h"

namespace qv::test {

bool GlTestContext::open(int width, int height) {
    close();
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.visible = false;
    _window = Window::create(ws);
    if (_window) _backend = std::make_unique<GlBackend>();
    return ready();
}

void GlTestContext::close() {
    _backend.reset();
    _window.reset();
}

}  // namespace qv::test
