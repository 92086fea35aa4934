// The playback graph on real files: building, playing to the end, positions, the rate, the
// video window's size, and volume and balance measured on the sound it renders.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "com/bstr.h"
#include "com/com_ptr.h"
#include "media/playback/playback.h"
#include "movie_maker.h"
#include "test_movies.h"
#include "wav_levels.h"

namespace {

// Drives the playback object through its COM interfaces. Graph holds the control pointer and asks
// it for the other views; RenderFile loads a movie, then Run and WaitForCompletion, joined in
// PlayToEnd, take it to its end event. The sound tests choose a capturing renderer before they
// render, play to the end, let the graph go and only then measure the WAV file. The last test
// checks the volume and balance arithmetic alone, without a graph.
struct Graph {
    ComPtr<IPlaybackControl> control;

    HRESULT Render(const std::string& path) {
        BSTR name = SysAllocStringUtf8(path);
        HRESULT hr = control->RenderFile(name);
        // The caller keeps ownership of a BSTR it passes in, so the name is freed here whether or
        // not rendering succeeded.
        SysFreeString(name);
        return hr;
    }
    template <typename I>
    ComPtr<I> As() {
        return control.As<I>(I::iid);
    }
    /// Runs to the end; the event code (0 when it did not end within 60 s).
    LONG PlayToEnd() {
        EXPECT_EQ(control->Run(), S_OK);
        LONG code = 0;
        As<IMediaEvent>()->WaitForCompletion(60000, &code);
        return code;
    }
};

Graph NewGraph() {
    Graph g;
    EXPECT_EQ(CreatePlaybackGraph(IPlaybackControl::iid, reinterpret_cast<void**>(&g.control)),
              S_OK);
    return g;
}

// Renders `movie` into a graph whose renderers keep no time and whose sound goes to `wav`.
Graph CapturingGraph(TestMovie movie, const std::string& wav) {
    Graph g = NewGraph();
    auto renderers = g.As<IPlaybackRenderers>();
    // The renderers are chosen before Render, so that the movie is rendered into them and not into
    // the default ones.
    renderers->SetAudioRenderer(WavCaptureRenderer(wav).c_str());
    // With sync=false a GStreamer sink takes buffers without waiting for the clock.
    renderers->SetVideoRenderer("fakesink sync=false");
    EXPECT_EQ(g.Render(TestMoviePath(movie)), S_OK);
    return g;
}

TEST(PlaybackGraphTest, PlaysAFileWithSoundToItsEndOnTheDefaultRenderers) {
    Graph g = NewGraph();
    ASSERT_EQ(g.Render(TestMoviePath(TestMovie::Avi)), S_OK);
    double length_s = 0;
    ASSERT_EQ(g.As<IMediaPosition>()->get_Duration(&length_s), S_OK);
    EXPECT_NEAR(length_s, 3.0, 0.1);
    LONG width = 0, height = 0;
    auto window = g.As<IVideoWindow>();
    EXPECT_EQ(window->get_Width(&width), S_OK);
    EXPECT_EQ(window->get_Height(&height), S_OK);
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 120);
    LONG state = -1;
    g.control->GetState(0, &state);
    // 0 is State_Stopped: rendering a file does not start it.
    EXPECT_EQ(state, 0);
    EXPECT_EQ(g.PlayToEnd(), EC_COMPLETE);
    double at_s = 0;
    g.As<IMediaPosition>()->get_CurrentPosition(&at_s);
    EXPECT_NEAR(at_s, length_s, 0.2);
}

// Pixels that are not square (a 176 x 144 picture shown at 16:9): the window takes the shape
// the picture is shown in, so the player neither squeezes nor stretches it.
TEST(PlaybackGraphTest, VideoWindowHasThePicturesShownShape) {
    FfmpegMovieRecipe wide;
    wide.width = 176, wide.height = 144, wide.fps = 25, wide.frames = 10;
    wide.output_args = {"-c:v", "mjpeg", "-aspect", "16:9", "-f", "avi"};
    const std::string movie = CachedFile("player-anamorphic-v1.avi", [&](const std::string& path) {
        return MakeFfmpegPatternMovie(wide, path);
    });
    Graph g = NewGraph();
    ASSERT_EQ(g.Render(movie), S_OK);
    LONG width = 0, height = 0;
    auto window = g.As<IVideoWindow>();
    ASSERT_EQ(window->get_Width(&width), S_OK);
    ASSERT_EQ(window->get_Height(&height), S_OK);
    EXPECT_EQ(height, 144);
    // The height stays and the width follows the shown shape: 144 * 16 / 9 = 256, where square
    // pixels would give 176.
    EXPECT_NEAR(double(width) / height, 16.0 / 9, 0.01);
}

