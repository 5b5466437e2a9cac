// Reads the frame behind it: inverts the sharp copy, or shows the blurred one, by blur_amount.
uniform float blur_amount;

vec4 shade(vec4 color) {
    vec2 uv = screen_uv();
    vec3 sharp = vec3(1.0) - texture(u_screen, uv).rgb;
    vec3 soft = texture(u_screen_blur, uv).rgb;
    return vec4(mix(sharp, soft, blur_amount), color.a);
}
