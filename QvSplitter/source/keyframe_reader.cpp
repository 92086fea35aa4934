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
    frames_.clear();
}

void KeyframeReader::Start(const QString& path) {
    Clear();
    const unsigned generation = generation_;
    thread_ = std::thread([this, generation, file = path.toStdString()] {
        std::vector<int64_t> frames;
        if (FAILED(media::ReadKeyframes(file, &frames))) frames.clear();
        result_ = frames;  // read only after a join
        // The reader outlives its thread (the destructor joins), so the call is always taken.
        QMetaObject::invokeMethod(
            this,
            [this, generation, frames = std::move(frames)]() mutable {
                Deliver(generation, std::move(frames));
            },
            Qt::QueuedConnection);
    });
}

const std::vector<int64_t>& KeyframeReader::WaitForFrames() {
    if (!known_ && thread_.joinable()) {
        Join();
        Deliver(generation_, result_);
    }
    return frames_;
}

// The first delivery of the current movie's read wins; the queued one after a wait is a repeat.
void KeyframeReader::Deliver(unsigned generation, std::vector<int64_t> frames) {
    if (generation != generation_ || known_) return;
    frames_ = std::move(frames);
    known_ = true;
    emit Ready();
}
