// The versioned object encoding: member merge, skipping, type checks, collections, bounds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "serialization/file.h"
#include "serialization/serialization.h"

using namespace Sys::Serialization;

namespace {

// Builds encoded bytes by hand.
struct Bytes {
    // Numbers are appended in the host's byte order, exactly as they lie in memory.
    std::string s;
    Bytes& u8(uint8_t v) { s.push_back(static_cast<char>(v)); return *this; }
    Bytes& u32(uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); return *this; }
    Bytes& f64(double v) { s.append(reinterpret_cast<const char*>(&v), 8); return *this; }
    // A string is a 4-byte byte count followed by its bytes.
    Bytes& str(const std::string& t) { u32(static_cast<uint32_t>(t.size())); s += t; return *this; }
};

struct ThreeDoubles : Serializeable {
    // The -1 defaults show which members a read left alone.
    double a = -1, b = -1, c = -1;
    void BuildMembers(MemberMap& m) override {
        m.add(0, a);
        m.add(1, b);
        m.add(2, c);
    }
};

struct Leaf : Serializeable {
    uint32_t v = 0;
    void BuildMembers(MemberMap& m) override { m.add(0, v); }
};

struct Holder : Serializeable {
    // fixed wants exactly three elements, bounded holds at most two, and text is stored as UTF-8.
    std::array<Leaf, 3> fixed;
    Sys::StaticVector<Leaf, 2> bounded;
    std::vector<uint32_t> numbers;
    std::u16string text;
    void BuildMembers(MemberMap& m) override {
        m.add(0, fixed);
        m.add(1, bounded);
        m.add(2, numbers);
        m.add(3, text);
    }
};

template <class T> void readFrom(const std::string& bytes, T& object) {
    std::istringstream in(bytes);
    StreamSource source(in);
    ReadObject(object, source);
}

template <class T> std::string writeOut(T& object) {
    std::ostringstream out;
    StreamDestination destination(out);
    WriteObject(object, destination);
    // The destination buffers its output, so it is flushed before the stream is read.
    destination.flush();
    return out.str();
}

// Gives back the text of an E, the text of any other exception after "other: ", or "no failure".
template <class E, class T> std::string failureOf(const std::string& bytes, T& object) {
    try {
        readFrom(bytes, object);
    } catch (const E& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no failure";
}

}  // namespace

TEST(Serialization, MembersMergeByIdSkippingForeignOnes) {
    // Stored ids 0, 1, 5 read into ids 0, 1, 2: member 2 keeps its value, 5 is skipped.
    Bytes b;
    // Each member is an id byte, type code 13 (Double), then 8 bytes, and 0xFF ends the object.
    b.u8(0).u8(13).f64(1.5).u8(1).u8(13).f64(2.5).u8(5).u8(13).f64(9.0).u8(0xFF);
    ThreeDoubles t;
    readFrom(b.s, t);
    EXPECT_EQ(t.a, 1.5);
    EXPECT_EQ(t.b, 2.5);
    EXPECT_EQ(t.c, -1);
}

TEST(Serialization, ForeignNestedValuesAreSkippedWhole) {
    // Member 1 is foreign: a collection of two objects, each holding a pair; then member 2.
    Bytes b;
    // Member 1 is a collection (18) of two elements of type object (17). Each element object holds
    // member 7, a pair (19) whose two parts each carry a type code before their value.
    b.u8(1).u8(18).u32(2).u8(17);
    for (int i = 0; i < 2; ++i) b.u8(7).u8(19).u8(0).u8(1).u8(16).str("xy").u8(0xFF);
    b.u8(5).u8(13).f64(3.0).u8(0xFF);
    struct Sparse : Serializeable {
        double a = -1, f = -1;
        void BuildMembers(MemberMap& m) override {
            // Ids are registered out of order here, and the read still matches stored member 5 to
            // f.
            m.add(5, f);
            m.add(0, a);
        }
    } t;
    readFrom(b.s, t);
    EXPECT_EQ(t.a, -1);
    EXPECT_EQ(t.f, 3.0);
}

