// resolve.frag: a multisampled picture to one colour a pixel, the mean of its samples (what a
// driver's resolving blit makes). Desktop GL only: GLES 3.0 has no multisampled textures.
uniform sampler2DMS uFrame;
uniform int uSamples;

out vec4 fragColor;

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < uSamples; ++i)
        sum += texelFetch(uFrame, at, i);
    fragColor = sum / float(uSamples);
}
