#pragma once

#include <cstddef>
#include <utility>

// The holder of a reference-counted object (TRef<ZoBlob*>, TRef<ZoData*>): it holds one
// pointer, possibly null, calls IncRefCount when it takes the pointer (construction, copy,
// assignment) and DecRefCount when it lets it go (destruction, reassignment). The object
// deletes itself when its count drops to 0, so it must have been made with new.
template <typename P>
class TRef;

template <typename T>
class TRef<T*> {
public:
    TRef() = default;
    TRef(std::nullptr_t) {}
    TRef(T* object) : p_(object) {
        if (p_) p_->IncRefCount();
    }
    TRef(const TRef& other) : p_(other.p_) {
        if (p_) p_->IncRefCount();
    }
    TRef(TRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~TRef() {
        if (p_) p_->DecRefCount();
    }

    TRef& operator=(const TRef& other) {
        TRef(other).swap(*this);
        return *this;
    }
    TRef& operator=(TRef&& other) noexcept {
        TRef(std::move(other)).swap(*this);
        return *this;
    }
    TRef& operator=(T* object) {
        TRef(object).swap(*this);
        return *this;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    bool IsNull() const { return p_ == nullptr; }
    explicit operator bool() const { return p_ != nullptr; }

    void swap(TRef& other) noexcept { std::swap(p_, other.p_); }

private:
    T* p_ = nullptr;
};
