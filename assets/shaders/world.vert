// world.vert: lit, fogged, bent world geometry, one instance per renderer.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iLook;  // x: emission, y: pattern

uniform mat4 uViewProjection;
uniform vec3 uCameraPosition;
// The mesh's box: edges are drawn where a face meets the box's border.
uniform vec3 uBoundsMin;
uniform vec3 uBoundsSize;

out vec3 vNormal;
out vec4 vColor;
out vec3 vEdgeCoord;
flat out vec3 vEdgeSize;
out vec3 vLocalNormal;
out float vDistance;
out float vEmission;
out float vPattern;

void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 world = (model * vec4(aPosition, 1.0)).xyz;
    vec3 scale = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    // The inverse transpose of rotation x scale: rotation x (1 / scale).
    vNormal = mat3(model) * (aNormal / max(scale * scale, vec3(1e-12)));
    vColor = aColor * iColor;
    vEdgeCoord = (aPosition - uBoundsMin) * scale;
    vEdgeSize = uBoundsSize * scale;
    vLocalNormal = aNormal;
    vDistance = distance(world, uCameraPosition);
    vEmission = iLook.x;
    vPattern = iLook.y;
    gl_Position = uViewProjection * vec4(BendWorld(world), 1.0);
}
