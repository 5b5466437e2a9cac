// A video picture from its three Y'CbCr planes: BT.601 video range, the same 8.8 fixed-point factors
// as the CPU conversion, so a screenshot matches it to a level or two.
uniform sampler2D y_plane;
uniform sampler2D cb_plane;
uniform sampler2D cr_plane;
// Maps the picture's UV onto the chroma planes: a subsampled plane of odd size reaches past the edge.
uniform vec2 chroma_scale;

vec4 shade(vec4 color) {
    // Single-channel textures sample as (1, 1, 1, level).
    vec2 cuv = v_uv * chroma_scale;
    float y = 298.0 * (texture(y_plane, v_uv).a * 255.0 - 16.0);
    float cb = texture(cb_plane, cuv).a * 255.0 - 128.0;
    float cr = texture(cr_plane, cuv).a * 255.0 - 128.0;
    vec3 rgb = vec3(y + 409.0 * cr, y - 100.0 * cb - 208.0 * cr, y + 516.0 * cb) / (256.0 * 255.0);
    return vec4(clamp(rgb, 0.0, 1.0), 1.0) * color;
}
