// The animated backdrop: a deep nebula in the accent over a star field, drifting embers and a rare
// glitch band. Low-power mode keeps the gradient, one nebula octave and the stars.
uniform vec4 accent;
uniform sampler2D noise_tex;
uniform sampler2D star_tex;
uniform float energy;
uniform float ember;
uniform float glitch;
uniform vec2 parallax;
uniform float low_power;

float hash21(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

vec4 shade(vec4 color) {
    vec2 uv = v_uv;
    float t = u_time;
    // Glitch: a few horizontal bands slide sideways while it is above zero.
    float band = step(0.5, hash21(vec2(floor(uv.y * 24.0), floor(t * 12.0))));
    uv.x += (band - 0.5) * glitch * 0.04;

    vec3 deep = vec3(0.018, 0.028, 0.07);
    vec3 top = vec3(0.05, 0.06, 0.14);
    vec3 rgb = mix(top, deep, uv.y);

    vec2 nuv = uv * vec2(0.42, 0.24) + parallax * 0.6 + vec2(t * 0.002, t * 0.001);
    float n1 = texture(noise_tex, fract(nuv)).r;
    float neb = n1;
    if (low_power < 0.5) {
        float n2 = texture(noise_tex, fract(nuv * 2.7 - vec2(t * 0.004, 0.0))).r;
        neb = mix(n1, n2, 0.45);
    }
    neb = smoothstep(0.35, 0.95, neb);
    float glow = exp(-4.0 * dot(uv - vec2(0.5, 0.62), uv - vec2(0.5, 0.62)));
    rgb += accent.rgb * neb * (0.16 + 0.22 * clamp(energy, 0.0, 1.5)) * (0.4 + 0.6 * glow);
    rgb += vec3(0.61, 0.36, 0.9) * neb * (1.0 - uv.y) * 0.05;

    vec4 stars = texture(star_tex, fract(uv + parallax));
    float twinkle = low_power > 0.5 ? 1.0 : 0.8 + 0.2 * sin(t * 2.0 + uv.x * 40.0);
    rgb += stars.rgb * stars.a * twinkle;

    if (low_power < 0.5 && ember > 0.0) {
        // Embers: sparse cells rising slowly, brighter with the energy.
        vec2 g = vec2(uv.x * 36.0, uv.y * 20.0 + t * 0.6);
        vec2 cell = floor(g);
        vec2 f = fract(g) - 0.5;
        float h = hash21(cell);
        vec2 off = vec2(hash21(cell + 3.1), hash21(cell + 7.7)) - 0.5;
        float d = length(f - off * 0.6);
        float e = step(0.86, h) * smoothstep(0.12, 0.0, d);
        rgb += mix(accent.rgb, vec3(1.0, 0.72, 0.45), 0.4) * e * ember * (0.25 + 0.35 * energy);
    }
    rgb += vec3(glitch * 0.06 * band, 0.0, glitch * 0.08 * band);
    return vec4(rgb * color.rgb, color.a);
}
