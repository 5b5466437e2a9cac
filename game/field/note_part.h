#pragma once
// One drawn layer of a note view. A note splits its drawing by texture into child items, so that runs
// of identical notes (same type, look and colour) reach the renderer as single-texture items it can
// draw as instances; each layer sits one draw-order step above the one before, the hold body and then
// the tag below them all.
#include <cstddef>
#include <cstdint>

#include "platform/render/node2d.h"

namespace qv {

class NoteNode;

class NotePart : public Node2D {
  public:
    // Tag: the lane-key tag, above the bodies of every view and below every head, so the tags of a
    // field go out together instead of changing texture at each note. HoldBody: a hold's bar, a step
    // of its own above the other views' bodies, so that holds alike form one run instead of being
    // split by the pulses and traces between them.
    enum class Layer : uint8_t { Head, Spark, Lines, Tag, HoldBody };
    static constexpr size_t LAYERS = 5;
    // The layer's draw-order step within its view. Heads take a step per type (tap, drag, flick), so
    // the identical heads of a type go out as one run rather than being split wherever another type
    // falls between them.
    [[nodiscard]] static constexpr int step(Layer layer, int head_rank = 0) {
        switch (layer) {
            case Layer::HoldBody:
                return 1;
            case Layer::Tag:
                return 2;
            case Layer::Head:
                return 3 + head_rank;
            case Layer::Spark:
                return 6;
            case Layer::Lines:
                break;
        }
        return 7;
    }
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
