// Darkens the edges of the play field.
uniform float strength;
uniform float softness;

vec4 shade(vec4 color) {
    vec2 c = v_uv - 0.5;
    float d = length(c * vec2(1.0, 0.82)) * 1.414;
    float v = smoothstep(1.0 - softness, 1.0 + softness * 0.2, d) * strength;
    return vec4(0.0, 0.0, 0.0, clamp(v, 0.0, 1.0) * color.a);
}