TEST(Serialization, KnownIdAfterHigherIdIsSkipped) {
    Bytes b;
    // Stored member 2 comes before member 0, and the later 0 is skipped, so a stays -1: a member
    // is read only while the stored ids rise.
    b.u8(2).u8(13).f64(2.0).u8(0).u8(13).f64(7.0).u8(0xFF);
    ThreeDoubles t;
    readFrom(b.s, t);
    EXPECT_EQ(t.a, -1);
    EXPECT_EQ(t.c, 2.0);
}

TEST(Serialization, ReadFailuresCarryTheirTexts) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    std::vector<Case> cases = {
        {"foreign type 21", Bytes().u8(9).u8(21).u8(0xFF).s, Text::UnknownType},
        {"double stored as float", Bytes().u8(0).u8(12).u32(0).u8(0xFF).s, Text::UnexpectedType},
        {"ends inside the object", Bytes().u8(0).u8(13).f64(1).s, Text::ReadingStream},
        {"empty input", std::string(), Text::ReadingStream},
        {"string count beyond the data", Bytes().u8(9).u8(16).u32(0xFFFFFFF0u).u8(0xFF).s, Text::ReadingStream},
        {"collection count beyond the data", Bytes().u8(9).u8(18).u32(0x7FFFFFFFu).u8(13).u8(0xFF).s,
         Text::ReadingStream},
    };
    for (const auto& c : cases) {
        ThreeDoubles t;
        std::string got;
        try {
            readFrom(c.bytes, t);
            got = "no failure";
        } catch (const SerializationError& e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.text) << c.what;
    }
}

TEST(Serialization, DeepNestingIsAReadErrorNotAStackOverflow) {
    Bytes b;
    b.u8(9);
    // Each level is member 1 of type object, so the reader would recurse 100000 times. It stops at
    // a depth limit with NestedTooDeep.
    for (int i = 0; i < 100000; ++i) b.u8(17).u8(1);
    ThreeDoubles t;
    EXPECT_EQ(failureOf<ReadError>(b.s, t), Text::NestedTooDeep);
}

TEST(Serialization, FixedArrayWantsExactlyItsSize) {
    auto arrayOf = [](uint32_t n) {
        Bytes b;
        // Member 0 is a collection of n objects, each with member 0 as UInt32 (7) holding i + 10.
        b.u8(0).u8(18).u32(n).u8(17);
        for (uint32_t i = 0; i < n; ++i) b.u8(0).u8(7).u32(i + 10).u8(0xFF);
        return b.u8(0xFF).s;
    };
    Holder few;
    // Two elements are read into place before the count is found short.
    EXPECT_EQ(failureOf<ReadError>(arrayOf(2), few), Text::SizeMismatch);
    EXPECT_EQ(few.fixed[1].v, 11u);  // copied before the size check
    Holder many;
    // The fourth element is refused as soon as it arrives.
    EXPECT_EQ(failureOf<ReadError>(arrayOf(4), many), Text::TooManyItems);
    Holder exact;
    readFrom(arrayOf(3), exact);
    EXPECT_EQ(exact.fixed[2].v, 12u);
}

TEST(Serialization, StaticVectorNeverGrowsPastCapacity) {
    Bytes b;
    b.u8(1).u8(18).u32(3).u8(17);
    for (int i = 0; i < 3; ++i) b.u8(0).u8(7).u32(i).u8(0xFF);
    b.u8(0xFF);
    Holder h;
    // The third element is refused, and the two read before it stay.
    EXPECT_EQ(failureOf<ReadError>(b.s, h), Text::TooManyEntries);
    EXPECT_EQ(h.bounded.size(), 2u);
}

