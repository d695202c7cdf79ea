// Renderers and their materials: shared by name, copied per renderer on demand.
#include "platform/render/renderer.h"

#include <algorithm>
#include <cassert>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace sinkhole {

MaterialPtr MaterialLibrary::Define(const std::string& name, Color color) {
    auto [it, added] = byName_.try_emplace(name);
    if (added) it->second = std::make_shared<Material>(Material{name, color});
    return it->second;
}

MaterialPtr MaterialLibrary::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

MaterialLibrary& Materials(World& world) {
    if (MaterialLibrary* lib = world.Find<MaterialLibrary>()) return *lib;
    return world.Emplace<MaterialLibrary>();
}

// --- Renderer ----------------------------------------------------------------------------------------

void Renderer::Awake() {
    if (materialSlots.empty() || !shared_.empty()) return;
    MaterialLibrary& lib = Materials(world());
    std::vector<MaterialPtr> resolved;
    resolved.reserve(materialSlots.size());
    // The first definition of a name fixes its colour: a later slot of that name shares it.
    for (const MaterialSlot& slot : materialSlots)
        resolved.push_back(lib.Define(slot.name, slot.color.value_or(Color{})));
    SetSharedMaterials(std::move(resolved));
}

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    shared_ = std::move(materials);
    own_.clear();
}

MaterialPtr Renderer::sharedMaterial(int index) const {
    return index >= 0 && index < materialCount() ? shared_[static_cast<size_t>(index)] : nullptr;
}

const std::vector<MaterialPtr>& Renderer::materials() {
    if (own_.empty() && !shared_.empty()) {
        own_.reserve(shared_.size());
        for (const MaterialPtr& m : shared_)
            own_.push_back(m ? std::make_shared<Material>(*m) : nullptr);
    }
    return own_;
}

const Material* Renderer::drawnMaterial(int index) const {
    if (index < 0 || index >= materialCount()) return nullptr;
    const auto i = static_cast<size_t>(index);
    return own_.empty() ? shared_[i].get() : own_[i].get();
}

bool Renderer::CheckIndex(int index, const char* call) const {
    if (drawnMaterial(index)) return true;
    world().log.Warning(std::string(type().name) + "." + call + " on '" + gameObject().name() +
                        "': no material at index " + std::to_string(index) + " (it has " +
                        std::to_string(materialCount()) + ")");
    return false;
}

Color Renderer::GetColor(int materialIndex) const {
    if (!CheckIndex(materialIndex, "GetColor")) return Color{};
    return drawnMaterial(materialIndex)->color;
}

void Renderer::SetColor(Color color, int materialIndex) {
    if (!CheckIndex(materialIndex, "SetColor")) return;
    materials()[static_cast<size_t>(materialIndex)]->color = color;
}

bool Renderer::isVisible() const {
    return enabled() && !destroyPending() && gameObject().activeInHierarchy();
}

// --- MeshRenderer ------------------------------------------------------------------------------------

namespace {
// Both renderer types are final, so a component's declared type tells whether it is one: a load
// looks up thousands of parts and skins, and a dynamic cast per component was a tenth of a reload.

// The skin on this object or its nearest ancestor that has one, inactive ones included.
SkinnedMeshRenderer* NearestSkin(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* s = t->gameObject().GetComponentOfExactType<SkinnedMeshRenderer>()) return s;
    return nullptr;
}

// The mesh renderers on this object and below it, depth first, inactive ones included.
void CollectParts(const GameObject& o, std::vector<MeshRenderer*>& out) {
    for (const auto& c : o.components())
        if (auto* m = GameObject::ExactlyOf<MeshRenderer>(*c)) out.push_back(m);
    for (const Transform* child : o.transform().children())
        CollectParts(child->gameObject(), out);
}
} // namespace

void MeshRenderer::Awake() {
    Renderer::Awake();
    // The skin may be created after this part (outside a scene load); it claims its parts then.
    if (skin_) return;
    if (SkinnedMeshRenderer* s = NearestSkin(gameObject())) s->Adopt(*this);
}

void MeshRenderer::OnEnable() {
    RenderSceneOf(world()).Add(*this);
}

void MeshRenderer::OnDisable() {
    RenderSceneOf(world()).Remove(*this);
}

SkinnedMeshRenderer* MeshRenderer::skin() const {
    return skin_.get();
}

const Material* MeshRenderer::drawnMaterial(int index) const {
    if (materialCount() == 0)
        if (const SkinnedMeshRenderer* s = skin()) return s->drawnMaterial(index);
    return Renderer::drawnMaterial(index);
}

bool MeshRenderer::isVisible() const {
    if (!Renderer::isVisible()) return false;
    const SkinnedMeshRenderer* s = skin();
    return !s || s->isVisible();
}

// --- SkinnedMeshRenderer -----------------------------------------------------------------------------

void SkinnedMeshRenderer::Awake() {
    Renderer::Awake();
    RefreshParts();
}

void SkinnedMeshRenderer::RefreshParts() {
    parts_.clear();
    std::vector<MeshRenderer*> found;
    CollectParts(gameObject(), found);
    for (MeshRenderer* part : found) {
        // A skin nested inside another owns the parts below it.
        if (NearestSkin(part->gameObject()) != this) continue;
        Adopt(*part);
    }
}

void SkinnedMeshRenderer::Adopt(MeshRenderer& part) {
    part.skin_ = this;
    const Ref<MeshRenderer> ref(part);
    if (std::find(parts_.begin(), parts_.end(), ref) == parts_.end()) parts_.push_back(ref);
}

// --- HoleOpening and the render scene ----------------------------------------------------------------

void HoleOpening::OnEnable() {
    RenderSceneOf(world()).Add(*this);
}

void HoleOpening::OnDisable() {
    RenderSceneOf(world()).Remove(*this);
}

// Swap-remove keeps removal O(1); drawing order among renderers carries no meaning.
template <class T> void RenderScene::AddIndexed(std::vector<T*>& list, T& item) {
    if (item.sceneIndex_ >= 0) return;
    item.sceneIndex_ = static_cast<int>(list.size());
    list.push_back(&item);
}
template <class T> void RenderScene::RemoveIndexed(std::vector<T*>& list, T& item) {
    if (item.sceneIndex_ < 0) return;
    const auto i = static_cast<size_t>(item.sceneIndex_);
    assert(i < list.size() && list[i] == &item && "RenderScene index out of step with its list");
    list[i] = list.back();
    list[i]->sceneIndex_ = static_cast<int>(i);
    list.pop_back();
    item.sceneIndex_ = -1;
}

void RenderScene::Add(MeshRenderer& r) {
    AddIndexed(meshes_, r);
}
void RenderScene::Remove(MeshRenderer& r) {
    RemoveIndexed(meshes_, r);
}
void RenderScene::Add(HoleOpening& h) {
    AddIndexed(holes_, h);
}
void RenderScene::Remove(HoleOpening& h) {
    RemoveIndexed(holes_, h);
}

RenderScene& RenderSceneOf(World& world) {
    if (RenderScene* s = world.Find<RenderScene>()) return *s;
    return world.Emplace<RenderScene>();
}

} // namespace sinkhole
