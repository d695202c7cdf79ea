#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"
#include "platform/input/input.h"

namespace sinkhole {

Ui::Ui(Input& input) : input_(input) {
    canvases_.reserve(8);
    elements_.reserve(64);
    seen_.reserve(64);
    seenNext_.reserve(64);
    seenComponents_.reserve(256);
    seenComponentsNext_.reserve(256);
}

// --- registration ----------------------------------------------------------------------------------

void Ui::AddCanvas(Canvas& canvas) {
    const Ref<Canvas> ref(canvas);
    if (std::find(canvases_.begin(), canvases_.end(), ref) == canvases_.end()) canvases_.push_back(ref);
}
void Ui::RemoveCanvas(Canvas& canvas) {
    std::erase(canvases_, Ref<Canvas>(canvas));
}
void Ui::AddText(Text& text) {
    const Ref<Text> ref(text);
    if (std::find(texts_.begin(), texts_.end(), ref) == texts_.end()) texts_.push_back(ref);
}
void Ui::RemoveText(Text& text) {
    std::erase(texts_, Ref<Text>(text));
}

// --- layout ----------------------------------------------------------------------------------------

void Ui::Layout() const {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    ordered_.clear();
    elements_.clear();
    seenNext_.clear();
    seenComponentsNext_.clear();
    for (const Ref<Canvas>& ref : canvases_) {
        Canvas* c = ref.get();
        if (!c->isActiveAndEnabled()) continue;
        // A canvas inside another lays out as a plain part of the outer one.
        const Transform* parent = c->transform().parent();
        if (parent && parent->gameObject().GetComponentInParent<Canvas>()) continue;
        ordered_.push_back(c);
    }
    // A stable insertion sort: a handful of canvases, and std::stable_sort takes a buffer from the
    // heap on every call.
    for (size_t i = 1; i < ordered_.size(); ++i) {
        Canvas* c = ordered_[i];
        size_t j = i;
        for (; j > 0 && c->sortOrder < ordered_[j - 1]->sortOrder; --j)
            ordered_[j] = ordered_[j - 1];
        ordered_[j] = c;
    }

    const Vec2 screen(static_cast<float>(input_.screenWidth()), static_cast<float>(input_.screenHeight()));
    for (Canvas* c : ordered_) {
        const Vec2 ref = glm::max(c->referenceResolution, Vec2(1));
        c->scaleFactor_ = std::sqrt((screen.x / ref.x) * (screen.y / ref.y));
        const Mapping root{Vec2(c->scaleFactor_), Vec2(0)};
        LayoutTree(c->gameObject(), *c, Vec2(0), screen / c->scaleFactor_, root, true);
    }
    seen_.swap(seenNext_);
    seenComponents_.swap(seenComponentsNext_);
}

Ui::PartsSeen Ui::PartsOf(const GameObject& object, size_t index) const {
    // Handles are never reused, so the same object with the same component handles in the same
    // order carries the same components, and the search would find what it found before.
    const auto& components = object.components();
    const PartsSeen* last = index < seen_.size() ? &seen_[index] : nullptr;
    bool same = last && last->object == object.handle() && last->componentCount == components.size();
    for (size_t i = 0; same && i < components.size(); ++i)
        same = seenComponents_[last->firstComponent + i] == components[i]->handle();

    PartsSeen parts;
    if (same) {
        parts = *last;
    } else {
        parts.object = object.handle();
        parts.componentCount = static_cast<uint32_t>(components.size());
        parts.layout = object.GetComponent<UIRect>();
        parts.image = object.GetComponent<Image>();
        parts.text = object.GetComponent<Text>();
        parts.button = object.GetComponent<Button>();
    }
    parts.firstComponent = static_cast<uint32_t>(seenComponentsNext_.size());
    for (const auto& c : components)
        seenComponentsNext_.push_back(c->handle());
    seenNext_.push_back(parts);
    return parts;
}

void Ui::LayoutTree(GameObject& object, const Canvas& canvas, Vec2 parentMin, Vec2 parentMax,
                    Mapping parentMap, bool isCanvasRoot) const {
    if (!object.activeInHierarchy()) return;
    const PartsSeen parts = PartsOf(object, elements_.size());
    UIRect* layout = isCanvasRoot ? nullptr : parts.layout;
    // An object without its own rectangle fills its parent's, scaling about its centre.
    Vec2 anchorMin(0), anchorMax(1), pivot(0.5f), anchored(0), sizeDelta(0);
    if (layout) {
        anchorMin = layout->anchorMin;
        anchorMax = layout->anchorMax;
        pivot = layout->pivot;
        anchored = layout->anchoredPosition;
        sizeDelta = layout->sizeDelta;
    }
    const Vec2 parentSize = parentMax - parentMin;
    const Vec2 boxMin = parentMin + parentSize * anchorMin;
    const Vec2 boxMax = parentMin + parentSize * anchorMax;
    const Vec2 size = (boxMax - boxMin) + sizeDelta;
    const Vec2 pivotAt = boxMin + (boxMax - boxMin) * pivot + anchored;
    const Vec2 min = pivotAt - size * pivot;
    const Vec2 max = min + size;

    // The transform's scale (a pop-in tween) scales this rectangle and everything inside it about
    // the pivot; the canvas root itself is sized by the canvas alone.
    Mapping map = parentMap;
    if (!isCanvasRoot) {
        const Vec3 ls = object.transform().localScale();
        const Vec2 s(ls.x, ls.y);
        map.scale = parentMap.scale * s;
        map.offset = parentMap.scale * (pivotAt * (Vec2(1) - s)) + parentMap.offset;
    }

    UiElement e;
    e.object = &object;
    e.canvas = &canvas;
    e.layout = layout;
    e.image = parts.image;
    e.text = parts.text && !parts.text->worldSpace ? parts.text : nullptr;
    e.button = parts.button;
    const Vec2 a = map.Apply(min), b = map.Apply(max);
    e.rect = {glm::min(a, b), glm::max(a, b)};
    e.scale = glm::abs(map.scale);
    e.takesPointer = (e.image && e.image->enabled() && e.image->raycastTarget) ||
                     (e.text && e.text->enabled() && e.text->raycastTarget) ||
                     (e.button && e.button->enabled() && e.button->raycastTarget);
    elements_.push_back(e);

    for (Transform* child : object.transform().children())
        LayoutTree(child->gameObject(), canvas, min, max, map, false);
}

// --- queries ---------------------------------------------------------------------------------------

const UiElement* Ui::TopmostAt(Vec2 p) const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        const Vec2 size = it->rect.size();
        if (it->takesPointer && size.x > 0 && size.y > 0 && it->rect.Contains(p)) return &*it;
    }
    return nullptr;
}

