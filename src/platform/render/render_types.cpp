// Scene declarations of the renderers; materials and colours have a parser of their own.
#include <nlohmann/json.hpp>

#include "platform/core/json_number.h"
#include "platform/render/renderer.h"

namespace sinkhole {

namespace {
// Shared by all the failures of `ParseMaterials`, so the message tells what is accepted but not
// which entry was wrong.
constexpr const char* kExpectMaterials =
    "an array of materials, each a name or {\"name\": NAME, \"color\": [r, g, b(, a)] or \"#rrggbb(aa)\"} "
    "(numbers from -3.4e38 to 3.4e38)";

// Accepts an array of 3 or 4 numbers or a hex string; anything else gives nullopt, which the
// caller turns into its error.
std::optional<Color> ParseColor(const nlohmann::json& v) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        // Alpha starts at 1, so a colour given without it is opaque.
        float c[4] = {1, 1, 1, 1};
        if (!FloatsFrom(v, std::span(c).first(v.size()))) return std::nullopt;
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // '#' plus three or four pairs of digits; the three-digit short form is refused.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        float c[4] = {1, 1, 1, 1};
        // Each turn reads one pair: for "#ff8000", i = 1 reads characters 3 and 4, "80", giving
        // 128 / 255, about 0.5. Seven characters make three turns, nine make four.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            unsigned value = 0;
            for (size_t k = 1 + i * 2; k < 3 + i * 2; ++k) {
                const char ch = s[k];
                const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                                  : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                  : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                           : -1;
                if (digit < 0) return std::nullopt;
                value = value * 16 + static_cast<unsigned>(digit);
            }
            c[i] = static_cast<float>(value) / 255.0f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    return std::nullopt;
}

// `field` must point to a `std::vector<MaterialSlot>`, since the cast cannot check it. The list is
// built aside and moved in at the end, so a bad entry leaves the old value untouched. An empty
// array is valid and clears the list.
Result<Done> ParseMaterials(void* field, const nlohmann::json& v) {
    if (!v.is_array()) return Fail(kExpectMaterials);
    std::vector<MaterialSlot> out;
    for (const auto& m : v) {
        MaterialSlot slot;
        if (m.is_string()) {
            slot.name = m.get<std::string>();
        } else if (m.is_object() && m.contains("name") && m["name"].is_string()) {
            slot.name = m["name"].get<std::string>();
            // The colour may be left out, but one that is present must parse; a null is an error
            // too.
            if (m.contains("color")) {
                slot.color = ParseColor(m["color"]);
                if (!slot.color) return Fail(kExpectMaterials);
            }
        } else {
            return Fail(kExpectMaterials);
        }
        // Covers both forms, the bare string and the object.
        if (slot.name.empty()) return Fail(kExpectMaterials);
        out.push_back(std::move(slot));
    }
    *static_cast<std::vector<MaterialSlot>*>(field) = std::move(out);
    return Done{};
}
} // namespace

// The body lives in this source file, so a renderer reflected in another one could not instantiate
// it.
template <class T> void Renderer::ReflectMaterials(TypeBuilder<T>& t) {
    t.template CustomField<std::vector<MaterialSlot>>("materials", &T::materialSlots, "materials",
                                                      ParseMaterials);
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Name("MeshRenderer").Field("mesh", &MeshRenderer::mesh).Field("cutByHoles", &MeshRenderer::cutByHoles);
    ReflectMaterials(t);
}

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Name("SkinnedMeshRenderer");
    ReflectMaterials(t);
}

// `color` is an ordinary field here and does not pass through `ParseColor`, so the material forms
// are not implied for it.
void HoleOpening::Reflect(TypeBuilder<HoleOpening>& t) {
    t.Name("HoleOpening")
        .Field("radius", &HoleOpening::radius)
        .Field("depth", &HoleOpening::depth)
        .Field("color", &HoleOpening::color);
}

// A new render type needs its own line here besides a `Reflect`.
void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Add<MeshRenderer>();
    registry.Add<SkinnedMeshRenderer>();
    registry.Add<HoleOpening>();
}

} // namespace sinkhole
