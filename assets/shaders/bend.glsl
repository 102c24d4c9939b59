// bend.glsl: the world bend shared by the world's vertex shaders (prepended by the renderer).
//
// Beyond _HORIZON + _SPREAD (world z) a point moves sideways by _BEND_X and up by _BEND_Y times
// the square of its distance past that line, along the camera's own right and up axes, so the
// tunnel curves away on screen whichever way the camera has rolled. With both amounts zero the
// added offset is exactly zero and positions stay bit for bit as they were.
uniform float _HORIZON;
uniform float _SPREAD;
uniform float _BEND_X;
uniform float _BEND_Y;
uniform mat4 _Camera2World;

vec3 BendWorld(vec3 world) {
    float past = max(world.z - _HORIZON - _SPREAD, 0.0);
    vec3 offset = mat3(_Camera2World) * vec3(_BEND_X, _BEND_Y, 0.0);
    return world + offset * (past * past);
}
