// The timeline and the smart render engine: the group outputs, written through the AVI
// multiplexer, hold exactly the clip's frames at the source's size and rate.
#include "media/timeline/timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "../support/process_temp_folder.h"
#include "com/activation.h"
#include "media/media_det.h"
#include "movie_maker.h"
#include "saved_file.h"
#include "shown_frames.h"
#include "test_movies.h"

namespace {

using render_test::FrameRun;
using render_test::ReadSavedFile;

// Holds the timeline and the engine that renders it for as long as a test needs them. Build fills
// both. When a clip is refused, the engine stays null, because it is created only after the groups
// have been added.
struct Built {
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
};

// Nests one source in one track in one group, placed at 0 to `length` on the timeline and playing
// `start` to `start + length` of the file. Build passes `kind` 0 for the video group and 1 for the
// sound group. The first failure among the calls whose result is kept stops the later ones, but
// `last` is already set by then.
HRESULT AddClipGroup(IAMTimeline* timeline, LONG kind, const std::string& path, double start,
                     double length, ComPtr<IAMTimelineSrc>& last) {
    ComPtr<IAMTimelineObj> group, track, source;
    timeline->CreateEmptyNode(group.Put(), TIMELINE_MAJOR_TYPE_GROUP);
    group.As<IAMTimelineGroup>(IAMTimelineGroup::iid)->SetMediaTypeForVB(kind);
    timeline->AddGroup(group.Get());
    timeline->CreateEmptyNode(track.Put(), TIMELINE_MAJOR_TYPE_TRACK);
    group.As<IAMTimelineComp>(IAMTimelineComp::iid)->VTrackInsBefore(track.Get(), -1);
    timeline->CreateEmptyNode(source.Put(), TIMELINE_MAJOR_TYPE_SOURCE);
    last = source.As<IAMTimelineSrc>(IAMTimelineSrc::iid);
    // Both ranges have the same length, so the clip plays at its own speed: start 0.4 and length
    // 0.4 put seconds 0.4 to 0.8 of the file at 0 to 0.4 of the timeline.
    HRESULT hr = source->SetStartStop2(0, length);
    if (SUCCEEDED(hr)) hr = last->SetMediaTimes2(start, start + length);
    // Each byte becomes one UTF-16 unit, so `path` has to be plain ASCII.
    std::u16string name(path.begin(), path.end());
    BSTR bname = SysAllocString(name.c_str());
    if (SUCCEEDED(hr)) hr = last->SetMediaName(bname);
    // There is no early return above, so the string is freed on failure as well.
    SysFreeString(bname);
    if (SUCCEEDED(hr)) hr = track.As<IAMTimelineTrack>(IAMTimelineTrack::iid)->SrcAdd(source.Get());
    return hr;
}

// The timeline as the save command builds it, with the engine connected.
HRESULT Build(const std::string& path, double start, double length, bool audio, Built& out) {
    CreateTimeline(IAMTimeline::iid, out.timeline.PutVoid());
    ComPtr<IAMTimelineSrc> last;
    // The video group goes in first because its position counts: GetGroup(0) below has to find it,
    // and WriteGroups asks for output pins by the same index. Sound, if wanted, becomes group 1.
    HRESULT hr = AddClipGroup(out.timeline.Get(), 0, path, start, length, last);
    if (SUCCEEDED(hr) && audio) hr = AddClipGroup(out.timeline.Get(), 1, path, start, length, last);
    // Clip errors leave here, before an engine exists; what only shows when the file is connected
    // comes from ConnectFrontEnd below.
    if (FAILED(hr)) return hr;
    ComPtr<IAMTimelineObj> video;
    out.timeline->GetGroup(video.Put(), 0);
    // With sound, `last` is by now the sound group's source. It names the same file as the video
    // source, so the format is taken from the right movie either way.
    video.As<IAMTimelineGroup>(IAMTimelineGroup::iid)->SetRecompFormatFromSource(last.Get());
    CreateSmartRenderEngine(IRenderEngine::iid, out.engine.PutVoid());
    out.engine->SetTimelineObject(out.timeline.Get());
    return out.engine->ConnectFrontEnd();
}

// One folder serves the whole process: it is made on the first call and shared by all tests here,
// so each caller has to choose a name that no other test uses.
std::string TempFile(const std::string& name) {
    static const ProcessTempFolder folder("qv-timeline-");
    return folder.Path(name);
}

// Renders every group pin into an AVI multiplexer and a file writer and runs to the end.
void WriteGroups(IRenderEngine* engine, LONG groups, const std::string& target) {
    ComPtr<IGraphBuilder> graph;
    // An ASSERT in here leaves only this function. The calling test carries on to ScrapIt and
    // ReadSavedFile, so one failure here can be followed by others.
    ASSERT_EQ(engine->GetFilterGraph(graph.Put()), S_OK);
    ComPtr<IBaseFilter> mux, writer;
    CreateFilterFromFactory("avimux", mux.Put());
    CreateFilterFromFactory("filesink", writer.Put());
    std::u16string name(target.begin(), target.end());
    // The writer gets its file name before anything is connected to it.
    writer.As<IFileSinkFilter>(IFileSinkFilter::iid)->SetFileName(name.c_str(), nullptr);
    // Render looks to filters already in the graph to complete a connection, so the multiplexer
    // and the writer must be added before the first pin is rendered.
    graph->AddFilter(mux.Get(), u"AVI Mux");
    graph->AddFilter(writer.Get(), u"File writer");
    for (LONG g = 0; g < groups; ++g) {
        ComPtr<IPin> pin;
        ASSERT_EQ(engine->GetGroupOutputPin(g, pin.Put()), S_OK) << g;
        ASSERT_EQ(graph->Render(pin.Get()), S_OK) << g;
    }
    ComPtr<IPin> none;
    // The index just past the last group must give no pin. This catches a surplus group: a clip
    // without sound has group 0 only, so asking for 1 has to fail.
    EXPECT_NE(engine->GetGroupOutputPin(groups, none.Put()), S_OK);
    auto control = graph.As<IMediaControl>(IMediaControl::iid);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    LONG code = 0;
    // The wait is limited to 60 seconds. `code` starts at 0, which is not EC_COMPLETE, so a run
    // that times out fails the check below instead of hanging the suite.
    graph.As<IMediaEvent>(IMediaEvent::iid)->WaitForCompletion(60000, &code);
    // The graph is stopped before the result is judged, so it is halted after a failed run too,
    // and before the caller reads the target.
    control->Stop();
    EXPECT_EQ(code, EC_COMPLETE);
}

// Build uses the Create functions directly, so only this test goes through the class ids.
TEST(TimelineTest, ClassesAreRegistered) {
    ComPtr<IAMTimeline> timeline;
    ComPtr<IRenderEngine> engine;
    EXPECT_EQ(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IAMTimeline::iid,
                               timeline.PutVoid()),
              S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_SmartRenderEngine, nullptr, CLSCTX_INPROC_SERVER,
                               IRenderEngine::iid, engine.PutVoid()),
              S_OK);
}

