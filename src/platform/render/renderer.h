#pragma once
/// What the renderer draws, as data: mesh renderers with their materials, and skinned renderers whose
/// parts are child objects shown and hidden together. No window and no graphics API here.
///
/// Materials are shared: renderers that name the same material in a scene draw with the one shared
/// `Material` of the world's `MaterialLibrary`. `Renderer::materials()` gives a renderer copies of
/// its own on first use and draws with them from then on, so a colour set through it (a death
/// colour, a colour tween) changes that renderer only and leaves the shared material as it was.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class World;

struct Material {
    std::string name;
    /// The main colour.
    Color color;
};
/// Shared ownership, so a tween may hold a `std::weak_ptr` to a material that outlives nothing.
using MaterialPtr = std::shared_ptr<Material>;

/// The shared materials of a world, by name; they persist through scene loads.
class MaterialLibrary {
public:
    /// The material of that name; the first definition of a name fixes its colour.
    MaterialPtr Define(const std::string& name, Color color);
    /// The material of that name, or null.
    MaterialPtr Find(std::string_view name) const;

private:
    std::unordered_map<std::string, MaterialPtr> byName_;
};

/// The world's material library, emplaced on first use.
MaterialLibrary& Materials(World& world);

/// A material as a scene names it: `"Name"` (a material of the library, white when first named so)
/// or `{"name": "Name", "color": COLOUR}`.
struct MaterialSlot {
    std::string name;
    std::optional<Color> color;
};

/// What every renderer has: the component's enabled flag shows or hides it, and its materials.
class Renderer : public Component {
public:
    /// The materials as the scene gives them; resolved against the library on awake.
    std::vector<MaterialSlot> materialSlots;

    /// Replaces the shared materials (and drops any copies of its own).
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    const std::vector<MaterialPtr>& sharedMaterials() const { return shared_; }
    /// The shared material at `index`, or null.
    MaterialPtr sharedMaterial(int index = 0) const;
    /// This renderer's own copies of its materials, made from the shared ones on the first call.
    const std::vector<MaterialPtr>& materials();
    /// The material drawn at `index`: the own copy once made, else the shared one; null when absent.
    virtual const Material* drawnMaterial(int index = 0) const;
    int materialCount() const { return static_cast<int>(shared_.size()); }

    /// The drawn colour at `index`; white (and a log line) when there is no such material.
    Color GetColor(int materialIndex = 0) const;
    /// Sets the colour of this renderer's own copy at `index` (made on demand); logs and does
    /// nothing when there is no such material.
    void SetColor(Color color, int materialIndex = 0);

    /// Drawn this frame: enabled, its object active, and (for a skinned part) its skin enabled.
    virtual bool isVisible() const;

    void Awake() override;

protected:
    template <class T> static void ReflectMaterials(TypeBuilder<T>& t);

private:
    bool CheckIndex(int index, const char* call) const;

    std::vector<MaterialPtr> shared_;
    std::vector<MaterialPtr> own_; ///< empty until `materials()`, then one per shared material
};

class SkinnedMeshRenderer;

/// Draws a procedural mesh by name: "box", "sphere", "cylinder", "capsule", "cone", "torus",
/// "plane", "disc", or a composite ("character", "car", "coin"); see docs/rendering.md for sizes.
///
/// The ground is what hole openings cut: a renderer whose object is tagged "Ground", or one that sets
/// `cutByHoles`.
class MeshRenderer final : public Renderer {
public:
    std::string mesh = "box";
    /// Cut away wherever a `HoleOpening` is (besides renderers on objects tagged "Ground").
    bool cutByHoles = false;

    /// The skinned renderer this one is a part of, or null.
    SkinnedMeshRenderer* skin() const;
    /// With no materials of its own, a part draws with its skin's.
    const Material* drawnMaterial(int index = 0) const override;
    bool isVisible() const override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<MeshRenderer>& t);

    /// The drawing side's id of `mesh`, cached with the name it was resolved from.
    int resolvedMeshId = -1;
    std::string resolvedMesh;

private:
    friend class SkinnedMeshRenderer;
    friend class RenderScene;
    Ref<SkinnedMeshRenderer> skin_;
    int sceneIndex_ = -1; ///< position in the world's RenderScene while enabled
};

/// A body made of parts: the mesh renderers on the objects below it. Its enabled flag shows or
/// hides every part at once (a car body swapped for a robot body); its materials colour the parts
/// that have none of their own.
class SkinnedMeshRenderer final : public Renderer {
public:
    /// The mesh renderers below this object: found on its awake, joined by parts that awake later
    /// below it, and found again by `RefreshParts`.
    const std::vector<Ref<MeshRenderer>>& parts() const { return parts_; }
    /// Claims the mesh renderers now below this object (after parts were added or moved).
    void RefreshParts();

    void Awake() override;
    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

private:
    friend class MeshRenderer;
    void Adopt(MeshRenderer& part);
    std::vector<Ref<MeshRenderer>> parts_;
};

/// An opening in the ground: the ground (see `MeshRenderer`) is not drawn inside a disc of `radius`
/// around this object, and a dark pit of `depth` goes down from it, so what falls through is seen
/// sinking inside. Radius and depth are in this object's local units: the opening follows the
/// object's position and scale (a punched scale widens it).
class HoleOpening : public Component {
public:
    /// Local units, above 0.
    float radius = 0.5f;
    /// Local units down (along -y) to the pit's floor, above 0.
    float depth = 3;
    /// Colour of the pit's wall at the rim; it darkens towards the floor.
    Color color{0.2f, 0.2f, 0.26f, 1};

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<HoleOpening>& t);

private:
    friend class RenderScene;
    int sceneIndex_ = -1;
};

/// The enabled mesh renderers and hole openings of a world, kept up to date by their enable and
/// disable, so a frame is built without walking the scene. Pointers are valid until the end of the
/// frame (a component is disabled before it is destroyed).
class RenderScene {
public:
    const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
    const std::vector<HoleOpening*>& holes() const { return holes_; }

    void Add(MeshRenderer& r);
    void Remove(MeshRenderer& r);
    void Add(HoleOpening& h);
    void Remove(HoleOpening& h);

private:
    template <class T> static void AddIndexed(std::vector<T*>& list, T& item);
    template <class T> static void RemoveIndexed(std::vector<T*>& list, T& item);
    std::vector<MeshRenderer*> meshes_;
    std::vector<HoleOpening*> holes_;
};

/// The world's render scene, emplaced on first use.
RenderScene& RenderSceneOf(World& world);

void RegisterRenderTypes(TypeRegistry& registry);

} // namespace sinkhole
