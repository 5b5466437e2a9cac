#include "game/field/note_part.h"

#include "game/field/note_node.h"

namespace qv {

NotePart::NotePart(NoteNode& owner, Layer layer) : Node2D("NotePart"), _owner(owner), _layer(layer) {
    set_process(false);  // drawn for its view, which drives it
    set_physics_process(false);
    set_z_index(step(layer));
}

void NotePart::_draw(DrawList& list) {
    _owner.draw_layer(_layer, list);
}

}  // namespace qv
