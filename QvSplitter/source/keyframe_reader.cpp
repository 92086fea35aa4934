// The keyframe read on its own thread.
#include "source/keyframe_reader.h"

#include "media/stream_copy/stream_copy.h"

KeyframeReader::KeyframeReader(QObject* parent) : QObject(parent) {}

KeyframeReader::~KeyframeReader() { Join(); }

void KeyframeReader::Join() {
    if (thread_.joinable()) thread_.join();
}

void KeyframeReader::Clear() {
    Join();
    ++generation_;
    known_ = false;
    found_ = {};
}

void KeyframeReader::Start(const QString& path) {
    Clear();
    const unsigned generation = generation_;
    thread_ = std::thread([this, generation, file = path.toStdString()] {
        Found found;
        if (FAILED(media::ReadKeyframes(file, &found.keyframes, &found.copy_ends))) found = {};
        result_ = found;  // read only after a join
        // The reader outlives its thread (the destructor joins), so the call is always taken.
        QMetaObject::invokeMethod(
            this,
            [this, generation, found = std::move(found)]() mutable {
                Deliver(generation, std::move(found));
            },
            Qt::QueuedConnection);
    });
}

const std::vector<int64_t>& KeyframeReader::WaitForFrames() {
    if (!known_ && thread_.joinable()) {
        Join();
        Deliver(generation_, result_);
    }
    return found_.keyframes;
}

const std::vector<int64_t>& KeyframeReader::WaitForCopyEnds() {
    WaitForFrames();
    return found_.copy_ends;
}

// The first delivery of the current movie's read wins; the queued one after a wait is a repeat.
void KeyframeReader::Deliver(unsigned generation, Found found) {
    if (generation != generation_ || known_) return;
    found_ = std::move(found);
    known_ = true;
    emit Ready();
}
