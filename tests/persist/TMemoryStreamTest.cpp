#include "persist/stream/TMemoryStream.h"
#include "base/Failures.h"
#include "base/Messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace tmemory_stream_test {

// Under AddressSanitizer a failed huge allocation must come back as a null pointer, as it
// does in the plain build, instead of ending the process.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

TEST(MemoryStream, WritesReadsAndSeeks) {
    TMemoryStream stream;
    EXPECT_EQ(stream.Write("hello", 5), 5);
    EXPECT_EQ(stream.Size(), 5);
    EXPECT_EQ(stream.Position(), 5);
    EXPECT_EQ(stream.Seek(-3, TSeekOrigin::End), 2);
    char bytes[8] = {};
    EXPECT_EQ(stream.Read(bytes, 8), 3);
    EXPECT_EQ(std::string(bytes, 3), "llo");
    EXPECT_EQ(stream.Read(bytes, 8), 0);

    // Overwriting inside the data keeps the size; writing past a gap fills it with zeros.
    stream.SetPosition(1);
    stream.Write("E", 1);
    stream.SetPosition(7);
    stream.Write("!", 1);
    EXPECT_EQ(stream.View(), std::string_view("hEllo\0\0!", 8));
}

TEST(MemoryStream, CapacityGrowsInSteps) {
    TMemoryStream stream;
    EXPECT_EQ(stream.Capacity(), 0);
    stream.Write("x", 1);
    EXPECT_EQ(stream.Capacity(), 8192);
    std::string block(8191, 'y');
    stream.Write(block.data(), static_cast<std::int64_t>(block.size()));
    EXPECT_EQ(stream.Capacity(), 8192);
    stream.Write("z", 1);
    EXPECT_EQ(stream.Capacity(), 16384);
    stream.SetSize(20000);
    EXPECT_EQ(stream.Capacity(), 24576);
    EXPECT_EQ(stream.Position(), 8193);

    stream.SetSize(100);
    EXPECT_EQ(stream.Size(), 100);
    EXPECT_EQ(stream.Position(), 100);

    stream.Clear();
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.Capacity(), 0);
    EXPECT_EQ(stream.Memory(), nullptr);
}

// Memory set aside is grown into without moving the bytes, while the capacity keeps its
// steps; shrinking to a small part gives the memory back.
TEST(MemoryStream, ReservedMemoryIsGrownIntoInPlace) {
    TMemoryStream stream;
    stream.Reserve(1 << 20);
    EXPECT_EQ(stream.Reserved(), 1 << 20);
    EXPECT_EQ(stream.Capacity(), 0);
    EXPECT_EQ(stream.Size(), 0);
    stream.Write("x", 1);
    const std::string block(100000, 'y');
    for (int i = 0; i < 10; ++i) {
        stream.Write(block.data(), static_cast<std::int64_t>(block.size()));
        EXPECT_EQ(stream.Reserved(), 1 << 20);
    }
    EXPECT_EQ(stream.Size(), 1000001);
    EXPECT_EQ(stream.Capacity(), 1007616); // the next step of 8192 bytes
    EXPECT_EQ(stream.View().substr(0, 3), "xyy");

    stream.SetSize(100);
    EXPECT_EQ(stream.Capacity(), 8192);
    EXPECT_EQ(stream.Reserved(), 8192);
    EXPECT_EQ(stream.View(), "x" + std::string(99, 'y'));
}

TEST(MemoryStream, ImpossibleGrowthRaisesAndKeepsTheData) {
    const std::int64_t sizes[] = {
        std::int64_t{1} << 52,                       // more than the address space
        std::numeric_limits<std::int64_t>::max() - 1 // rounding up overflows
    };
    for (std::int64_t size : sizes) {
        TMemoryStream stream;
        stream.Write("abc", 3);
        try {
            stream.SetSize(size);
            FAIL() << size;
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), Msg::MemoryStreamError);
        }
        EXPECT_EQ(stream.View(), "abc");

        // A write whose end lies beyond the possible fails the same way.
        stream.SetPosition(size);
        EXPECT_THROW(stream.Write("d", 1), EStreamError);
        stream.SetPosition(std::numeric_limits<std::int64_t>::max());
        EXPECT_THROW(stream.Write("d", 1), EStreamError);
        EXPECT_EQ(stream.View(), "abc");
    }
}

TEST(MemoryStream, ReadBufferReportsAShortRead) {
    TMemoryStream stream;
    stream.WriteBuffer("ab", 2);
    stream.SetPosition(0);
    char bytes[3];
    try {
        stream.ReadBuffer(bytes, 3);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), Msg::ReadError);
    }
}

// What the item block's reader and writer and the filer ask a stream before they work in
// place; a stream that answers wrongly would only make them slow, so it is checked here.
TEST(MemoryStream, GivesItsBytesAndRoomInPlaceWhereAViewOrAFileCannot) {
    TMemoryStream memory;
    EXPECT_EQ(memory.BytesInPlace(), nullptr); // nothing held yet
    memory.WriteBuffer("abcdef", 6);
    memory.SetPosition(2);
    ASSERT_NE(memory.BytesInPlace(), nullptr);
    EXPECT_EQ(std::string(memory.BytesInPlace(), 4), "cdef");
    char* room = memory.RoomInPlace(6);
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "XYZUVW", 6);
    EXPECT_EQ(memory.Position(), 8);
    EXPECT_EQ(memory.View(), "abXYZUVW");
    memory.Seek(-1, TSeekOrigin::Beginning);
    EXPECT_EQ(memory.BytesInPlace(), nullptr);
    EXPECT_EQ(memory.RoomInPlace(1), nullptr);
    memory.SetSize(3);
    EXPECT_EQ(memory.View(), "abX");

    TMemoryView view(memory.Memory(), 3);
    view.SetPosition(1);
    EXPECT_EQ(view.BytesInPlace(), memory.Memory() + 1);
    EXPECT_EQ(view.RoomInPlace(1), nullptr);
    EXPECT_TRUE(view.ReadsCheaply());
    EXPECT_THROW(view.SetSize(1), EWriteError);
}

} // namespace tmemory_stream_test
