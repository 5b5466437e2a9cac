#pragma once
// CanvasLayer: a separate drawing layer. Layers draw in increasing `layer` order (the base canvas
// is layer 0; ties keep tree order). Items below it use the layer's transform, not their parents'.
#include "platform/core/transform2d.h"
#include "platform/scene/node.h"

namespace qv {

class CanvasLayer : public Node {
  public:
    explicit CanvasLayer(std::string name = {}, int layer = 1)
        : Node(std::move(name), DrawKind::Layer), _layer(layer) {}
    [[nodiscard]] const char* class_name() const override { return "CanvasLayer"; }

    void set_layer(int layer) { _layer = layer; }
    [[nodiscard]] int layer() const { return _layer; }
    void set_visible(bool visible) { _visible = visible; }
    [[nodiscard]] bool is_visible() const { return _visible; }
    void show() { _visible = true; }
    void hide() { _visible = false; }
    void set_offset(Vec2 offset) { _transform.origin = offset; }
    [[nodiscard]] Vec2 offset() const { return _transform.origin; }
    [[nodiscard]] const Transform2D& transform() const { return _transform; }

  private:
    int _layer = 1;
    bool _visible = true;
    Transform2D _transform;
};

}  // namespace qv
