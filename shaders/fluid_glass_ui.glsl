// The button's fluid glass: the screen behind, bent and split a little by colour, with light along
// the top curve and the rim, and a faint grain. Hovering raises brightness, bend and light.
uniform float brightness;
uniform float chromatic_shift_amount;
uniform float bend_amount;
uniform float blur_amount;
uniform float grain_amount;
uniform float curve_light_blend;
uniform float rim_light_blend;
uniform vec4 shadow_color;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

vec4 shade(vec4 color) {
    vec2 c = v_uv - 0.5;
    vec2 bend = c * bend_amount * 0.02 * (1.0 - dot(c, c) * 2.0);
    vec2 uv = screen_uv() - bend;
    vec2 shift = vec2(chromatic_shift_amount * 0.004, 0.0);
    vec3 sharp = vec3(texture(u_screen, uv + shift).r, texture(u_screen, uv).g, texture(u_screen, uv - shift).b);
    vec3 soft = texture(u_screen_blur, uv).rgb;
    vec3 behind = mix(sharp, soft, clamp(blur_amount / 2.0, 0.0, 1.0));
    float edge = max(abs(c.x), abs(c.y)) * 2.0;
    float rim = smoothstep(0.82, 1.0, edge) * rim_light_blend;
    float curve = smoothstep(0.5, 0.0, abs(v_uv.y - 0.12)) * curve_light_blend;
    float grain = (hash(floor(v_position)) - 0.5) * grain_amount;
    vec3 rgb = behind * color.rgb + vec3(brightness + rim + curve + grain);
    rgb = mix(rgb, shadow_color.rgb, shadow_color.a * (1.0 - v_uv.y));
    return vec4(rgb, color.a);
}
