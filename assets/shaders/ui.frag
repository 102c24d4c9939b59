// ui.frag: a tinted coverage texture (sprites, glyphs, plain white); premultiplied output.
in vec2 vUV;
in vec4 vColor;

uniform sampler2D uTexture;

out vec4 fragColor;

void main() {
    float a = vColor.a * texture(uTexture, vUV).r;
    fragColor = vec4(vColor.rgb * a, a);
}
