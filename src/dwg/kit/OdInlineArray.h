#pragma once

#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <vector>

// A list that keeps up to N elements inside itself and only moves them to the heap when it
// grows past N: the small point and face lists of most drawing entities (a 3D face has four
// corners) then cost no allocation of their own. Elements are plain values.
template <class T, std::size_t N>
class OdInlineArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as plain values");

public:
    OdInlineArray() = default;
    OdInlineArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    OdInlineArray& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return spilled_ ? heap_.data() : inline_; }
    const T* data() const { return spilled_ ? heap_.data() : inline_; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& back() { return data()[size_ - 1]; }
    const T& back() const { return data()[size_ - 1]; }

    void clear() {
        heap_.clear();
        spilled_ = false;
        size_ = 0;
    }
    void reserve(std::size_t capacity) {
        if (capacity <= N && !spilled_) return;
        spill();
        heap_.reserve(capacity);
    }
    void push_back(const T& value) {
        if (!spilled_ && size_ < N) {
            inline_[size_++] = value;
            return;
        }
        const T copy = value;  // the value may live in this list
        spill();
        heap_.push_back(copy);
        ++size_;
    }
    template <class It>
    void append(It first, It last) {
        for (; first != last; ++first) push_back(*first);
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        append(first, last);
    }

private:
    void spill() {
        if (spilled_) return;
        heap_.assign(inline_, inline_ + size_);
        spilled_ = true;
    }

    T inline_[N] = {};
    std::vector<T> heap_;  // all the elements once there were more than N
    std::size_t size_ = 0;
    bool spilled_ = false;
};
