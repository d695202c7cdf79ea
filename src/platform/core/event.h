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
/// constant time (amortised), so a scene load that subscribes many listeners stays linear. Unsubscribing
/// is constant time too: an index finds the entry, which is left as a hole that raises pass over; the
/// holes are squeezed out once they are half of the list. An unload, which unsubscribes every listener
/// of a level in the order they came, so stays linear.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event_index.h"
#include "platform/core/fault.h"

namespace sinkhole {

template <class... Args> class Event {
public:
    explicit Event(const char* name = "event") : name_(name) {}

    template <class C> void Subscribe(C* target, void (C::*handler)(Args...)) {
        std::vector<Entry>& list = Writable();
        list.push_back(MakeEntry(target, handler));
        File(list, static_cast<uint32_t>(list.size() - 1));
    }
    template <class C> void Unsubscribe(C* target, void (C::*handler)(Args...)) {
        if (!entries_) return;
        const size_t found = last_.Find(KeyOf(target, handler));
        if (found == EventIndex::kMissing) return;
        Entry& gone = Writable()[last_.PlaceAt(found)];
        if (gone.earlier == kNone)
            last_.EraseAt(found);
        else
            last_.PlaceAt(found) = gone.earlier;
        gone.call = nullptr;
        ++holes_;
        if (holes_ * 2 > entries_->size()) Squeeze();
    }
    /// Calls every entry present now, in the order they were added.
    void Raise(Args... args) const {
        // Holding the list marks it as walked: a change during the raise copies it (Writable).
        const std::shared_ptr<const std::vector<Entry>> snapshot = entries_;
        if (!snapshot) return;
        for (const Entry& e : *snapshot) {
            if (!e.call) continue; // unsubscribed
            Component* c = e.target().get();
            if (!c || c->destroyPending()) continue;
            RunGuarded(c, name_, [&] { e.call(*c, args...); });
        }
    }
    size_t size() const { return entries_ ? entries_->size() - holes_ : 0; }
    bool empty() const { return size() == 0; }
    void Clear() {
        entries_.reset();
        last_.Clear();
        holes_ = 0;
    }
    const char* name() const { return name_; }

private:
    static constexpr uint32_t kNone = EventIndex::kNone;
    using Key = EventKey;
    struct Entry {
        Key key;
        std::function<void(Component&, Args...)> call; ///< empty once unsubscribed
        uint32_t earlier = kNone;                      ///< the place of the previous entry of its key
        Ref<Component> target() const { return Ref<Component>::FromId(key.target); }
    };
    template <class C> static Key KeyOf(C* target, void (C::*handler)(Args...)) {
        static_assert(sizeof(handler) == sizeof(Key::handler), "member pointers of one size expected");
        Key k{Ref<Component>(static_cast<Component*>(target)).id(), {}};
        std::memcpy(k.handler, &handler, sizeof k.handler);
        return k;
    }
    template <class C> static Entry MakeEntry(C* target, void (C::*handler)(Args...)) {
        Entry e;
        e.key = KeyOf(target, handler);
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
    /// Makes the entry at `place` the last of its key, chained to the one that was.
    void File(std::vector<Entry>& list, uint32_t place) {
        list[place].earlier = last_.Put(list[place].key, place);
    }
    /// Drops the holes and files the entries again under their new places.
    void Squeeze() {
        std::vector<Entry>& list = Writable();
        std::erase_if(list, [](const Entry& e) { return !e.call; });
        holes_ = 0;
        last_.Clear();
        for (size_t i = 0; i < list.size(); ++i)
            File(list, static_cast<uint32_t>(i));
    }
    const char* name_;
    std::shared_ptr<std::vector<Entry>> entries_;
    EventIndex last_;  ///< the place of the last entry of each key
    size_t holes_ = 0; ///< unsubscribed entries still in the list
};

} // namespace sinkhole
