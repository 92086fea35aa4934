// The media warm-up started at once before the first open of the process: the open and the
// grab proceed beside it and give the right frame.
#include "media/warm_up.h"

#include <gtest/gtest.h>

#include "com/com_ptr.h"
#include "media/media_det.h"
#include "test_movies.h"

TEST(MediaWarmUpTest, OpenRightAfterTheStartGrabsTheRightFrame) {
    const std::string movie = TestMoviePath(TestMovie::MpegStartOffset);
    const std::string bmp = ::testing::TempDir() + "/warm-up.bmp";
    StartMediaWarmUp();
    ComPtr<IMediaDet> det;
    ASSERT_EQ(CreateMediaDet(det.Put()), S_OK);
    ASSERT_EQ(det->put_Filename(Bstr(movie).Get()), S_OK);
    ASSERT_EQ(det->WriteBitmapBits(7 / 25.0, 64, 64, Bstr(bmp).Get()), S_OK);
    StartMediaWarmUp();  // a second start does nothing
    FinishMediaWarmUp();
    auto bitmap = ReadBmp(bmp);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(FrameIndexInBitmap(*bitmap), 7);
    FinishMediaWarmUp();
}