TEST(TimelineTest, NodesAnswerTheInterfacesOfTheirKind) {
    ComPtr<IAMTimeline> timeline;
    CreateTimeline(IAMTimeline::iid, timeline.PutVoid());
    ComPtr<IAMTimelineObj> group, track, source;
    timeline->CreateEmptyNode(group.Put(), TIMELINE_MAJOR_TYPE_GROUP);
    timeline->CreateEmptyNode(track.Put(), TIMELINE_MAJOR_TYPE_TRACK);
    timeline->CreateEmptyNode(source.Put(), TIMELINE_MAJOR_TYPE_SOURCE);
    EXPECT_TRUE(group.As<IAMTimelineGroup>(IAMTimelineGroup::iid));
    // A group also has to answer as a composition, since AddClipGroup inserts the track through
    // that interface.
    EXPECT_TRUE(group.As<IAMTimelineComp>(IAMTimelineComp::iid));
    EXPECT_FALSE(group.As<IAMTimelineSrc>(IAMTimelineSrc::iid));
    EXPECT_TRUE(track.As<IAMTimelineTrack>(IAMTimelineTrack::iid));
    EXPECT_FALSE(track.As<IAMTimelineGroup>(IAMTimelineGroup::iid));
    EXPECT_TRUE(source.As<IAMTimelineSrc>(IAMTimelineSrc::iid));
    // A track is not a group, a source not a track.
    EXPECT_EQ(timeline->AddGroup(track.Get()), E_INVALIDARG);
    EXPECT_EQ(track.As<IAMTimelineTrack>(IAMTimelineTrack::iid)->SrcAdd(track.Get()), E_INVALIDARG);
    // Starting at -1 shows whether GetGroupCount wrote anything. The track refused above must not
    // be counted, so the one accepted group gives 1.
    LONG count = -1;
    EXPECT_EQ(timeline->AddGroup(group.Get()), S_OK);
    timeline->GetGroupCount(&count);
    EXPECT_EQ(count, 1);
}

