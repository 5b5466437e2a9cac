// The menu veil: a slow vertical gradient from col_top through col_mid to col_bot.
uniform vec3 col_top;
uniform vec3 col_mid;
uniform vec3 col_bot;
uniform float time;

vec4 shade(vec4 color) {
    float y = clamp(v_uv.y + 0.04 * sin(time * 0.3 + v_uv.x * 3.0), 0.0, 1.0);
    vec3 rgb = y < 0.5 ? mix(col_top, col_mid, y * 2.0) : mix(col_mid, col_bot, (y - 0.5) * 2.0);
    float a = mix(1.0, 0.35, smoothstep(0.2, 0.55, y)) * mix(1.0, 0.7, smoothstep(0.6, 1.0, y));
    return vec4(rgb * color.rgb, color.a * a);
}
