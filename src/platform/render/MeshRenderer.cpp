// MeshRenderer: private material copies and world bounds.
#include "platform/render/MeshRenderer.h"

#include <algorithm>

#include "platform/scene/Transform.h"

namespace render {

MeshRenderer::MeshRenderer(MeshRef m, MaterialRef material) : mesh(std::move(m)) {
    sharedMaterials.push_back(std::move(material));
}

// private_ is not copied and starts empty, so privacy is asked of other; MakePrivate() then finds
// a material this renderer does not own and clones it.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour(other), mesh(other.mesh), sharedMaterials(other.sharedMaterials) {
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        if (other.IsPrivate(sharedMaterials[i])) MakePrivate(i);
}

MaterialRef MeshRenderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void MeshRenderer::SetSharedMaterial(MaterialRef material) {
    sharedMaterials.assign(1, std::move(material));
}

// Two pointers have the same owner when neither orders before the other. This works on an expired
// weak_ptr without locking it.
bool MeshRenderer::IsPrivate(const MaterialRef& material) const {
    if (!material) return false;
    return std::any_of(private_.begin(), private_.end(), [&](const std::weak_ptr<Material>& w) {
        return !w.owner_before(material) && !material.owner_before(w);
    });
}

MaterialRef MeshRenderer::MakePrivate(size_t slot) {
    if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
    // The reference is taken after the resize, which may move the slots.
    MaterialRef& m = sharedMaterials[slot];
    if (IsPrivate(m)) return m;
    if (m) {
        m = std::make_shared<Material>(*m);
        m->name += " (Instance)";
    } else {
        m = std::make_shared<Material>();
    }
    // Forgets copies that have died, so the list does not grow with every slot reassigned and made
    // private again.
    std::erase_if(private_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    private_.push_back(m);
    return m;
}

MaterialRef MeshRenderer::material() {
    return MakePrivate(0);
}

const std::vector<MaterialRef>& MeshRenderer::materials() {
    // With no slots the loop below would do nothing, so one is created first and the result has at
    // least one material.
    if (sharedMaterials.empty()) MakePrivate(0);
    for (size_t i = 0; i < sharedMaterials.size(); ++i)
        MakePrivate(i);
    return sharedMaterials;
}

Bounds MeshRenderer::worldBounds() const {
    const glm::mat4 m = transform().localToWorldMatrix();
    return (mesh ? mesh->bounds() : Bounds()).Transformed(m);
}

}  // namespace render
