// particle.vert: camera-facing quads, one instance per particle, bent like the world.
layout(location = 0) in vec2 aCorner;  // -0.5 .. 0.5
layout(location = 4) in vec4 iCenterSize;
layout(location = 8) in vec4 iColor;

uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;

out vec2 vCorner;
out vec4 vColor;

void main() {
    vec3 world = iCenterSize.xyz + (uCameraRight * aCorner.x + uCameraUp * aCorner.y) * iCenterSize.w;
    vCorner = aCorner * 2.0;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(BendWorld(world), 1.0);
}
