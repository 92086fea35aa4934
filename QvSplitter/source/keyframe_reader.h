// Reads the keyframes of the open movie once, on a thread of its own, so that opening a long
// film does not wait for its index; the result comes back on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <thread>
#include <vector>

class KeyframeReader : public QObject {
    Q_OBJECT
public:
    explicit KeyframeReader(QObject* parent = nullptr);
    /// Waits for a read still running.
    ~KeyframeReader() override;
    KeyframeReader(const KeyframeReader&) = delete;
    KeyframeReader& operator=(const KeyframeReader&) = delete;

    /// Forgets the keyframes known and starts reading those of `path`.
    void Start(const QString& path);
    /// Whether the read of the current movie has finished (an unreadable movie has none).
    bool Known() const { return known_; }
    /// The keyframes known, ascending; empty until the read has finished.
    const std::vector<int64_t>& Frames() const { return found_.keyframes; }
    /// The keyframes, after waiting for the read if it is still running.
    const std::vector<int64_t>& WaitForFrames();
    /// The frames a copy can end on (empty: any frame), after waiting like WaitForFrames.
    const std::vector<int64_t>& WaitForCopyEnds();

signals:
    /// The keyframes of the current movie are known.
    void Ready();

private:
    void Join();
    void Clear();  // forgets the keyframes known, after the read under way
    /// What one read finds.
    struct Found {
        std::vector<int64_t> keyframes, copy_ends;
    };
    void Deliver(unsigned generation, Found found);

    std::thread thread_;
    unsigned generation_ = 0;  // the current movie's read; older results are dropped
    bool known_ = false;
    Found found_;
    Found result_;  // the worker's copy, for a wait that cannot take the queued one
};