TEST(Serialization, RoundTripAndUtf8ByteCount) {
    Holder h;
    h.fixed[0].v = 1;
    h.bounded.push_back(Leaf{});
    h.numbers = {5, 6};
    h.text = u"\u20AC\u20AC\u20AC";  // three characters of three UTF-8 bytes each
    std::string bytes = writeOut(h);
    // The count is 9 UTF-8 bytes, not three characters.
    std::string textMember = Bytes().u8(3).u8(16).u32(9).s + "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
    EXPECT_NE(bytes.find(textMember), std::string::npos);
    EXPECT_EQ(static_cast<uint8_t>(bytes.back()), 0xFF);
    Holder back;
    readFrom(bytes, back);
    EXPECT_EQ(back.fixed[0].v, 1u);
    EXPECT_EQ(back.bounded.size(), 1u);
    EXPECT_EQ(back.numbers, (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(back.text, h.text);
}

TEST(Serialization, FailingEndHookIsReportedNotFatal) {
    struct BadHook : ThreeDoubles {
        void EndRead(bool) override { throw std::runtime_error("hook broke"); }
    } t;
    // Even an empty object runs EndRead, and the hook's exception comes out as HookFailure with
    // its own text.
    EXPECT_EQ(failureOf<HookFailure>(Bytes().u8(0xFF).s, t), "hook broke");
}

TEST(Serialization, FailedSaveLeavesTheOldFile) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("dorvane_save_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path target = folder / "list.memlst";
    { std::ofstream(target) << "old"; }

    struct RefusesWrite : ThreeDoubles {
        void PreWrite() override { throw WriteError("Can't write this"); }
    } refused;
    // PreWrite throws before anything replaces the target.
    EXPECT_THROW(WriteListFile(target.string(), refused), WriteError);
    {
        // The destination is destroyed without a commit. The old file stays and no other file is
        // left in the folder.
        FileDestination half(target.string());
        half.writeUInt32(42);  // never committed
    }
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    ThreeDoubles fine;
    WriteListFile(target.string(), fine);
    ThreeDoubles back;
    back.a = 5;
    // The last argument names the rows member. Member 0 is present, so the file is taken and a is
    // read back as the -1 that was written.
    ReadListFile(target.string(), back, 0);
    EXPECT_EQ(back.a, -1);
    fs::remove_all(folder);
}

// A list file is taken only when its object holds the kind's rows member; the look for it
// comes back to the object's start, also from past the first read-ahead, in a file and in a
// stream. Without the member nothing is read into the object.
TEST(Serialization, AListFileIsTakenOnlyWithItsRowsMember) {
    namespace fs = std::filesystem;
    struct Rows : Serializeable {
        // a starts at 5, so a refused read can be seen to have left the object untouched.
        double a = 5, rows = -1;
        void BuildMembers(MemberMap& m) override {
            m.add(0, a);
            m.add(5, rows);
        }
    };
    // The head is two byte strings and then the object's type code.
    const std::string header = Bytes().u8(15).str("Zephra").u8(15).str("Norvik").u8(17).s;
    auto dbl = [](uint8_t id, double v) { return Bytes().u8(id).u8(13).f64(v).s; };
    // A foreign member past the 64 KiB read-ahead.
    const std::string big = Bytes().u8(3).u8(15).str(std::string(200 * 1024, 'x')).s;
    struct Case {
        const char* what;
        std::string body;
        bool taken;
    };
    const Case cases[] = {
        {"all members", dbl(0, 1) + dbl(5, 3) + "\xff", true},
        {"only the rows", dbl(5, 3) + "\xff", true},
        {"a large foreign member first", dbl(0, 1) + big + dbl(5, 3) + "\xff", true},
        {"no rows member", dbl(0, 1) + "\xff", false},
        {"a higher member instead", dbl(0, 1) + dbl(7, 2) + "\xff", false},
        {"no rows after a large foreign member", big + dbl(6, 3) + "\xff", false},
        {"empty object", "\xff", false},
    };
    const fs::path file = fs::temp_directory_path() / ("dorvane_rows_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        { std::ofstream(file, std::ios::binary) << header << c.body; }
        // The same bytes are read a second time from a stream.
        std::istringstream stream(header + c.body);
        for (int road = 0; road < 2; ++road) {
            Rows t;
            try {
                if (road == 0) {
                    // 5 is the rows member id that Rows registers.
                    ReadListFile(file.string(), t, 5);
                } else {
                    ReadListStream(stream, t, 5);
                }
                EXPECT_TRUE(c.taken);
                EXPECT_EQ(t.rows, 3);
            } catch (const TypeMismatch& e) {
                EXPECT_FALSE(c.taken);
                EXPECT_STREQ(e.what(), Text::OtherListKind);
                EXPECT_EQ(t.a, 5);
            }
        }
    }
    fs::remove(file);
}
