// MeshRenderer: draws a mesh at its object's transform with one material per submesh slot.
//
// Shared and private materials: sharedMaterials are the assets as given (the same Material for
// every renderer that was handed it; change one and all change). material() and materials()
// first replace the shared ones with private copies owned by this renderer and from then on
// return those, so a colour changed through them changes this renderer only. material() makes
// slot 0 private, materials() every slot. Assigning sharedMaterials again ends the privacy of
// the slots it replaces.
//
// Copies (Instantiate) keep the references: a copy shares the original's shared materials. A
// slot the original made private is not shared with the copy; the copy gets its own private
// copy of it, as it is at the time of copying.
//
// enabled() means drawn. The renderer backend finds mesh renderers in the scene while drawing
// (phase 8) and reads mesh, materials and worldBounds(); nothing here registers anywhere.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Behaviour.h"

namespace render {

class MeshRenderer : public scene::Behaviour {
  public:
    MeshRenderer() = default;
    MeshRenderer(MeshRef mesh, MaterialRef material);
    MeshRenderer(const MeshRenderer& other);

    MeshRef mesh;
    std::vector<MaterialRef> sharedMaterials;

    // Slot 0, or nullptr when there are no slots.
    MaterialRef sharedMaterial() const;
    // Makes sharedMaterials exactly {material}.
    void SetSharedMaterial(MaterialRef material);

    // Slot 0, made private first if it is not yet. A renderer with no material gets a new
    // default one (private), so the result is never null.
    MaterialRef material();
    // Every slot, each made private first if it is not yet (empty or null slots get a default).
    const std::vector<MaterialRef>& materials();
    bool IsPrivate(const MaterialRef& material) const;

    // The mesh's bounds in world space (the zero box at the object when there is no mesh).
    Bounds worldBounds() const;

  private:
    MaterialRef MakePrivate(size_t slot);

    // Private copies made by this renderer. Weak, so that a slot reassigned away lets its copy
    // go; compared by ownership, so a new material at a freed address is never taken for one.
    std::vector<std::weak_ptr<Material>> private_;
};

}  // namespace render
