// The processor a graph's copy sources share. avimux holds each input's streaming thread
// until its packet is written, and it writes them in time order: the video's and the sound's
// threads take turns, one waking the other for nearly every packet. Kept on one processor,
// each turn is a switch there instead of a wake-up of another processor (a round trip measured
// on a virtual machine: 7 us against 50 us). Private to media/.
#pragma once

#include <gst/gst.h>
#include <sched.h>

#include <atomic>
#include <memory>

namespace media {

class CopyCore : public std::enable_shared_from_this<CopyCore> {
public:
    CopyCore();

    /// Adds the copy source `appsrc`: once two are added, each one's streaming thread keeps to
    /// the shared processor from its first packet until its task stops. Only for a source
    /// whose thread starts no pipeline: threads started from it would keep to the processor
    /// too. The task's enter and leave callbacks become ours (the pad's own only post
    /// stream-status messages, which nothing here reads).
    void Add(GstElement* appsrc);

private:
    static GstPadProbeReturn OnFirstPacket(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static void OnEnter(GstTask* task, GThread* thread, gpointer self);
    static void OnLeave(GstTask* task, GThread* thread, gpointer self);
    void Keep();
    void Release();

    cpu_set_t allowed_;  // the process's processors, given back when a task stops
    std::atomic<int> members_ = 0;
    std::atomic<int> core_ = -1;  // chosen by the first thread to stream
};

}  // namespace media
