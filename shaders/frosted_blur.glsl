// Frosted backdrop: the blurred screen, tinted. blur_radius widens the sampling of the blurred copy.
uniform float blur_radius;
uniform float tint_strength;
uniform vec4 tint_color;

vec4 shade(vec4 color) {
    vec2 uv = screen_uv();
    vec2 px = u_screen_pixel_size * max(blur_radius, 0.0);
    vec3 acc = texture(u_screen_blur, uv).rgb * 0.4;
    acc += texture(u_screen_blur, uv + vec2(px.x, 0.0)).rgb * 0.15;
    acc += texture(u_screen_blur, uv - vec2(px.x, 0.0)).rgb * 0.15;
    acc += texture(u_screen_blur, uv + vec2(0.0, px.y)).rgb * 0.15;
    acc += texture(u_screen_blur, uv - vec2(0.0, px.y)).rgb * 0.15;
    vec3 rgb = mix(acc, tint_color.rgb, clamp(tint_strength, 0.0, 1.0));
    return vec4(rgb, color.a);
}
