// Modal glass: the blurred screen behind the panel, lifted towards the accent, with grain from the
// noise texture, a bright rim and a soft top sheen, masked to a rounded rectangle.
uniform vec4 accent;
uniform float opacity;
uniform float corner_radius;
uniform sampler2D pores_tex;
uniform vec2 rect_size;

float rounded_box(vec2 p, vec2 half_size, float r) {
    vec2 q = abs(p) - half_size + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

vec4 shade(vec4 color) {
    vec2 size = max(rect_size, vec2(2.0));
    vec2 p = v_uv * size - size * 0.5;
    float r = min(corner_radius, 0.5 * min(size.x, size.y));
    float d = rounded_box(p, size * 0.5, r);
    float inside = clamp(0.5 - d, 0.0, 1.0);
    if (inside <= 0.0) return vec4(0.0);
    vec3 behind = texture(u_screen_blur, screen_uv()).rgb;
    float grain = texture(pores_tex, fract(v_uv * size / 256.0)).r - 0.5;
    float rim = 1.0 - clamp(-d / 3.0, 0.0, 1.0);
    float sheen = pow(1.0 - v_uv.y, 3.0) * 0.10;
    vec3 tint = mix(behind * 0.55, accent.rgb, 0.08) + vec3(0.02, 0.03, 0.06);
    vec3 rgb = tint + grain * 0.035 + accent.rgb * rim * 0.35 + vec3(sheen);
    float alpha = clamp(opacity, 0.0, 1.0) * inside * (0.55 + 0.45 * rim);
    return vec4(rgb, alpha) * vec4(1.0, 1.0, 1.0, color.a);
}
