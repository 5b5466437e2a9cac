/*
 * Copies the frame's spans into its own vectors, replacing the previous frame's, so they stay
 * readable after the caller's buffers change.
 */
#include "platform/render/null/null_backend.h"

namespace qv {

void NullBackend::render(const FrameData& frame) {
    _vertices.assign(frame.vertices.begin(), frame.vertices.end());
    _indices.assign(frame.indices.begin(), frame.indices.end());
    _batches.assign(frame.batches.begin(), frame.batches.end());
    _instances.assign(frame.instances.begin(), frame.instances.end());
    ++_frames;
}

}  // namespace qv
