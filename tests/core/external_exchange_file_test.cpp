// Reading the exchange file's first line.
#include <gtest/gtest.h>

#include "conversation_fixture.h"
#include "external/exchange_file.h"
#include "test_os.h"

namespace tn3 {
namespace {

using namespace dialogtest;

// The line ends at the first CR or LF, and a NUL byte is kept. An empty file gives a present empty
// string, and reading stops after kExchangeReadLimit bytes even when no line end has been seen.
TEST(DialogsExchange, ReadsTheFirstLineOnly) {
    ScratchDir dir;
    const auto f = dir / "external.tmp";
    const std::pair<std::string, std::string> cases[] = {
        {"first\r\nsecond\r\n", "first"},
        {"only", "only"},
        {"", ""},
        {"\r\nx", ""},
        {std::string("a\0b\n", 4), std::string("a\0b", 3)},
        // Another program's huge file: only the start of its first line is read.
        {std::string(200000, 'z'), std::string(kExchangeReadLimit, 'z')},
        {std::string(kExchangeReadLimit + 10, 'y') + "\r\nnext",
         std::string(kExchangeReadLimit, 'y')},
    };
    for (const auto& [content, line] : cases) {
        WriteBytes(f, content);
        auto got = ReadExchangeLine(Env::Default(), f);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, line);
    }
}

// A missing file, a folder and a pipe with no writer each give an absent value. The pipe case
// returns rather than blocking the test.
TEST(DialogsExchange, MissingFolderOrPipeReadsAsAbsentWithoutWaiting) {
    ScratchDir dir;
    EXPECT_FALSE(ReadExchangeLine(Env::Default(), dir / "missing.tmp").has_value());
    EXPECT_FALSE(ReadExchangeLine(Env::Default(), dir.path()).has_value());
    testing::TestPipe fifo(dir / "pipe");
    ASSERT_FALSE(fifo.path().empty());
    EXPECT_FALSE(ReadExchangeLine(Env::Default(), fifo.path()).has_value());
}

}  // namespace
}  // namespace tn3
