#pragma once
// Temporary per-id memory: typed values kept from frame to frame under widget ids, never saved.
// A value is keyed by its id and its type, so two types under one id do not collide.

#include <cstddef>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include "ui/kit/gui/id.h"

namespace tavrik {

class IdMemory {
public:
    template <typename T>
    T* get(Id id) {
        auto it = values_.find(Slot{id, typeid(T)});
        return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    template <typename T>
    T& insert(Id id, T value) {
        auto holder = std::make_shared<T>(std::move(value));
        T& ref = *holder;
        values_[Slot{id, typeid(T)}] = std::move(holder);
        return ref;
    }

    template <typename T>
    T& get_or_insert(Id id, T initial = T{}) {
        if (T* found = get<T>(id)) return *found;
        return insert<T>(id, std::move(initial));
    }

    template <typename T>
    bool remove(Id id) {
        return values_.erase(Slot{id, typeid(T)}) > 0;
    }

    void clear() { values_.clear(); }
    std::size_t size() const { return values_.size(); }

private:
    struct Slot {
        Id id;
        std::type_index type;
        bool operator==(const Slot&) const = default;
    };
    struct SlotHash {
        std::size_t operator()(const Slot& s) const {
            return std::hash<std::size_t>{}(s.type.hash_code() * 0x9E3779B97F4A7C15ull ^ s.id);
        }
    };
    std::unordered_map<Slot, std::shared_ptr<void>, SlotHash> values_;
};

}  // namespace tavrik
