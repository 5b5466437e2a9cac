#pragma once
// One drawn layer of a note view. A note splits its drawing by texture into child items, so that runs
// of identical notes (same type, look and colour) reach the renderer as single-texture items it can
// draw as instances; each layer sits one draw-order step above the one before.
#include <cstdint>

#include "platform/render/node2d.h"

namespace qv {

class NoteNode;

class NotePart : public Node2D {
  public:
    enum class Layer : uint8_t { Head, Spark, Lines };
    NotePart(NoteNode& owner, Layer layer);
    [[nodiscard]] const char* class_name() const override { return "NotePart"; }
    [[nodiscard]] Layer layer() const { return _layer; }

  protected:
    void _draw(DrawList& list) override;

  private:
    NoteNode& _owner;
    Layer _layer;
};

}  // namespace qv
