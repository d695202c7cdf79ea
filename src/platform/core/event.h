#pragma once
/// Game events: ordered lists of (component, handler) entries.
///
/// Subscribe appends; unsubscribe removes the last equal entry (same component, same handler) and does
/// nothing when there is none. A raise calls the entries present when it began (the list is copied on
/// write), so handlers may subscribe and unsubscribe during a raise; the changes count from the next
/// raise. Each handler runs behind the fault barrier, so one failing listener never skips the others.
/// Entries whose component is gone are skipped.
///
/// Only a list that a raise is walking is copied: outside a raise subscribing appends in place, in
/// constant time (amortised), so a scene load that subscribes many listeners stays linear.
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/fault.h"

namespace sinkhole {

template <class... Args> class Event {
public:
    explicit Event(const char* name = "event") : name_(name) {}

    template <class C> void Subscribe(C* target, void (C::*handler)(Args...)) {
        Writable().push_back(MakeEntry(target, handler));
    }
    template <class C> void Unsubscribe(C* target, void (C::*handler)(Args...)) {
        if (!entries_) return;
        const Entry key = MakeEntry(target, handler);
        for (size_t i = entries_->size(); i-- > 0;) {
            if ((*entries_)[i].Same(key)) {
                std::vector<Entry>& list = Writable();
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    /// Calls every entry present now, in the order they were added.
    void Raise(Args... args) const {
        // Holding the list marks it as walked: a change during the raise copies it (Writable).
        const std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) {
            Component* c = e.target.get();
            if (!c || c->destroyPending()) continue;
            RunGuarded(c, name_, [&] { e.call(*c, args...); });
        }
    }
    size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    void Clear() { entries_.reset(); }
    const char* name() const { return name_; }

private:
    struct Entry {
        Ref<Component> target;
        unsigned char key[sizeof(void(Component::*)())]{};
        std::function<void(Component&, Args...)> call;
        bool Same(const Entry& o) const {
            return target == o.target && std::memcmp(key, o.key, sizeof key) == 0;
        }
    };
    template <class C> static Entry MakeEntry(C* target, void (C::*handler)(Args...)) {
        static_assert(sizeof(handler) == sizeof(Entry::key), "member pointers of one size expected");
        Entry e;
        e.target = Ref<Component>(static_cast<Component*>(target));
        std::memcpy(e.key, &handler, sizeof handler);
        e.call = [handler](Component& c, Args... a) { (static_cast<C&>(c).*handler)(a...); };
        return e;
    }
    /// The list to change: the one held, unless a raise (or a copy of the event) shares it.
    std::vector<Entry>& Writable() {
        if (!entries_)
            entries_ = std::make_shared<std::vector<Entry>>();
        else if (entries_.use_count() > 1)
            entries_ = std::make_shared<std::vector<Entry>>(*entries_);
        return *entries_;
    }
    const char* name_;
    std::shared_ptr<std::vector<Entry>> entries_;
};

} // namespace sinkhole
