// Vertex: a group of coincident mesh vertices, its running normal and its text form.
#include "effects/Vertex.h"

#include <charconv>

namespace {

// Stores a group's position and member indices, folds each added normal into the average with half
// the weight (three normals count 1/4, 1/4 and 1/2), and prints the group.
void AppendFixed2(std::string& out, float value) {
    char buffer[64];
    // The longest finite float needs 43 characters here, so 64 suffice; to_chars writes no
    // terminator, hence the append up to result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    out.append(buffer, result.ptr);
}

}  // namespace

Vertex::Vertex(const glm::vec3& position, const glm::vec3& normal, int32_t index)
    : tVertex(position), oVertex(position), normal(normal), indices{index} {}

void Vertex::AddIndex(int32_t index, const glm::vec3& addedNormal) {
    indices.push_back(index);
    normal = (normal + addedNormal) * 0.5f;
}

std::string Vertex::ToString() const {
    std::string out = "@ Vertex: (";
    AppendFixed2(out, tVertex.x);
    out += ", ";
    AppendFixed2(out, tVertex.y);
    out += ", ";
    AppendFixed2(out, tVertex.z);
    out += ")\n Indices: ";
    for (int32_t i : indices) {
        out += std::to_string(i);
        out += ' ';
    }
    return out;
}
