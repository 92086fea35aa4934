// Runs one fuzz target over its checked-in corpus, so that every build exercises it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzCorpusTest, RunsEveryCorpusInput) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0) << entry.path();
        ++inputs;
    }
    // Without a minimum, an empty corpus directory would run nothing and still pass.
    EXPECT_GE(inputs, 4);
    // Empty input has a null pointer, which the target must not read through.
    EXPECT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);
}
