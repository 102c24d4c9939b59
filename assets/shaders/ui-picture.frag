// ui-picture.frag: a picture a camera drew (premultiplied colour), tinted; premultiplied output.
in vec2 vUV;
in vec4 vColor;

uniform sampler2D uTexture;

out vec4 fragColor;

void main() {
    fragColor = texture(uTexture, vUV) * vec4(vColor.rgb * vColor.a, vColor.a);
}
