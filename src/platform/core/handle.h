#pragma once
/// Weak handles to scene objects and components.
///
/// Every object and component owns a slot in one process-wide table: an index and a generation.
/// A `Ref<T>` stores the pair, so a destroyed target reads as absent and never dangles. Zero is the
/// null handle. Dereferencing an absent `Ref` throws `MissingReference`, which the fault barrier
/// around every callback catches and logs.
#include <cstdint>
#include <stdexcept>
#include <typeinfo>
#include <string>
#include <type_traits>
#include <vector>

namespace sinkhole {

class GameObject;
class Transform;
class Component;

/// Thrown by dereferencing an absent reference.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return index == 0; }
    friend bool operator==(HandleId, HandleId) = default;
};

/// The slot table behind every `Ref`. Objects and components register themselves when created and
/// release their slot when destroyed, which bumps the generation.
class HandleTable {
public:
    enum class Kind : uint8_t { Free, Object, Component };
    static HandleId Register(void* target, Kind kind);
    static void Release(HandleId id);
    /// The live target of `id`, or null when it is absent or of another kind.
    static void* Lookup(HandleId id, Kind kind) {
        auto& s = Slots();
        if (id.index == 0 || id.index >= s.size()) return nullptr;
        const Slot& slot = s[id.index];
        return slot.generation == id.generation && slot.kind == kind ? slot.target : nullptr;
    }

private:
    struct Slot {
        void* target = nullptr;
        uint32_t generation = 1;
        Kind kind = Kind::Free;
    };
    static std::vector<Slot>& Slots();
    static std::vector<uint32_t>& FreeList();
};

namespace detail {
[[noreturn]] void ThrowMissing(const std::type_info& type);
GameObject* ObjectOf(HandleId id);
Transform* TransformOf(HandleId id);
HandleId HandleOfObject(const GameObject* o);
HandleId HandleOfComponent(const Component* c);
const char* ComponentTypeName(const Component* c);
} // namespace detail

/// A weak reference to a `GameObject`, its `Transform`, or a component of type `T`.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (!target) return;
        if constexpr (std::is_same_v<T, GameObject>) id_ = detail::HandleOfObject(target);
        else if constexpr (std::is_same_v<T, Transform>) id_ = detail::HandleOfObject(&target->gameObject());
        else id_ = detail::HandleOfComponent(target);
    }
    Ref(T& target) : Ref(&target) {}
    /// Widening from a reference to a derived component type.
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    /// The target, or null when absent.
    T* get() const {
        if constexpr (std::is_same_v<T, GameObject>) return detail::ObjectOf(id_);
        else if constexpr (std::is_same_v<T, Transform>) return detail::TransformOf(id_);
        else return static_cast<T*>(HandleTable::Lookup(id_, HandleTable::Kind::Component));
    }
    /// The target; throws `MissingReference` when absent.
    T& operator*() const { return Require(); }
    T* operator->() const { return &Require(); }
    explicit operator bool() const { return get() != nullptr; }
    bool IsAlive() const { return get() != nullptr; }
    HandleId id() const { return id_; }
    void Reset() { id_ = {}; }
    static Ref FromId(HandleId id) {
        Ref r;
        r.id_ = id;
        return r;
    }
    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }

private:
    T& Require() const {
        T* t = get();
        if (!t) detail::ThrowMissing(typeid(T));
        return *t;
    }
    HandleId id_{};
};

/// A component reference narrowed to `T` when the target is one, else absent.
template <class T> Ref<T> RefCast(const Ref<Component>& r) {
    Component* c = r.get();
    return Ref<T>(dynamic_cast<T*>(c));
}

} // namespace sinkhole
