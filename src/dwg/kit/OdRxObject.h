#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// Reference counting of the drawing kit: every kit object derives (virtually) from OdRxObject
// and gets its count from the wrapper that makes it (OdRxObjectImpl). Creation sets the count to
// 1; release() destroys the object when the count reaches 0. Smart pointers (OdSmartPtr) take a
// reference when they copy a pointer and give it back when they let go.

// The kit's allocator: every kit object and stream buffer comes from here.
void* odrxAlloc(std::size_t size);
void odrxFree(void* block);

class OdRxObject {
public:
    virtual ~OdRxObject() = default;
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual long numRefs() const = 0;

protected:
    OdRxObject() = default;
    OdRxObject(const OdRxObject&) = default;
    OdRxObject& operator=(const OdRxObject&) = default;
};

// The counted form of T. TInterface names the interface the object is handed out as (kept for
// the kit's naming; every base reaches the one count).
template <class T, class TInterface = T>
class OdRxObjectImpl : public T {
public:
    template <class... Args>
    explicit OdRxObjectImpl(Args&&... args) : T(std::forward<Args>(args)...) {}

    void addRef() override { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release() override {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    long numRefs() const override { return refs_.load(std::memory_order_relaxed); }

    static void* operator new(std::size_t size) {
        void* p = odrxAlloc(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void operator delete(void* p) { odrxFree(p); }

private:
    std::atomic<long> refs_{1};
};

// An object that lives outside the kit's counting (on the stack, or static): addRef and release
// do nothing, so no release can ever destroy it.
template <class T>
class OdStaticRxObject : public T {
public:
    template <class... Args>
    explicit OdStaticRxObject(Args&&... args) : T(std::forward<Args>(args)...) {}
    void addRef() override {}
    void release() override {}
    long numRefs() const override { return 1; }
};

struct OdRxObjMod {};
inline constexpr OdRxObjMod kOdRxObjAttach{};

// Holds one reference on a kit object (or none).
template <class T>
class OdSmartPtr {
public:
    OdSmartPtr() = default;
    OdSmartPtr(std::nullptr_t) {}
    // Takes a new reference.
    OdSmartPtr(T* object) : p_(object) {
        if (p_) p_->addRef();
    }
    // Takes over the reference the caller holds (a freshly made object).
    OdSmartPtr(T* object, OdRxObjMod) : p_(object) {}
    OdSmartPtr(const OdSmartPtr& other) : p_(other.p_) {
        if (p_) p_->addRef();
    }
    OdSmartPtr(OdSmartPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
    OdSmartPtr(const OdSmartPtr<U>& other) : p_(other.get()) {
        if (p_) p_->addRef();
    }
    // Takes over the other pointer's reference.
    template <class U>
    OdSmartPtr(OdSmartPtr<U>&& other) noexcept : p_(other.detach()) {}
    ~OdSmartPtr() {
        if (p_) p_->release();
    }
    OdSmartPtr& operator=(OdSmartPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    static OdSmartPtr attach(T* object) { return OdSmartPtr(object, kOdRxObjAttach); }
    void release() {
        if (p_) std::exchange(p_, nullptr)->release();
    }
    // Lets go of the object without giving back the reference, which passes to the caller.
    T* detach() noexcept { return std::exchange(p_, nullptr); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    bool isNull() const { return p_ == nullptr; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// A new counted object, held by a smart pointer of its interface.
template <class T, class TInterface = T, class... Args>
OdSmartPtr<TInterface> odrxCreate(Args&&... args) {
    return OdSmartPtr<TInterface>::attach(new OdRxObjectImpl<T, TInterface>(std::forward<Args>(args)...));
}

// The object behind `p` as a T, with a new reference, or null when it is not one.
template <class T, class U>
OdSmartPtr<T> odrxCast(const OdSmartPtr<U>& p) {
    return OdSmartPtr<T>(dynamic_cast<T*>(p.get()));
}
