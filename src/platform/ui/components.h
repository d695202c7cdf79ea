#pragma once
/// The interface components that scenes place: canvases, layout rectangles, images, texts, buttons.
///
/// A `Canvas` is the root of a tree of interface objects. Every object below it with a `UIRect` lays
/// out inside its parent's rectangle; an object without one fills its parent's rectangle. Layout
/// works in canvas units (pixels of the 1080 x 1920 reference screen) and the canvas scales them to
/// the screen by sqrt((w / 1080) * (h / 1920)); the `Ui` module (ui.h) does the layout. Screen
/// positions are pixels with the origin at the bottom left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Canvas : public Component {
public:
    static void Reflect(TypeBuilder<Canvas>& t);
    void OnEnable() override;
    void OnDisable() override;

    /// Canvases draw (and take the pointer) in ascending order; higher is on top.
    int sortOrder = 0;
    /// Canvas units of the reference screen; layout scales them to the real screen.
    Vec2 referenceResolution{1080, 1920};

    /// Screen pixels per canvas unit at the last layout.
    float scaleFactor() const { return scaleFactor_; }

private:
    friend class Ui;
    float scaleFactor_ = 1;
};

/// The layout of one interface rectangle inside its parent's (canvas units).
class UIRect : public Component {
public:
    static void Reflect(TypeBuilder<UIRect>& t);

    /// Fractions of the parent's rectangle where the lower left and upper right anchors sit.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    /// The point of this rectangle (fractions of its size) that the anchored position places.
    Vec2 pivot{0.5f, 0.5f};
    /// Offset of the pivot from the anchors' reference point, canvas units.
    Vec2 anchoredPosition{0, 0};
    /// Size beyond the distance between the anchors, canvas units.
    Vec2 sizeDelta{100, 100};
};

/// A flat coloured rectangle, optionally filled only in part (a health bar).
class Image : public Component {
public:
    static void Reflect(TypeBuilder<Image>& t);

    Color color{};
    /// 0 to 1: the part of the rectangle drawn, from the left.
    float fillAmount = 1;
    /// Whether the image takes the pointer (blocks taps and counts as an on-screen control).
    bool raycastTarget = true;
};

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

/// A text label on a canvas, or in the world (`worldSpace`: drawn at its transform, never laid out
/// on the screen nor hit by the pointer).
class Text : public Component {
public:
    static void Reflect(TypeBuilder<Text>& t);
    void OnEnable() override;
    void OnDisable() override;

    /// Replaces the text; does nothing (and keeps `revision`) when it is the same, and reuses the
    /// string's storage, so setting a label every frame is cheap.
    void SetText(std::string_view value);
    /// Increases on every change made through `SetText`; renderers cache their glyph runs by it.
    /// (Scenes and code may also assign `text` directly; renderers compare the string then.)
    uint64_t revision() const { return revision_; }

    std::string text;
    /// Canvas units (world units per 100 for world-space labels).
    float fontSize = 36;
    Color color{};
    TextAlignment alignment = TextAlignment::Center;
    bool raycastTarget = true;
    bool worldSpace = false;

private:
    uint64_t revision_ = 0;
};

/// A button: its bound calls fire when the pointer is released over the button it pressed, in the
/// input phase of the frame.
class Button : public Component {
public:
    static void Reflect(TypeBuilder<Button>& t);

    /// A button that is not interactable takes the pointer but does not fire.
    bool interactable = true;
    bool raycastTarget = true;
    /// Called in order, each behind the fault barrier.
    std::vector<Binding> onClick;

    /// True while the pointer that pressed this button is held over it: the renderer's pressed look.
    bool pressed() const { return pressed_; }

private:
    friend class Ui;
    bool pressed_ = false;
};

/// Makes the interface component types known to scene files.
void RegisterUiTypes(TypeRegistry& registry);

} // namespace sinkhole