TEST(PlaybackGraphTest, PlaysAgainFromTheStartAfterTheEnd) {
    Graph g = NewGraph();
    g.As<IPlaybackRenderers>()->SetAudioRenderer("fakesink sync=false");
    g.As<IPlaybackRenderers>()->SetVideoRenderer("fakesink sync=false");
    ASSERT_EQ(g.Render(TestMoviePath(TestMovie::Avi)), S_OK);
    auto position = g.As<IMediaPosition>();
    ASSERT_EQ(g.PlayToEnd(), EC_COMPLETE);
    ASSERT_EQ(g.control->Pause(), S_OK);
    ASSERT_EQ(position->put_CurrentPosition(0), S_OK);
    double at_s = -1;
    position->get_CurrentPosition(&at_s);
    EXPECT_LT(at_s, 0.1);
    // The end reached before the seek is not reported again: the new run ends on its own.
    EXPECT_EQ(g.PlayToEnd(), EC_COMPLETE);
}

TEST(PlaybackGraphTest, StopKeepsThePositionSettable) {
    QTemporaryDir dir;
    Graph g = CapturingGraph(TestMovie::Avi, (dir.path() + "/a.wav").toStdString());
    auto position = g.As<IMediaPosition>();
    ASSERT_EQ(g.control->Pause(), S_OK);
    ASSERT_EQ(position->put_CurrentPosition(2.0), S_OK);
    // Stop must leave the position at 2.0 and not rewind, and the stopped graph must still accept
    // a new position.
    ASSERT_EQ(g.control->Stop(), S_OK);
    LONG state = -1;
    g.control->GetState(0, &state);
    EXPECT_EQ(state, 0);
    double at_s = 0;
    position->get_CurrentPosition(&at_s);
    EXPECT_NEAR(at_s, 2.0, 0.05);
    ASSERT_EQ(position->put_CurrentPosition(0), S_OK);
    position->get_CurrentPosition(&at_s);
    EXPECT_LT(at_s, 0.05);
    LONG code = -1;
    // A stopped graph would never reach its end, so the wait is refused with VFW_E_WRONG_STATE and
    // does not count as a timeout.
    EXPECT_EQ(g.As<IMediaEvent>()->WaitForCompletion(100, &code), VFW_E_WRONG_STATE);
}

TEST(PlaybackGraphTest, TakesTheThreeRatesAndRefusesOthers) {
    QTemporaryDir dir;
    Graph g = CapturingGraph(TestMovie::Avi, (dir.path() + "/a.wav").toStdString());
    auto position = g.As<IMediaPosition>();
    for (double rate : {0.5, 2.0, 1.0}) {
        EXPECT_EQ(position->put_Rate(rate), S_OK);
        double read = 0;
        position->get_Rate(&read);
        // Plain equality is enough, since 0.5, 2.0 and 1.0 are exact in a double.
        EXPECT_EQ(read, rate);
    }
    EXPECT_EQ(position->put_Rate(0), E_INVALIDARG);
    EXPECT_EQ(position->put_Rate(-1), E_INVALIDARG);
    // Follows the two refused rates, to show that they do not stop the graph from taking a valid
    // one and playing to the end.
    EXPECT_EQ(position->put_Rate(2.0), S_OK);
    EXPECT_EQ(g.PlayToEnd(), EC_COMPLETE);
}

// Volume and balance are in hundredths of a decibel. A positive balance lowers the left channel
// and a negative one the right, on top of the volume: volume -1000 with balance 2000 puts the left
// 10 + 20 = 30 dB down and the right 10 dB.
struct LevelCase {
    LONG volume;
    LONG balance;
    double left_below_full_db;  ///< Expected drop from the full-volume level; 200: silent.
    double right_below_full_db;
};

TEST(PlaybackGraphTest, VolumeAndBalanceShapeTheSoundThatComesOut) {
    QTemporaryDir dir;
    std::string full_wav = (dir.path() + "/full.wav").toStdString();
    Graph reference = CapturingGraph(TestMovie::Avi, full_wav);
    ASSERT_EQ(reference.PlayToEnd(), EC_COMPLETE);
    // Lets the graph go before the file is read, so that the capturing renderer is finished with
    // it.
    reference = {};
    auto full = ReadChannelLevels(full_wav);
    ASSERT_TRUE(full);
    // The drops are measured from this level, so it must be loud enough: from -20 dB, a drop of 50
    // still ends at -70, far from the -200 that stands for silence. Equal channels make a
    // difference later on the work of the balance.
    ASSERT_GT(full->left_db, -20);
    ASSERT_NEAR(full->left_db, full->right_db, 0.5);

    const LevelCase cases[] = {
        {-10000, 0, 200, 200}, {-2000, 0, 20, 20}, {0, 5000, 50, 0},
        {0, -5000, 0, 50},     {0, 10000, 200, 0}, {-1000, 2000, 30, 10},
    };
    int n = 0;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " balance " << c.balance);
        std::string wav = (dir.path() + "/" + QString::number(++n) + ".wav").toStdString();
        Graph g = CapturingGraph(TestMovie::Avi, wav);
        auto audio = g.As<IBasicAudio>();
        ASSERT_EQ(audio->put_Volume(c.volume), S_OK);
        ASSERT_EQ(audio->put_Balance(c.balance), S_OK);
        ASSERT_EQ(g.PlayToEnd(), EC_COMPLETE);
        g = {};
        auto got = ReadChannelLevels(wav);
        ASSERT_TRUE(got);
        auto expect = [&](double level_db, double full_db, double drop_db) {
            // 200 in the table is a mark and not a distance: the channel must be fully silent,
            // which reads as exactly -200. Other drops may be off by 1.5 dB.
            if (drop_db >= 200)
                EXPECT_EQ(level_db, -200);
            else
                EXPECT_NEAR(full_db - level_db, drop_db, 1.5);
        };
        expect(got->left_db, full->left_db, c.left_below_full_db);
        expect(got->right_db, full->right_db, c.right_below_full_db);
    }
}

