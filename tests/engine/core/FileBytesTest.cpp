#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/FileBytes.h"
#include "support/TempDir.h"

namespace {

TEST(FileBytesTest, AFileUpToTheLimitIsReadWholeAndOneByteMoreIsRefused) {
    TempDir temp;
    const std::string path = temp.file("ten.txt");
    std::ofstream(path, std::ios::binary) << "0123456789";
    std::string text, err;
    ASSERT_TRUE(read_file_text(path, 10, text, err)) << err;
    EXPECT_EQ(text, "0123456789");
    EXPECT_FALSE(read_file_text(path, 9, text, err));
    EXPECT_EQ(err, path + ": the file is 10 bytes, over the limit of 9 bytes");
    // A file whose size reads 0 until it is read (the kernel's own files) is read to its end.
    ASSERT_TRUE(read_file_text("/proc/self/status", 1 << 20, text, err)) << err;
    EXPECT_NE(text.find("Pid:"), std::string::npos);
    EXPECT_FALSE(read_file_text("/proc/self/status", 16, text, err));
    EXPECT_EQ(err, "/proc/self/status: the file is more than 16 bytes, over the limit of 16 bytes");
}

}  // namespace
