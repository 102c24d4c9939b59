// world.frag: one directional light and ambient, dark box edges, and fog into the clear colour.
// A patterned material (the threat aid) is crossed by diagonal stripes (dark ones, or light ones
// on a dark colour) and its box edges are drawn light, so it reads by its pattern and outline
// whatever its colour.
in vec3 vNormal;
in vec4 vColor;
in vec3 vEdgeCoord;
flat in vec3 vEdgeSize;
in vec3 vLocalNormal;
in float vDistance;
in float vEmission;
in float vPattern;  // 1: stripes and light edges (the threat aid)

uniform vec3 uLightDirection;  // world, towards where the light goes
uniform float uAmbient;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform float uEdge;  // 0: no edge lines (round meshes), 1: box meshes

out vec4 fragColor;

// How much of an edge line covers this fragment: 1 on a box border, 0 on the open face.
float EdgeCover() {
    vec3 d = min(vEdgeCoord, vEdgeSize - vEdgeCoord);
    // Leave out the axis the face looks along: its distance is zero all over the face.
    vec3 n = abs(vLocalNormal);
    if (n.x >= n.y && n.x >= n.z) d.x = 1e9;
    else if (n.y >= n.z) d.y = 1e9;
    else d.z = 1e9;
    float dist = min(d.x, min(d.y, d.z));
    // A few hundredths of a unit near by, at least about a pixel far away.
    float width = max(0.035, 1.2 * fwidth(dist));
    return 1.0 - smoothstep(width * 0.5, width, dist);
}

void main() {
    vec3 colour = vColor.rgb;
    float len = length(vNormal);
    float light = 1.0;
    if (len > 1e-6) {
        float diffuse = max(dot(vNormal / len, -uLightDirection), 0.0);
        light = uAmbient + (1.0 - uAmbient) * diffuse;
    }
    // An emissive colour shows itself a little brighter than lit, and cuts through the fog.
    light = mix(light, 1.2, vEmission);
    colour *= light;
    float edge = uEdge * EdgeCover();
    if (vPattern > 0.5) {
        // Stripes a fifth of a unit wide across the object's own box, at 45 degrees.
        float s = fract((vEdgeCoord.x + vEdgeCoord.y + vEdgeCoord.z) * 2.5);
        float stripe = smoothstep(0.45, 0.5, s) * (1.0 - smoothstep(0.95, 1.0, s));
        // Dark stripes on a light colour, light ones on a dark colour: seen on any threat.
        float lightness = dot(vColor.rgb, vec3(0.2126, 0.7152, 0.0722));
        vec3 band = lightness < 0.2 ? mix(colour, vec3(0.85), 0.5) : colour * 0.2;
        colour = mix(colour, band, stripe);
        colour = mix(colour, vec3(1.0), edge);
    } else {
        colour = mix(colour, colour * 0.25, edge);
    }
    float fog = clamp((vDistance - uFogStart) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0);
    colour = mix(colour, uFogColor, fog * fog * (1.0 - 0.6 * vEmission));
    fragColor = vec4(colour, vColor.a);
}
