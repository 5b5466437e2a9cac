// Shades across the rectangle: black on the left, `tint` on the right.
uniform vec4 tint;
uniform float strength;

vec4 shade(vec4 color) {
    return vec4(tint.rgb * v_uv.x * strength, 1.0) * vec4(1.0, 1.0, 1.0, color.a);
}
