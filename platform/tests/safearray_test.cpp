#include "oleaut/safearray.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packed like the library's records (fields are read by value, never bound by reference).
// A record that owns a string and a nested array of doubles, like the library's records.
#pragma pack(push, 4)
struct Rec {
    int32_t used;
    BSTR name;
    oleaut::SafeArray* values;
};
#pragma pack(pop)

const oleaut::RecordField kRecFields[] = {{offsetof(Rec, name), oleaut::FieldKind::Bstr},
                                          {offsetof(Rec, values), oleaut::FieldKind::Array}};
const oleaut::RecordInfo kRecInfo = {"Rec", sizeof(Rec), kRecFields, 2};

void fill(Rec* r, const char16_t* name, uint32_t n) {
    r->used = 1;
    r->name = oleaut::allocUtf16(name);
    r->values = oleaut::createVector(sizeof(double), n);
    for (uint32_t i = 0; i < n; ++i) *oleaut::elementAs<double>(r->values, i) = i * 1.5;
}

TEST(SafeArray, NewRecordVectorIsZeroedWithBoundsAndSize) {
    oleaut::SafeArray* a = oleaut::createRecordVector(kRecInfo, 3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(oleaut::dimensions(a), 1u);
    EXPECT_EQ(oleaut::elementSize(a), sizeof(Rec));
    EXPECT_EQ(a->bounds[0].lowerBound, 0);
    EXPECT_EQ(oleaut::elementCount(a), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        Rec* r = oleaut::elementAs<Rec>(a, i);
        EXPECT_EQ(int32_t(r->used), 0);
        EXPECT_EQ(BSTR(r->name), nullptr);
        EXPECT_EQ((oleaut::SafeArray*)(r->values), nullptr);
    }
    EXPECT_EQ(oleaut::element(a, 3), nullptr);
    oleaut::destroy(a);
}

TEST(SafeArray, ResizeKeepsLeadingRecordsAndFreesDroppedOnes) {
    // Under the leak checker, every dropped string and nested array must be freed.
    oleaut::SafeArray* a = oleaut::createRecordVector(kRecInfo, 4);
    for (uint32_t i = 0; i < 4; ++i) fill(oleaut::elementAs<Rec>(a, i), u"row", i + 1);
    ASSERT_TRUE(oleaut::resize(a, 2));
    EXPECT_EQ(oleaut::elementCount(a), 2u);
    EXPECT_EQ(oleaut::utf16View(oleaut::elementAs<Rec>(a, 1)->name), u"row");
    EXPECT_EQ(*oleaut::elementAs<double>(oleaut::elementAs<Rec>(a, 1)->values, 1), 1.5);
    ASSERT_TRUE(oleaut::resize(a, 5));
    EXPECT_EQ(BSTR(oleaut::elementAs<Rec>(a, 4)->name), nullptr);
    EXPECT_EQ(int32_t(oleaut::elementAs<Rec>(a, 0)->used), 1);
    ASSERT_TRUE(oleaut::resize(a, 0));
    EXPECT_EQ(oleaut::element(a, 0), nullptr);
    oleaut::destroy(a);
}

TEST(SafeArray, LockedAndFixedSizeArraysAreNotResized) {
    oleaut::SafeArray* a = oleaut::createVector(sizeof(double), 2);
    a->locks = 1;  // as a caller holding the array locks it
    EXPECT_TRUE(oleaut::isLocked(a));
    EXPECT_FALSE(oleaut::resize(a, 5));
    a->locks = 0;
    EXPECT_TRUE(oleaut::resize(a, 5));
    oleaut::destroy(a);

    // A caller's own array: descriptor and data are not ours to free or move.
    double data[3] = {1, 2, 3};
    oleaut::SafeArray own{};
    own.dims = 1;
    own.features = oleaut::kFixedSize;
    own.elementSize = sizeof(double);
    own.data = data;
    own.bounds[0] = {3, 0};
    EXPECT_FALSE(oleaut::resize(&own, 1));
    oleaut::destroy(&own);
    EXPECT_EQ(own.data, data);
    EXPECT_EQ(*oleaut::elementAs<double>(&own, 2), 3.0);
}

TEST(SafeArray, ClearRecordFreesFieldsAndZeroes) {
    Rec r;
    fill(&r, u"x", 3);
    oleaut::clearRecord(kRecInfo, &r);
    EXPECT_EQ(int32_t(r.used), 0);
    EXPECT_EQ(BSTR(r.name), nullptr);
    EXPECT_EQ((oleaut::SafeArray*)(r.values), nullptr);
}

TEST(SafeArray, MissingArraysAnswerSafely) {
    EXPECT_EQ(oleaut::dimensions(nullptr), 0u);
    EXPECT_EQ(oleaut::elementCount(nullptr), 0u);
    EXPECT_FALSE(oleaut::resize(nullptr, 1));
    EXPECT_EQ(oleaut::element(nullptr, 0), nullptr);
    oleaut::destroy(nullptr);
}

}  // namespace
