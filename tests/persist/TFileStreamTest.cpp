/*
 * Tests a stream over a POSIX file descriptor: writing, size and position, relative seeking,
 * reading at end of file, use after close, refused writes on a read-only descriptor, and a pipe
 * that carries bytes but cannot seek.
 */
#include "persist/stream/TFileStream.h"
#include "base/Failures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tfile_stream_test {

// The 100,000-byte block plus "end" makes 100003 bytes, so seeking back 3 from the current
// position lands on 100000, and a 10-byte read there returns only the 3 bytes left.
TEST(FileStream, ReadsWritesAndSeeksAFile) {
    TTempDir dir;
    const auto path = dir / "data.bin";
    {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        TFileStream stream(fd);
        std::string block(100000, 'q');
        stream.WriteBuffer(block.data(), static_cast<std::int64_t>(block.size()));
        stream.WriteBuffer("end", 3);
        EXPECT_EQ(stream.Size(), 100003);
        EXPECT_EQ(stream.Position(), 100003);
        EXPECT_EQ(stream.Seek(-3, TSeekOrigin::Current), 100000);
        char bytes[10];
        EXPECT_EQ(stream.Read(bytes, 10), 3);
        EXPECT_EQ(std::string(bytes, 3), "end");
        // At end of file Read returns 0 rather than raising.
        EXPECT_EQ(stream.Read(bytes, 10), 0);
        EXPECT_TRUE(stream.Close());
        // Once closed, the handle reads -1 and both Read and Write return 0.
        EXPECT_EQ(stream.Handle(), -1);
        EXPECT_EQ(stream.Read(bytes, 10), 0);
        EXPECT_EQ(stream.Write(bytes, 10), 0);
    }
    // The file is checked through its path once the stream's scope has ended.
    EXPECT_EQ(ReadFileBytes(path), std::string(100000, 'q') + "end");
}

TEST(FileStream, ReadOnlyDescriptorRefusesWrites) {
    TTempDir dir;
    const auto path = dir / "ro.bin";
    WriteFileBytes(path, "x");
    TFileStream stream(::open(path.c_str(), O_RDONLY));
    ASSERT_GE(stream.Handle(), 0);
    EXPECT_THROW(stream.WriteBuffer("y", 1), EWriteError);
    EXPECT_EQ(ReadFileBytes(path), "x");
}

TEST(FileStream, PipeCannotSeekButStreams) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    TFileStream reading(fds[0]);
    {
        TFileStream writing(fds[1]);
        writing.WriteBuffer("piped", 5);
        // Seek on a pipe reports -1 instead of raising, while writing still works.
        EXPECT_EQ(writing.Seek(0, TSeekOrigin::Beginning), -1);
    }
    char bytes[16];
    EXPECT_EQ(reading.Read(bytes, 16), 5);
    EXPECT_EQ(std::string(bytes, 5), "piped");
}

} // namespace tfile_stream_test
