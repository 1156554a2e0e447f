// Shared pieces of the bullet and particle drawing: a blend state that only goes to
// the kit when it changes, and an order of draws grouped by layer and by what the
// renderer batches on (blend and sheet), so thousands of sprites take a few batches.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kit.h"

namespace drawbatch {

// The blend mode, strength and tint last handed to the kit. Set only calls the kit
// when something changed; Forget makes the next Set call it whatever it holds.
class Brush {
public:
    void Forget() { known_ = false; }
    // Mode with strength alpha (clamped to 0..255) and a tint.
    void Set(int mode, int alpha, int r = 255, int g = 255, int b = 255) {
        const uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
        const uint32_t argb = (a << 24) | (static_cast<uint32_t>(r) << 16) |
                              (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
        if (known_ && argb == argb_ && mode == mode_) return;
        kit().SetBlendAndTintPacked(argb, mode);
        known_ = true;
        argb_ = argb;
        mode_ = mode;
    }
    // Blend mode 0 and a white tint, as every draw leaves the kit.
    void Reset() {
        kit().ResetBlendAndTint();
        known_ = true;
        argb_ = 0xFFFFFFFFu;
        mode_ = kBlendNone;
    }

private:
    bool known_ = false;
    uint32_t argb_ = 0;
    int mode_ = 0;
};

// One draw to make: an object, which of its draws, and its alpha factor.
struct Entry {
    const void* object;
    float factor;
    uint16_t key;    // layer and batch group: the draws are made in key order
    uint8_t type;    // what the object is (the caller's numbering)
    uint8_t part;    // which of its draws
};

// Collects entries, then hands them out in key order, each key's entries in the
// order they were added. The storage grows once and is kept from frame to frame.
class Order {
public:
    void Begin(int keys) {
        keys_ = keys;
        entries_.clear();
        counts_.assign(static_cast<size_t>(keys) + 1, 0);
    }
    void Add(const void* object, int key, uint8_t type, uint8_t part, float factor) {
        entries_.push_back(Entry{object, factor, static_cast<uint16_t>(key), type, part});
        ++counts_[static_cast<size_t>(key) + 1];
    }
    // Calls fn(entry) for every entry, key by key.
    template <class F>
    void Walk(F&& fn) {
        for (int k = 0; k < keys_; ++k) counts_[static_cast<size_t>(k) + 1] += counts_[static_cast<size_t>(k)];
        sorted_.resize(entries_.size());
        for (const Entry& e : entries_) sorted_[counts_[e.key]++] = e;
        for (const Entry& e : sorted_) fn(e);
    }

private:
    int keys_ = 0;
    std::vector<Entry> entries_;
    std::vector<Entry> sorted_;
    std::vector<uint32_t> counts_;
};

}  // namespace drawbatch
