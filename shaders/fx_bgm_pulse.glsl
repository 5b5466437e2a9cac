// A brightness pulse on the beat: a quick rise at each beat that fades before the next.
uniform float bpm;
uniform float amount;
uniform float time;

vec4 shade(vec4 color) {
    float beat = fract(time * clamp(bpm, 40.0, 400.0) / 60.0);
    float pulse = exp(-beat * 6.0);
    return vec4(color.rgb * (1.0 + amount * pulse), color.a);
}
