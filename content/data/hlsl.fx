#version 330 core
// Frame filter: composes the 2048 x 2048 frame texture onto the screen.
//
// The device feeds every pixel eight texture coordinates: set k is the quad's
// coordinate moved by -1.5 (k < 4) or -0.5 (k >= 4) texels across and by -1.5,
// -0.5, +0.5, +1.5 texels down (k mod 4). vSize holds the texture size and d2u
// one texel of a 1024 texture.
//
// The filter is a sharp bilinear scaler: texel centres stay crisp where the
// picture is shown one to one, and scaled pictures blend only across the one
// screen pixel that straddles two texels.
#pragma technique(TShader)

in vec4 vColor;
in vec2 vTex[8];

uniform sampler2D frame;
uniform vec4 vSize;
uniform vec4 d2u;

out vec4 fragColor;

void main() {
    // Set 5 sits half a texel up and left of the quad's own coordinate t, which
    // meets a pixel centre where that pixel's area begins: the centre of what the
    // pixel covers lies half a pixel further on.
    vec2 t = vTex[5] * vSize.xy + vec2(0.5);
    vec2 span = max(fwidth(t), vec2(1e-4));  // texels per screen pixel
    vec2 c = t + 0.5 * span;
    vec2 base = floor(c - 0.5);
    vec2 f = c - 0.5 - base;
    // Magnified: blend only across the pixel that straddles two texels.
    vec2 sharp = clamp((f - 0.5) / min(span, vec2(1.0)) + 0.5, 0.0, 1.0);
    fragColor = texture(frame, (base + 0.5 + sharp) / vSize.xy) * vColor;
}
