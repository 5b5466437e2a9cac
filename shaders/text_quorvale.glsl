// Title gradient: glyph coverage kept, the colour sweeping from tint_a to tint_b and back every
// 1200 window pixels, so a title shows both ends wherever it sits.
uniform vec4 tint_a;
uniform vec4 tint_b;

vec4 shade(vec4 color) {
    float t = 0.5 - 0.5 * cos(v_position.x * 3.14159265 / 600.0);
    vec4 tint = mix(tint_a, tint_b, t);
    return vec4(tint.rgb * color.rgb, color.a * tint.a);
}
