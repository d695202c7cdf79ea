/*
 * Describes the interface components to the reflection system and ties two of them to the world's
 * `Ui` module. The `Reflect` functions pair field names with members, and `RegisterUiTypes` adds
 * the types to a registry. Canvases and texts enter the module's lists when enabled and leave them
 * when disabled; the other types have no such hooks here.
 */
#include "platform/ui/components.h"

#include <array>
#include <nlohmann/json.hpp>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace sinkhole {
namespace {

// The count must match the entries: a shorter list would leave null names at the end, which the
// string comparison in `ParseAlignment` cannot take.
constexpr std::array<std::pair<const char*, TextAlignment>, 9> kAlignments{{
    {"TopLeft", TextAlignment::TopLeft},
    {"Top", TextAlignment::Top},
    {"TopRight", TextAlignment::TopRight},
    {"Left", TextAlignment::Left},
    {"Center", TextAlignment::Center},
    {"Right", TextAlignment::Right},
    {"BottomLeft", TextAlignment::BottomLeft},
    {"Bottom", TextAlignment::Bottom},
    {"BottomRight", TextAlignment::BottomRight},
}};

// `field` must point to a `TextAlignment`, since the cast is unchecked. Names match exactly, so
// "TopLeft" is accepted and "topleft" is not. A value that is no string or matches nothing fails
// and leaves the field as it was.
Result<Done> ParseAlignment(void* field, const nlohmann::json& value) {
    if (value.is_string()) {
        const std::string& name = value.get_ref<const std::string&>();
        for (const auto& [n, a] : kAlignments)
            if (name == n) {
                *static_cast<TextAlignment*>(field) = a;
                return Done{};
            }
    }
    // Written by hand, so it has to change together with `kAlignments`.
    return Fail("one of TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight");
}

// Looked up anew on each call; callers test for null, so without the module enabling and disabling
// do nothing.
Ui* UiOf(const Component& c) {
    return c.world().Find<Ui>();
}

} // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Name("Canvas")
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("referenceResolution", &Canvas::referenceResolution);
}
void Canvas::OnEnable() {
    if (Ui* ui = UiOf(*this)) ui->AddCanvas(*this);
}
void Canvas::OnDisable() {
    if (Ui* ui = UiOf(*this)) ui->RemoveCanvas(*this);
}

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
    t.Name("UIRect")
        .Field("anchorMin", &UIRect::anchorMin)
        .Field("anchorMax", &UIRect::anchorMax)
        .Field("pivot", &UIRect::pivot)
        .Field("anchoredPosition", &UIRect::anchoredPosition)
        .Field("sizeDelta", &UIRect::sizeDelta);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Name("Image")
        .Field("color", &Image::color)
        .Field("fillAmount", &Image::fillAmount)
        .Field("raycastTarget", &Image::raycastTarget);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Name("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", &Text::color)
        .CustomField("alignment", &Text::alignment, "a text alignment", ParseAlignment)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("worldSpace", &Text::worldSpace);
}
void Text::OnEnable() {
    if (Ui* ui = UiOf(*this)) ui->AddText(*this);
}
void Text::OnDisable() {
    if (Ui* ui = UiOf(*this)) ui->RemoveText(*this);
}
void Text::SetText(std::string_view value) {
    // Compares with the current `text`, even if that was assigned directly: after `text = "5"`,
    // `SetText("5")` leaves the revision unchanged.
    if (text == value) return;
    text.assign(value.data(), value.size());
    ++revision_;
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Name("Button")
        .Field("interactable", &Button::interactable)
        .Field("raycastTarget", &Button::raycastTarget)
        .Field("onClick", &Button::onClick);
}

void RegisterUiTypes(TypeRegistry& registry) {
    registry.Add<Canvas>();
    registry.Add<UIRect>();
    registry.Add<Image>();
    registry.Add<Text>();
    registry.Add<Button>();
}

} // namespace sinkhole
