/*
 * Exercises the in-memory stream and storage through their COM interfaces. Each test works on one
 * object in sequence, so a later expectation depends on the position or content that earlier calls
 * left.
 */
#include "com/stream.h"

#include <gtest/gtest.h>

namespace {

TEST(StreamTest, MemoryStreamReadsWritesAndSeeks) {
    ComPtr<IStream> stream;
    ASSERT_EQ(com::CreateMemoryStream("abc", 3, stream.Put()), S_OK);
    char buffer[8] = {};
    ULONG read = 0;
    ASSERT_EQ(stream->Read(buffer, 8, &read), S_OK);
    EXPECT_EQ(read, 3u) << "a short read at the end says how much it read";
    ASSERT_EQ(stream->Write("de", 2, nullptr), S_OK);
    uint64_t position = 0;
    // The read left the position at 3 and the write added 2 bytes there, so the length is 5 and 5
    // back from the end is 0.
    ASSERT_EQ(stream->Seek(-5, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position, 0u);
    ASSERT_EQ(stream->Read(buffer, 5, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "abcde");
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    EXPECT_TRUE(stream.As<ISequentialStream>(ISequentialStream::iid));
    EXPECT_FALSE(stream.As<IStorage>(IStorage::iid));
}

TEST(StreamTest, StorageKeepsNamedStreams) {
    ComPtr<IStorage> storage;
    ASSERT_EQ(com::CreateMemoryStorage(storage.Put()), S_OK);
    ComPtr<IStream> stream;
    EXPECT_EQ(storage->OpenStream(u"Contents", nullptr, 0, 0, stream.Put()), STG_E_FILENOTFOUND);
    ASSERT_EQ(storage->CreateStream(u"Contents", STGM_CREATE, 0, 0, stream.Put()), S_OK);
    stream->Write("xyz", 3, nullptr);
    // Without STGM_CREATE an existing name is refused.
    EXPECT_EQ(storage->CreateStream(u"Contents", 0, 0, 0, stream.Put()), STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, 0, 0, stream.Put()), S_OK);
    STATSTG stat{};
    stream->Stat(&stat, 0);
    // The reopened stream reports the 3 bytes written through the first pointer, so the storage
    // holds the content.
    EXPECT_EQ(stat.cbSize, 3u);
}

}  // namespace
