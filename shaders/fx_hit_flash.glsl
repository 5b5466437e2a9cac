// A hit flash: the sprite's shape in flash_color, scaled by strength (1 at the hit, falling to 0).
uniform float strength;
uniform vec4 flash_color;

vec4 shade(vec4 color) {
    float a = clamp(color.a * strength, 0.0, 1.0);
    return vec4(flash_color.rgb * (0.6 + 0.4 * color.rgb), a * flash_color.a);
}