TEST(TimelineTest, TimesTheTimelineCannotPlayAreInvalid) {
    ComPtr<IAMTimeline> timeline;
    CreateTimeline(IAMTimeline::iid, timeline.PutVoid());
    ComPtr<IAMTimelineObj> source;
    timeline->CreateEmptyNode(source.Put(), TIMELINE_MAJOR_TYPE_SOURCE);
    auto src = source.As<IAMTimelineSrc>(IAMTimelineSrc::iid);
    // The stop lies before the start here; in the next line the order is right but the start is
    // negative.
    EXPECT_EQ(source->SetStartStop2(1, 0.5), E_INVALIDARG);
    EXPECT_EQ(source->SetStartStop2(-1, 0.5), E_INVALIDARG);
    // NaN compares false with every number, so a plain "stop before start" test would let it
    // through.
    EXPECT_EQ(src->SetMediaTimes2(0, NAN), E_INVALIDARG);
    EXPECT_EQ(src->SetMediaTimes2(2, 3), S_OK);

    std::string movie = TestMoviePath(TestMovie::Avi);
    Built zero, past_end;
    // An empty clip and one that starts behind the end of the movie must both be refused with the
    // same code, whichever step of Build notices.
    EXPECT_EQ(Build(movie, 1.0, 0.0, true, zero), E_INVALIDARG);
    EXPECT_EQ(Build(movie, 10.0, 1.0, true, past_end), E_INVALIDARG);
    Built missing;
    // Any failure code will do for a file that does not exist.
    EXPECT_FALSE(SUCCEEDED(Build("/nonexistent/movie.avi", 0, 1.0, false, missing)));
}

// `first` and `count` are in frames; the test divides them by the movie's rate to get the seconds
// Build takes.
struct ClipCase {
    const char* name;
    TestMovie movie;
    int first, count;
    bool audio;
};

class TimelineWriteTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(TimelineWriteTest, GroupsDeliverExactlyTheClipUncompressed) {
    const ClipCase& c = GetParam();
    const MovieFacts& facts = TestMovieFacts(c.movie);
    double rate = facts.FrameRate();
    Built built;
    ASSERT_EQ(Build(TestMoviePath(c.movie), c.first / rate, c.count / rate, c.audio, built), S_OK);
    // The first frame is part of the name because two cases cut the same movie, at 10 and at 45.
    std::string target = TempFile(TestMovieName(c.movie) + "-" + std::to_string(c.first) + ".avi");
    WriteGroups(built.engine.Get(), c.audio ? 2 : 1, target);
    built.engine->ScrapIt();

    auto file = ReadSavedFile(target);
    EXPECT_EQ(file.video_codec, "rawvideo");
    EXPECT_EQ(file.pixel_format, "bgr24");
    EXPECT_EQ(file.width, facts.width);
    EXPECT_EQ(file.height, facts.height);
    // The rate is compared as the text of a fraction, such as "25/1", so a rate like 30000/1001 is
    // not blurred by rounding.
    EXPECT_EQ(file.frame_rate, std::to_string(facts.fps_num) + "/" + std::to_string(facts.fps_den));
    // Comparing the index pictured in each frame, not just their number, shows lost, repeated and
    // shifted frames. The case "Middle" must read 10, 11, ..., 39.
    EXPECT_EQ(file.frames, FrameRun(c.first, c.count));
    if (c.audio) {
        EXPECT_EQ(file.audio_codec, "pcm_s16le");
        // One frame of tolerance: 30 frames at 25 per second must have 1.2 s of sound, give or
        // take 0.04 s.
        EXPECT_NEAR(file.audio_length_s, c.count / rate, 1 / rate);
        EXPECT_NEAR(file.audio_start_s, file.video_start_s, 1 / rate);
    } else {
        // An empty codec name means that no sound stream was found.
        EXPECT_EQ(file.audio_codec, "");
    }
}