TEST(PlaybackGraphTest, AudioOnlyFileHasNoVideoWindow) {
    QTemporaryDir dir;
    Graph g = CapturingGraph(TestMovie::AudioOnly, (dir.path() + "/a.wav").toStdString());
    LONG width = 0;
    // The view itself can be had without a picture; it is its methods that answer E_NOINTERFACE.
    EXPECT_EQ(g.As<IVideoWindow>()->get_Width(&width), E_NOINTERFACE);
    EXPECT_EQ(g.As<IVideoWindow>()->put_Owner(0), E_NOINTERFACE);
    EXPECT_EQ(g.PlayToEnd(), EC_COMPLETE);
}

TEST(PlaybackGraphTest, FilesThatCannotPlayFailCleanly) {
    for (TestMovie movie : {TestMovie::Empty, TestMovie::Truncated, TestMovie::RandomBytes}) {
        SCOPED_TRACE(TestMovieName(movie));
        Graph g = NewGraph();
        EXPECT_TRUE(FAILED(g.Render(TestMoviePath(movie))));
        // After a failed render the object still answers calls, but there is nothing to run or
        // wait for.
        EXPECT_EQ(g.control->Run(), VFW_E_WRONG_STATE);
        LONG code = -1;
        EXPECT_EQ(g.As<IMediaEvent>()->WaitForCompletion(100, &code), VFW_E_WRONG_STATE);
        double length_s = 0;
        EXPECT_TRUE(FAILED(g.As<IMediaPosition>()->get_Duration(&length_s)));
    }
    Graph missing = NewGraph();
    EXPECT_EQ(missing.Render("/nonexistent/movie.avi"), VFW_E_NOT_FOUND);
}

TEST(PlaybackGraphTest, AnswersItsInterfacesOnOneIdentityAndIsFreedAtZero) {
    IPlaybackControl* control = nullptr;
    ASSERT_EQ(CreatePlaybackGraph(IPlaybackControl::iid, reinterpret_cast<void**>(&control)), S_OK);
    IUnknown* identity = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    for (const IID& iid : {IMediaControl::iid, IMediaEvent::iid, IMediaPosition::iid,
                           IBasicAudio::iid, IVideoWindow::iid, IPlaybackRenderers::iid}) {
        IUnknown* view = nullptr;
        ASSERT_EQ(control->QueryInterface(iid, reinterpret_cast<void**>(&view)), S_OK);
        IUnknown* back = nullptr;
        view->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
        // COM identity rule: asking any interface of one object for IUnknown must give the same
        // pointer.
        EXPECT_EQ(back, identity);
        back->Release();
        view->Release();
    }
    // Starts as a non-null pointer, so the check below proves that a refused QueryInterface sets
    // it to null.
    void* refused = &refused;
    EXPECT_EQ(control->QueryInterface(IGraphBuilder::iid, &refused), E_NOINTERFACE);
    EXPECT_EQ(refused, nullptr);
    // Release returns the count that remains. Only identity and control are still held, so 1 and
    // then 0; a reference leaked in the loop above would show here.
    EXPECT_EQ(identity->Release(), 1u);
    EXPECT_EQ(control->Release(), 0u);
}

TEST(PlaybackGraphRulesTest, VolumeAndBalanceInDecibels) {
    EXPECT_EQ(media::GainOfVolume(0), 1.0);
    // The bottom of the range is full silence, where the decibel formula alone would give 0.00001.
    EXPECT_EQ(media::GainOfVolume(-10000), 0.0);
    EXPECT_NEAR(media::GainOfVolume(-2000), 0.1, 1e-12);
    EXPECT_EQ(media::PanoramaOfBalance(0), 0.0);
    EXPECT_EQ(media::PanoramaOfBalance(10000), 1.0);
    EXPECT_EQ(media::PanoramaOfBalance(-10000), -1.0);
    // 4000 is 40 dB, a gain of 0.01 for the quieter channel, and 1 - 0.01 = 0.99.
    EXPECT_NEAR(media::PanoramaOfBalance(4000), 0.99, 1e-12);
    EXPECT_NEAR(media::PanoramaOfBalance(-4000), -0.99, 1e-12);
}

}  // namespace
