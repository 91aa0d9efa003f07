// Reference-counted byte blocks and the TRef holder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/TRef.h"
#include "core/ZoData.h"

namespace {

// A counted object that records its own deletion.
class Counted {
public:
    explicit Counted(int* deleted) : deleted_(deleted) {}
    Counted* IncRefCount() {
        ++count;
        return this;
    }
    void DecRefCount() {
        if (--count <= 0) delete this;
    }
    int count = 0;

private:
    ~Counted() { ++*deleted_; }
    int* deleted_;
};

} // namespace

TEST(DataRef, HoldersCountTakesAndReleases) {
    int deleted = 0;
    auto* object = new Counted(&deleted);
    {
        TRef<Counted*> a(object);
        EXPECT_EQ(object->count, 1);
        TRef<Counted*> b = a;
        EXPECT_EQ(object->count, 2);
        TRef<Counted*> c = std::move(b);
        EXPECT_EQ(object->count, 2);
        EXPECT_TRUE(b.IsNull());
        c = c;  // self-assignment keeps the object
        EXPECT_EQ(object->count, 2);
        c = nullptr;
        EXPECT_EQ(object->count, 1);
        EXPECT_EQ(deleted, 0);
        auto* other = new Counted(&deleted);
        a = other;  // reassignment lets the first object go
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(a->count, 1);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(DataRef, ZoDataHoldsACountedBlock) {
    const char bytes[] = "hello";
    TRef<ZoData*> data(new ZoData(bytes, 5));
    EXPECT_EQ(data->GetDataLength(), 5u);
    EXPECT_EQ(std::memcmp(data->GetDataPtr(), "hello", 5), 0);
    TRef<ZoData*> copy = data;
    EXPECT_EQ(data->GetRefCount(), 2);

    // Detach hands the block over: a count followed by the bytes.
    std::uint32_t* block = data->Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 5u);
    EXPECT_EQ(data->GetDataLength(), 0u);
    EXPECT_EQ(data->GetDataPtr(), nullptr);

    // Adopting a block: it is freed with the object.
    TRef<ZoData*> adopted(new ZoData(block));
    EXPECT_EQ(adopted->GetDataLength(), 5u);
    EXPECT_EQ(std::memcmp(adopted->GetDataPtr(), "hello", 5), 0);

    TRef<ZoData*> empty(new ZoData(nullptr, 0));
    EXPECT_EQ(empty->GetDataLength(), 0u);
    EXPECT_NE(empty->GetDataPtr(), nullptr);
}