// The label of each case becomes the end of its test name, so labels must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Clips, TimelineWriteTest,
    ::testing::Values(ClipCase{"Middle", TestMovie::Avi, 10, 30, true},
                      ClipCase{"ToTheEnd", TestMovie::Avi, 45, 30, true},
                      ClipCase{"Whole", TestMovie::VideoOnly, 0, 50, false},
                      ClipCase{"Ntsc", TestMovie::Ntsc, 7, 20, false},
                      ClipCase{"ProgramStream", TestMovie::MpegStartOffset, 20, 60, true},
                      ClipCase{"UntimedEnd", TestMovie::MpegUntimedEnd, 140, 10, true},
                      ClipCase{"BFramesEnd", TestMovie::MpegBFrames, 90, 10, true},
                      ClipCase{"AudioFirst", TestMovie::AudioFirst, 1, 48, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A probe's open of a movie serves the render that follows, but never once the file has been
// replaced: the render then reads the new file.
TEST(KeptMovieTest, ServesTheRenderOnlyWhileTheFileIsUnchanged) {
    for (const bool replaced : {false, true}) {
        const std::string source = TempFile(replaced ? "kept-replaced.avi" : "kept-same.avi");
        std::filesystem::copy_file(TestMoviePath(TestMovie::VideoOnly), source,
                                   std::filesystem::copy_options::overwrite_existing);
        // Stays in scope through both the probe and the render of this pass.
        KeepOpenedMovie keep;
        {
            // The detector is released at the end of this block, so the render cannot depend on
            // the probe's own object still being there.
            ComPtr<IMediaDet> detector;
            ASSERT_EQ(CreateMediaDet(detector.Put()), S_OK);
            std::u16string name(source.begin(), source.end());
            BSTR bname = SysAllocString(name.c_str());
            ASSERT_EQ(detector->put_Filename(bname), S_OK);
            SysFreeString(bname);
        }
        const TestMovie now = replaced ? TestMovie::Avi : TestMovie::VideoOnly;
        if (replaced) {
            // The new movie is written beside the old one and renamed over it, so the path changes
            // to another file in one step and the old file is never rewritten in place.
            const std::string next = source + ".next";
            std::filesystem::copy_file(TestMoviePath(now), next);
            std::filesystem::rename(next, source);
        }
        Built built;
        // At 25 frames per second, 0.4 s is frame 10 and a length of 0.4 s is 10 frames.
        ASSERT_EQ(Build(source, 0.4, 0.4, false, built), S_OK);
        const std::string target = source + ".cut.avi";
        WriteGroups(built.engine.Get(), 1, target);
        built.engine->ScrapIt();
        auto file = ReadSavedFile(target);
        // Both movies would give frames 10 to 19, so the frame check alone cannot tell which file
        // was read; the width is compared with the movie now at the path.
        EXPECT_EQ(file.width, TestMovieFacts(now).width) << replaced;
        EXPECT_EQ(file.frames, FrameRun(10, 10)) << replaced;
    }
}

// Movies as other tools make them, each cut in a few places: every saved frame is the one the
// panels show for its number (an empty AVI chunk repeats the frame before), the sound keeps the
// source's rate and lasts as long as the pictures, padded with silence where the source's sound
// ends early.
struct ForeignMovie {
    const char* name;
    // Includes the dot. For a movie with `first_picture` set, MakeForeignMovie passes the rest to
    // ffmpeg as the format name, so it must be one there: "mp4" is, "mkv" is not.
    const char* extension;
    FfmpegMovieRecipe recipe;
    bool own_pictures = true;  ///< frame k shows picture k + first_picture, or the one before a gap
    /// Pictures cut off the front afterwards (ffmpeg -ss, streams copied): an MP4 cut this way
    /// starts mid-GOP and says so in its edit lists.
    int first_picture = 0;
};

// Describes 50 pictures of 176 x 144 with beeping sound; the length of the sound is given
// separately and need not match. At 24000/1001 the pictures last about 2.085 s, the default sound
// 2.0 s.
FfmpegMovieRecipe Foreign(std::vector<std::string> output_args, int fps = 25, int fps_den = 1,
                          double audio_s = 2.0, int audio_rate = 44100) {
    FfmpegMovieRecipe r;
    r.width = 176, r.height = 144, r.fps = fps, r.fps_den = fps_den, r.frames = 50;
    r.audio_s = audio_s, r.audio_rate = audio_rate, r.beeps = true;
    // Pictures come from ffmpeg's second input and sound from its first. The caller's codec and
    // container options follow.
    r.output_args = {"-map", "1:v", "-map", "0:a"};
    r.output_args.insert(r.output_args.end(), output_args.begin(), output_args.end());
    return r;
}

// Two B-frames in a row make the stored order differ from the shown order. This must stay above
// kForeignMovies, whose initializer reads it.
const std::vector<std::string> kX264 = {"-c:v", "libx264", "-preset",  "veryfast",
                                        "-bf",  "2",       "-pix_fmt", "yuv420p"};

// `a` is taken by value, so joining onto kX264 leaves the shared list unchanged.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ForeignMovie WithFrames(ForeignMovie m, int frames) {
    m.recipe.frames = frames;
    // Sound is stretched to match: 150 frames at 25 give 6 s. `fps_den` is left out, so this holds
    // for whole rates only.
    m.recipe.audio_s = frames / double(m.recipe.fps);
    return m;
}

// ffmpeg's AVI writer leaves the second chunk empty with MS-MPEG-4 and sound: frame 1 repeats
// frame 0 there, and every later picture is one frame later than its own index.
ForeignMovie WithGaps(ForeignMovie m, std::vector<int> dropped) {
    // These are picture indices. The test steps back from a dropped picture to the nearest one
    // kept before it, so picture 0 must not be among them.
    m.recipe.dropped = std::move(dropped);
    return m;
}

// Each name ends up in the test name, the cached movie's name and the names of the cuts, so it
// must be unique.
const ForeignMovie kForeignMovies[] = {
    {"TsMpeg2", ".ts",
     Foreign({"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2", "-c:a", "mp2", "-f", "mpegts"})},
    {"TsH264", ".ts", Foreign(Join(kX264, {"-c:a", "aac", "-f", "mpegts"}))},
    {"Mp4Offset", ".mp4",
     Foreign(Join(kX264, {"-c:a", "aac", "-output_ts_offset", "1", "-f", "mp4"}))},
    {"MkvH264", ".mkv", Foreign(Join(kX264, {"-c:a", "aac", "-f", "matroska"}))},
    {"WebmVp8", ".webm",
     Foreign({"-c:v", "libvpx", "-b:v", "1M", "-c:a", "libvorbis", "-f", "webm"})},
    {"Mp4BFrames", ".mp4", Foreign(Join(kX264, {"-c:a", "aac", "-f", "mp4"}))},
    {"Avi23976", ".avi",
     Foreign({"-c:v", "msmpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-f", "avi"}, 24000, 1001),
     false},
    {"AviShortSound", ".avi",
     Foreign({"-c:v", "msmpeg4", "-q:v", "3", "-c:a", "libmp3lame", "-f", "avi"}, 25, 1, 1.0),
     false},
    {"Mov48k", ".mov",
     Foreign({"-c:v", "mjpeg", "-q:v", "3", "-c:a", "pcm_s16le", "-f", "mov"}, 25, 1, 2.0, 48000)},
    {"AviH264", ".avi", Foreign(Join(kX264, {"-c:a", "libmp3lame", "-f", "avi"}))},
    {"Mp4EditList", ".mp4", Foreign(Join(kX264, {"-c:a", "aac", "-f", "mp4"})), true, 13},
    // Frames left out with their neighbours keeping their own times: the rate varies.
    WithGaps({"MkvVariableRate", ".mkv", Foreign(Join(kX264, {"-c:a", "aac", "-f", "matroska"}))},
             {10, 11, 12, 13, 21, 30}),
    {"AviMpeg4BFrames", ".avi",
     Foreign({"-c:v", "mpeg4", "-bf", "2", "-q:v", "3", "-c:a", "libmp3lame", "-f", "avi"})},
    // Longer, with groups of pictures that end on a P-picture as often as on a B-picture:
    // around the keyframes of such a movie frames were repeated and lost.
    WithFrames({"AviMpeg4BFramesLong", ".avi",
                Foreign({"-c:v", "mpeg4", "-bf", "2", "-g", "13", "-q:v", "3", "-c:a", "libmp3lame",
                         "-f", "avi"})},
               150),
    WithFrames({"AviMpeg2BFramesLong", ".avi",
                Foreign({"-c:v", "mpeg2video", "-bf", "2", "-g", "13", "-q:v", "3", "-c:a", "mp2",
                         "-f", "avi"})},
               150),
    {"WebmVp9", ".webm",
     Foreign({"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "1M", "-c:a",
              "libvorbis", "-f", "webm"})},
};

bool MakeForeignMovie(const ForeignMovie& m, const std::string& path) {
    if (m.first_picture == 0) return MakeFfmpegPatternMovie(m.recipe, path);
    const std::string whole = path + ".whole" + m.extension;
    // Picture 13 at 25 per second gives 0.52 s to cut off.
    const double head_s = double(m.first_picture) * m.recipe.fps_den / m.recipe.fps;
    const bool ok =
        MakeFfmpegPatternMovie(m.recipe, whole) &&
        RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-ss", std::to_string(head_s), "-i",
                    whole, "-c", "copy", "-f", m.extension + 1, path});
    // The uncut movie is only a step on the way and goes whether or not the cut worked.
    std::filesystem::remove(whole);
    return ok;
}

