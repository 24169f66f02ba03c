#pragma once
// A number for each of many texts held elsewhere (a sheet's 证件号码), for the import's lookups:
// open addressing over views, so 100,000 numbers cost one allocation rather than one each, and a
// lookup one probe of a flat table. The texts must outlive the index.
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace ledger {

class TextIndex {
public:
    // Room for `expected` texts before it grows.
    explicit TextIndex(std::size_t expected) { Rebuild(expected); }

    // The number `text` has, and false; or `value` given to it, and true.
    std::pair<std::uint32_t, bool> Emplace(std::string_view text, std::uint32_t value)
    {
        if ((size_ + 1) * 4 > slots_.size() * 3)
            Rebuild(slots_.size());
        const std::size_t hash = std::hash<std::string_view>{}(text);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            Slot& slot = slots_[at];
            if (!slot.used) {
                slot = Slot{text.data(), static_cast<std::uint32_t>(text.size()),
                            static_cast<std::uint32_t>(hash), value, true};
                ++size_;
                return {value, true};
            }
            if (slot.Is(text, hash))
                return {slot.value, false};
        }
    }

    // The number `text` has, or nullptr.
    const std::uint32_t* Find(std::string_view text) const
    {
        const std::size_t hash = std::hash<std::string_view>{}(text);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& slot = slots_[at];
            if (!slot.used)
                return nullptr;
            if (slot.Is(text, hash))
                return &slot.value;
        }
    }

private:
    struct Slot {
        const char* data;
        std::uint32_t size;
        std::uint32_t hash; // its low half, to pass over most others without reading their text
        std::uint32_t value;
        bool used;
        bool Is(std::string_view text, std::size_t full) const
        {
            return hash == static_cast<std::uint32_t>(full) && size == text.size() &&
                std::string_view(data, size) == text;
        }
    };

    // At least twice the room asked for, in a power of two.
    void Rebuild(std::size_t room)
    {
        std::size_t capacity = 16;
        while (capacity < room * 2)
            capacity *= 2;
        std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(capacity, Slot{nullptr, 0, 0, 0, false}));
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& slot : old)
            if (slot.used)
                Emplace(std::string_view(slot.data, slot.size), slot.value);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

} // namespace ledger
