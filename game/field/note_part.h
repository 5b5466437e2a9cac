#pragma once
// One drawn layer of a note view. A note splits its drawing by texture into child items, so that runs
// of identical notes (same type, look and colour) reach the renderer as single-texture items it can
// draw as instances; each layer sits one draw-order step above the one before, the tag below them all.
#include <cstddef>
#include <cstdint>

#include "platform/render/node2d.h"

namespace qv {

class NoteNode;

class NotePart : public Node2D {
  public:
    // Tag: the lane-key tag, above the bodies of every view and below every head, so the tags of a
    // field go out together instead of changing texture at each note.
    enum class Layer : uint8_t { Head, Spark, Lines, Tag };
    static constexpr size_t LAYERS = 4;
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
