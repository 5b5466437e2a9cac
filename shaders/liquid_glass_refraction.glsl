// Refraction plate: the screen behind, pulled towards the edges of a rounded plate and blurred.
uniform float u_roundness;
uniform float u_distortion_intensity;
uniform float u_blur_intensity;
uniform vec2 u_size;

vec4 shade(vec4 color) {
    vec2 size = max(u_size, vec2(2.0));
    vec2 c = v_uv - 0.5;
    vec2 p = abs(c) * 2.0;
    float n = 2.0 + 6.0 * (1.0 - clamp(u_roundness, 0.0, 1.0));
    float e = pow(pow(p.x, n) + pow(p.y, n), 1.0 / n);
    float mask = clamp((1.0 - e) * min(size.x, size.y) * 0.5, 0.0, 1.0);
    vec2 uv = screen_uv() - c * pow(e, 3.0) * u_distortion_intensity * 0.04;
    vec3 sharp = texture(u_screen, uv).rgb;
    vec3 soft = texture(u_screen_blur, uv).rgb;
    vec3 rgb = mix(sharp, soft, clamp(u_blur_intensity * 0.6, 0.0, 1.0));
    rgb += vec3(smoothstep(0.85, 1.0, e) * 0.12);
    return vec4(rgb, color.a * mask);
}
