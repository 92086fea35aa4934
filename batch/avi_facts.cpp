// What an AVI file's headers and index say of its video, read without decoding anything.
#include "avi_facts.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <optional>

namespace {

constexpr qint64 kChunkHeader = 8;
constexpr qint64 kIndexEntry = 16;
// The last field read starts at byte 32 and takes four, so a header shorter than 36 bytes is
// skipped.
constexpr qint64 kStreamHeaderBytes = 36;  // through dwLength
// A header list of this size or more is not loaded; the video then stays unset and the file is
// refused.
constexpr qint64 kMaxHeaderList = 1 << 20;

struct Chunk {
    QByteArray id;
    qint64 size = 0;
    qint64 data = 0;  // where its data starts
    // Chunks start on even offsets, so an odd size is followed by one pad byte: 5 bytes at 100 put
    // the next chunk at 106.
    qint64 next() const { return data + size + (size & 1); }
};

// Does no bounds check of its own; callers make sure that four bytes exist from `at`.
quint32 U32(const QByteArray& bytes, qint64 at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// On success the file stands at the chunk's data, and ReadAviFacts relies on this to read a list's
// type straight afterwards.
std::optional<Chunk> ChunkAt(QFile& file, qint64 at) {
    if (!file.seek(at)) return std::nullopt;
    const QByteArray header = file.read(kChunkHeader);
    if (header.size() != kChunkHeader) return std::nullopt;
    return Chunk{header.left(4), qint64(U32(header, 4)), at + kChunkHeader};
}

/// The chunks inside a list's data (after its four-byte type), read from `bytes`.
template <typename F>
void ForEachInList(const QByteArray& bytes, F&& visit) {
    for (qint64 at = 4; at + kChunkHeader <= bytes.size();) {
        const qint64 size = U32(bytes, at + 4);
        // A child that runs past the list ends the walk quietly; those before it have already been
        // visited.
        if (at + kChunkHeader + size > bytes.size()) return;
        visit(bytes.mid(at, 4), bytes.mid(at + kChunkHeader, size));
        at += kChunkHeader + size + (size & 1);
    }
}

struct VideoHeader {
    // Stays -1 until a usable video header is found.
    int stream = -1;
    quint32 scale = 0, rate = 0, length = 0;
};

/// The first video stream's header in the 'hdrl' list.
VideoHeader FindVideo(const QByteArray& hdrl) {
    VideoHeader video;
    int stream = 0;
    ForEachInList(hdrl, [&](const QByteArray& id, const QByteArray& list) {
        if (id != "LIST" || !list.startsWith("strl")) return;
        ForEachInList(list, [&](const QByteArray& inner, const QByteArray& strh) {
            if (video.stream >= 0 || inner != "strh" || strh.size() < kStreamHeaderBytes ||
                !strh.startsWith("vids"))
                return;
            video = {stream, U32(strh, 20), U32(strh, 24), U32(strh, 32)};
        });
        // Every stream list counts, video or not, because chunk ids carry this number: audio first
        // and video second gives stream 1, whose ids start with "01".
        ++stream;
    });
    return video;
}

constexpr quint32 kKeyframeFlag = 0x10;

/// The video chunks named in an 'idx1' index ("NNdc" or "NNdb" for stream NN): whether each is
/// flagged a keyframe. Nothing when the index cannot be read.
std::optional<std::vector<bool>> VideoEntries(QFile& file, const Chunk& idx1, int stream) {
    const QByteArray prefix = QByteArray::number(stream).rightJustified(2, '0');
    if (!file.seek(idx1.data)) return std::nullopt;
    const QByteArray entries = file.read(idx1.size);
    if (entries.size() != idx1.size) return std::nullopt;
    std::vector<bool> keyframes;
    // Leftover bytes too few for a whole entry are ignored.
    for (qint64 at = 0; at + kIndexEntry <= entries.size(); at += kIndexEntry) {
        const QByteArray id = entries.mid(at, 4);
        if (id.startsWith(prefix) && (id.endsWith("dc") || id.endsWith("db")))
            keyframes.push_back(U32(entries, at + 4) & kKeyframeFlag);
    }
    return keyframes;
}

AviFacts Fail(const QString& why) {
    AviFacts facts;
    facts.error = why;
    return facts;
}

}  // namespace

AviFacts ReadAviFacts(const QString& path) {
    // Opening a pipe would wait for a writer.
    if (!QFileInfo(path).isFile()) return Fail(QStringLiteral("not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(file.errorString());
    const qint64 end = file.size();
    std::optional<Chunk> riff = ChunkAt(file, 0);
    if (!riff || riff->id != "RIFF" || file.read(4) != "AVI ")
        return Fail(QStringLiteral("not an AVI file"));
    VideoHeader video;
    std::optional<Chunk> idx1;
    bool has_movi = false;
    int riff_parts = 0;
    for (qint64 top = 0; top < end; ++riff_parts) {
        riff = ChunkAt(file, top);
        // The last part's pad byte may be missing: with size 101 at offset 0, next() is 110, and a
        // file of 109 bytes still passes.
        if (!riff || riff->id != "RIFF" || riff->next() > end + (riff->size & 1))
            return Fail(QStringLiteral("the file ends inside its data"));
        for (qint64 at = riff->data + 4; at < riff->data + riff->size;) {
            std::optional<Chunk> chunk = ChunkAt(file, at);
            if (!chunk || chunk->data + chunk->size > end)
                return Fail(QStringLiteral("the file ends inside its data"));
            const QByteArray list_type = chunk->id == "LIST" ? file.read(4) : QByteArray();
            if (list_type == "hdrl" && riff_parts == 0 && chunk->size < kMaxHeaderList) {
                // Reading the type moved the position four bytes on; FindVideo expects the list
                // from its type onwards.
                file.seek(chunk->data);
                video = FindVideo(file.read(chunk->size));
            }
            has_movi |= list_type == "movi";
            if (chunk->id == "idx1" && riff_parts == 0) idx1 = chunk;
            at = chunk->next();
        }
        top = riff->next();
    }
    // The zero checks also protect the division that gives the frame rate.
    if (video.stream < 0 || video.scale == 0 || video.rate == 0)
        return Fail(QStringLiteral("the header describes no video stream"));
    if (!has_movi) return Fail(QStringLiteral("the file holds no movie data"));
    AviFacts facts;
    facts.video_frames = video.length;
    // A rate of 30000 with a scale of 1001 gives about 29.97 frames a second.
    facts.video_rate = double(video.rate) / video.scale;
    // With several RIFF parts the first part's index is not compared with the header, and the
    // keyframes stay empty.
    if (idx1 && riff_parts == 1) {
        std::optional<std::vector<bool>> indexed = VideoEntries(file, *idx1, video.stream);
        // An unreadable index counts as -1, which no header length can equal, so it is reported as
        // a mismatch.
        const qint64 count = indexed ? qint64(indexed->size()) : -1;
        if (count != facts.video_frames)
            return Fail(QStringLiteral("its index holds %1 video frames, its header %2")
                            .arg(count)
                            .arg(facts.video_frames));
        facts.keyframes = std::move(*indexed);
    }
    return facts;
}