// The recipe is not part of the cached name. After changing one, raise the version in the name, or
// a movie made from the old recipe can be picked up.
std::string ForeignMoviePath(const ForeignMovie& m) {
    return CachedFile(std::string("foreign-") + m.name + "-v2" + m.extension,
                      [&m](const std::string& path) { return MakeForeignMovie(m, path); });
}

class ForeignMovieTest : public ::testing::TestWithParam<ForeignMovie> {};

TEST_P(ForeignMovieTest, CutsHoldTheMarkedFramesAndTheirSound) {
    const ForeignMovie& m = GetParam();
    const std::string movie = ForeignMoviePath(m);
    const double rate = double(m.recipe.fps) / m.recipe.fps_den;
    // Number of frames left after the front was cut: 50 - 13 = 37 for "Mp4EditList".
    const int last = m.recipe.frames - m.first_picture;
    const double head_s = m.first_picture / rate;
    // The start, a single frame, the middle and the last nine frames. With 50 frames the last two
    // cuts are 20 to 39 and 41 to 49; with 37 they are 20 to 36 and 28 to 36. Every movie needs
    // more than 20 frames for the third cut to hold any.
    struct Cut {
        int first, count;
    } cuts[] = {{0, 5}, {17, 1}, {20, std::min(20, last - 20)}, {last - 9, 9}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE("frames " + std::to_string(cut.first) + " +" + std::to_string(cut.count));
        Built built;
        ASSERT_EQ(Build(movie, cut.first / rate, cut.count / rate, true, built), S_OK);
        const std::string target =
            TempFile(std::string(m.name) + "-" + std::to_string(cut.first) + ".avi");
        WriteGroups(built.engine.Get(), 2, target);
        built.engine->ScrapIt();
        auto file = ReadSavedFile(target);
        const std::vector<int> shown = ShownFrames(movie, cut.first, cut.count, rate);
        if (m.own_pictures) {
            std::vector<int> pictures;
            for (int k = cut.first; k < cut.first + cut.count; ++k) {
                // Turns a frame number into the picture expected there. In "MkvVariableRate" frame
                // 12 steps back over the dropped 12, 11 and 10 to picture 9.
                int picture = k + m.first_picture;
                while (std::ranges::count(m.recipe.dropped, picture)) --picture;
                pictures.push_back(picture);
            }
            EXPECT_EQ(shown, pictures);
        }
        // Checked for every movie, so those without `own_pictures` are still held to what the
        // panels show.
        EXPECT_EQ(file.frames, shown);
        EXPECT_EQ(file.audio_codec, "pcm_s16le");
        EXPECT_EQ(file.audio_rate, m.recipe.audio_rate);
        // Holds even where the source has no sound left: the last cut of "AviShortSound" starts at
        // 1.64 s, after its 1.0 s of sound, and must still carry 0.36 s.
        EXPECT_NEAR(file.audio_length_s, cut.count / rate, 1 / rate);
        EXPECT_NEAR(file.audio_start_s, file.video_start_s, 1 / rate);
        // The source beeps at each whole second it has sound for.
        std::vector<double> beeps;
        // With nothing cut off the front at 25 frames per second, the beep at second 1 falls on
        // frame 25. The cut 20 to 39 contains it, so it is expected 0.2 s into the saved file.
        for (int second = 0; second < m.recipe.audio_s; ++second) {
            const double at = (second - head_s) * rate;  // in frames of the movie
            // The first frame counts and the one after the last does not; the small margin keeps
            // rounding from moving a beep across either edge.
            if (at >= cut.first - 1e-9 && at < cut.first + cut.count - 1e-9)
                beeps.push_back(second - head_s - cut.first / rate);
        }
        // Must stop the test here, since the loop below indexes both lists by the same count.
        ASSERT_EQ(file.beeps.size(), beeps.size());
        for (size_t i = 0; i < beeps.size(); ++i) EXPECT_NEAR(file.beeps[i], beeps[i], 1 / rate);
        std::filesystem::remove(target);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ForeignMovieTest, ::testing::ValuesIn(kForeignMovies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