Button* Ui::ButtonAt(Vec2 p) const {
    const UiElement* hit = TopmostAt(p);
    if (!hit) return nullptr;
    // The press goes up the hierarchy to the nearest enabled button, within the hit's canvas.
    const GameObject& canvasObject = hit->canvas->gameObject();
    for (const Transform* t = &hit->object->transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components())
            if (auto* b = dynamic_cast<Button*>(c.get()); b && b->enabled()) return b;
        if (&t->gameObject() == &canvasObject) break;
    }
    return nullptr;
}

bool Ui::IsPointerOverGameObject(int pointerId) const {
    Vec2 p = input_.mousePosition();
    if (pointerId != -1) {
        const Touch* touch = input_.FindTouch(pointerId);
        if (!touch) return false;
        p = touch->position;
    }
    Layout();
    return TopmostAt(p) != nullptr;
}

bool Ui::TouchBeganOverControl(int fingerId) const {
    return std::find(controlTouches_.begin(), controlTouches_.end(), fingerId) != controlTouches_.end();
}

std::optional<Vec2> Ui::ClickPoint(std::string_view objectName) const {
    Layout();
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->object->name() == objectName) return it->rect.center();
    return std::nullopt;
}

std::optional<ScreenRect> Ui::ScreenRectOf(const GameObject& object) const {
    Layout();
    for (const UiElement& e : elements_)
        if (e.object == &object) return e.rect;
    return std::nullopt;
}

// --- buttons ---------------------------------------------------------------------------------------

void Ui::HandlePointer() {
    // Most frames ask nothing of the layout here (no touch begins, no press to follow): it is made
    // only once something is to be looked up on it, and everyone else who reads it lays out first.
    bool laidOut = false;
    const auto layOut = [&] {
        if (!laidOut) Layout();
        laidOut = true;
    };
    // Touches are remembered from the frame they begin until the frame after they are lifted.
    std::erase_if(controlTouches_, [this](int finger) { return input_.FindTouch(finger) == nullptr; });
    for (int i = 0; i < input_.touchCount(); ++i) {
        const Touch& t = input_.GetTouch(i);
        if (t.phase != TouchPhase::Began) continue;
        layOut();
        if (TopmostAt(t.position) && !TouchBeganOverControl(t.fingerId))
            controlTouches_.push_back(t.fingerId);
    }
    const Vec2 at = input_.mousePosition();
    // A release and a new press can share a frame (never a press and its own release), so the
    // release of the earlier press is handled first.
    if (input_.GetMouseButtonUp(0)) {
        Button* b = pressed_.get();
        pressed_.Reset();
        if (b) {
            b->pressed_ = false;
            if (b->isActiveAndEnabled() && b->interactable) {
                layOut();
                if (ButtonAt(at) == b) Click(*b);
            }
        }
    }
    if (input_.GetMouseButtonDown(0)) {
        if (Button* old = pressed_.get()) old->pressed_ = false;
        pressed_.Reset();
        Layout(); // a click may have changed the interface
        Button* b = ButtonAt(at);
        if (b && b->interactable) {
            pressed_ = Ref<Button>(b);
            b->pressed_ = true;
        }
    } else if (input_.GetMouseButton(0)) {
        if (Button* b = pressed_.get()) {
            layOut();
            b->pressed_ = ButtonAt(at) == b;
        }
    }
}

void Ui::Click(Button& button) {
    // The calls may change the list, deactivate the panel or destroy the button: play a copy.
    const std::vector<Binding> calls = button.onClick;
    clicked.Raise(button);
    for (const Binding& call : calls)
        call.Invoke();
}

// --- installation ----------------------------------------------------------------------------------

Ui& InstallUi(World& world) {
    if (Ui* existing = world.Find<Ui>()) return *existing;
    Input* input = world.Find<Input>();
    if (!input) input = &InstallInput(world);
    Ui& ui = world.Emplace<Ui>(*input);
    for (Canvas* c : world.FindObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled()) ui.AddCanvas(*c);
    for (Text* t : world.FindObjectsOfType<Text>())
        if (t->isActiveAndEnabled()) ui.AddText(*t);
    world.AddHook(Stage::Input, [&world] {
        if (Ui* u = world.Find<Ui>()) u->HandlePointer();
    });
    return ui;
}

} // namespace sinkhole
