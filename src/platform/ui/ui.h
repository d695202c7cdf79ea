#pragma once
/// The interface module of a world: lays out the active canvases against the screen, answers whether
/// a pointer is over an on-screen control, and presses buttons.
///
/// `InstallUi` adds a Stage::Input hook after the input module's, so a button's bound calls run in
/// the input phase of the frame in which the pointer is released over the button it pressed. An
/// element counts as on screen when its object is active in the hierarchy and its nearest canvas is
/// enabled on an active object. The pointer hits the topmost element that takes the pointer: canvases
/// in ascending sort order (then in the order they were enabled), and within a canvas later objects in
/// the depth-first order of the hierarchy above earlier ones.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/ui/components.h"

namespace sinkhole {

class World;
class Input;

/// A screen rectangle in pixels, origin bottom left.
struct ScreenRect {
    Vec2 min{0}, max{0};
    Vec2 center() const { return (min + max) * 0.5f; }
    Vec2 size() const { return max - min; }
    /// Edges included.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// One laid-out object of a canvas. The pointers are valid until the end of the frame in which the
/// layout ran (destruction waits for the end of the frame); lay out again before using them later.
struct UiElement {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    UIRect* layout = nullptr; ///< null when the object fills its parent's rectangle
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    ScreenRect rect;
    /// Canvas units to pixels, including the transform scale of the object and its ancestors.
    Vec2 scale{1};
    /// Whether the pointer can hit it: an enabled image, text or button with `raycastTarget`.
    bool takesPointer = false;
};

class Ui {
public:
    /// `input` must outlive the module (both belong to one world).
    explicit Ui(Input& input);

    /// Lays out every active canvas against the input module's screen size. Queries lay out on their
    /// own; the renderer calls this before drawing `elements()`.
    void Layout() const;
    /// Back to front, as of the last layout.
    const std::vector<UiElement>& elements() const { return elements_; }
    /// Every enabled text, on canvases and in the world: the renderer draws those with `worldSpace`
    /// at their transform (entries of destroyed texts read as absent).
    const std::vector<Ref<Text>>& texts() const { return texts_; }

    /// Whether the mouse pointer (-1), or the touch with that finger id, is over an element that takes
    /// the pointer. False for a finger id that touches nothing in this frame.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    /// Whether the touch with that finger id began over an element that takes the pointer: such a touch
    /// belongs to the interface until it is lifted, even once the control under it has hidden itself.
    bool TouchBeganOverControl(int fingerId) const;
    /// The pixel centre of the active interface element of that object name (the topmost when several
    /// share it), or nothing.
    std::optional<Vec2> ClickPoint(std::string_view objectName) const;
    /// The screen rectangle of an active interface object, or nothing.
    std::optional<ScreenRect> ScreenRectOf(const GameObject& object) const;

    /// Raised with the button each time a button fires, before its bound calls run.
    Event<Button&> clicked{"clicked"};

    /// The input phase: handles the touches that begin, then the release and the press of mouse
    /// button 0, laying out first when one of them needs the layout.
    void HandlePointer();

    // Registration by the components themselves (enable and disable).
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    void AddText(Text& text);
    void RemoveText(Text& text);

private:
    struct Mapping {
        Vec2 scale{1}, offset{0};
        Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    };
    /// The interface components of one laid-out object as the last layout found them, with the
    /// handles of every component the object carried then: a layout searches an object's components
    /// again only when the object at that place of the layout, or its list of components, changed.
    struct PartsSeen {
        HandleId object;
        uint32_t firstComponent = 0; ///< into the matching list of component handles
        uint32_t componentCount = 0;
        UIRect* layout = nullptr;
        Image* image = nullptr;
        Text* text = nullptr;
        Button* button = nullptr;
    };
    void LayoutTree(GameObject& object, const Canvas& canvas, Vec2 parentMin, Vec2 parentMax,
                    Mapping parentMap, bool isCanvasRoot) const;
    /// The parts of the object that goes to `index` of this layout's elements, from the last layout
    /// when they still hold; records them for the next layout.
    PartsSeen PartsOf(const GameObject& object, size_t index) const;
    void Click(Button& button);
    /// The button that takes a press at `p`: the topmost element under it that takes the pointer,
    /// then its own button or the nearest one among its ancestors on the same canvas.
    Button* ButtonAt(Vec2 p) const;
    const UiElement* TopmostAt(Vec2 p) const;

    Input& input_;
    mutable std::vector<Ref<Canvas>> canvases_;
    mutable std::vector<Canvas*> ordered_;
    mutable std::vector<UiElement> elements_;
    // The last layout's parts, by element index, and this layout's (swapped at its end).
    mutable std::vector<PartsSeen> seen_, seenNext_;
    mutable std::vector<HandleId> seenComponents_, seenComponentsNext_;
    std::vector<Ref<Text>> texts_;
    Ref<Button> pressed_;
    std::vector<int> controlTouches_; ///< finger ids of touches that began over a control
};

/// Emplaces the interface module in `world` (installing the input module first when it is missing),
/// registers the canvases already enabled, and adds its Stage::Input hook after the input module's.
Ui& InstallUi(World& world);

} // namespace sinkhole
