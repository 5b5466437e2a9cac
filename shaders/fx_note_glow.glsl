// A round glow in glow_color: full inside `radius` (a fraction of the sprite), fading to the edge.
// `cells` > 1: the texture holds cells x cells halos and the sprite shows one of them.
uniform float strength;
uniform float radius;
uniform vec4 glow_color;
uniform float cells = 1.0;

vec4 shade(vec4 color) {
    vec2 uv = cells > 1.0 ? fract(v_uv * cells) : v_uv;
    float d = length(uv - 0.5) * 2.0;
    float core = 1.0 - smoothstep(radius, 1.0, d);
    float a = clamp(core * core * strength * color.a, 0.0, 1.0);
    return vec4(glow_color.rgb * color.rgb, a * glow_color.a);
}
