// particle.frag: a soft round spark.
in vec2 vCorner;
in vec4 vColor;

out vec4 fragColor;

void main() {
    float r = dot(vCorner, vCorner);
    if (r > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - r));
}
