#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>

// A list that keeps up to N elements inside itself and only moves them to the heap when it
// grows past N: the small point and face lists of most drawing entities (a 3D face has four
// corners) then cost no allocation of their own, and little room beyond their elements.
// Elements are plain values.
template <class T, std::size_t N>
class OdInlineArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied as plain values");
    static_assert(N > 0);

public:
    OdInlineArray() = default;
    OdInlineArray(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    OdInlineArray(const OdInlineArray& other) { assign(other.begin(), other.end()); }
    OdInlineArray(OdInlineArray&& other) noexcept { take(other); }
    ~OdInlineArray() { freeHeap(); }
    OdInlineArray& operator=(const OdInlineArray& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    OdInlineArray& operator=(OdInlineArray&& other) noexcept {
        if (this != &other) {
            freeHeap();
            take(other);
        }
        return *this;
    }
    OdInlineArray& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }

    void clear() { size_ = 0; }
    void reserve(std::size_t capacity) {
        if (capacity > capacity_) grow(capacity);
    }
    void push_back(const T& value) {
        if (size_ == capacity_) {
            const T copy = value;  // the value may live in this list
            grow(std::size_t{capacity_} * 2);
            data_[size_++] = copy;
            return;
        }
        data_[size_++] = value;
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
    bool onHeap() const { return data_ != inline_; }
    void freeHeap() {
        if (onHeap()) delete[] data_;
    }
    void grow(std::size_t capacity) {
        capacity = std::max(capacity, 2 * N);
        if (capacity > UINT32_MAX) throw std::length_error("too many elements");
        T* heap = new T[capacity];
        std::copy(data_, data_ + size_, heap);
        freeHeap();
        data_ = heap;
        capacity_ = static_cast<std::uint32_t>(capacity);
    }
    // Takes the other list's elements (its heap block when it has one) and leaves it empty.
    void take(OdInlineArray& other) {
        if (other.onHeap()) {
            data_ = other.data_;
            capacity_ = other.capacity_;
            other.data_ = other.inline_;
            other.capacity_ = N;
        } else {
            data_ = inline_;
            capacity_ = N;
            if (other.size_ > 0) std::memcpy(inline_, other.inline_, other.size_ * sizeof(T));
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    T* data_ = inline_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = N;
    T inline_[N] = {};
};
