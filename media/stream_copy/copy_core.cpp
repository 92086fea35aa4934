/*
 * Pins the streaming threads of several appsrc elements to one processor. Add() puts a one-shot
 * probe on each source pad; it runs on the streaming thread itself, so it can pin that thread at
 * once and hook the task's enter and leave callbacks for later ones. The first thread to arrive
 * fixes the processor in core_ and the others follow. Each probe or callback owns a Holder, which
 * keeps the CopyCore alive until GStreamer drops it.
 */
#include "media/stream_copy/copy_core.h"

#define GST_CAT_DEFAULT qv_media_debug

#include "media/gst_support.h"

namespace media {
namespace {

using Holder = std::shared_ptr<CopyCore>;

void DeleteHolder(gpointer holder) { delete static_cast<Holder*>(holder); }

}  // namespace

CopyCore::CopyCore() {
    CPU_ZERO(&allowed_);
    if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) CPU_ZERO(&allowed_);
}

void CopyCore::Add(GstElement* appsrc) {
    GstPad* pad = gst_element_get_static_pad(appsrc, "src");
    if (!pad) return;
    ++members_;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, OnFirstPacket, new Holder(shared_from_this()),
                      DeleteHolder);
    gst_object_unref(pad);
}

GstPadProbeReturn CopyCore::OnFirstPacket(GstPad* pad, GstPadProbeInfo*, gpointer holder) {
    CopyCore* me = static_cast<Holder*>(holder)->get();
    // The mask is empty when sched_getaffinity failed, so that case ends here too.
    if (me->members_ < 2 || CPU_COUNT(&me->allowed_) < 2) return GST_PAD_PROBE_REMOVE;
    GST_OBJECT_LOCK(pad);
    // The reference is taken under the pad's lock because the pad may let go of its task
    // meanwhile.
    GstTask* task = GST_PAD_TASK(pad) ? GST_TASK(gst_object_ref(GST_PAD_TASK(pad))) : nullptr;
    GST_OBJECT_UNLOCK(pad);
    if (!task) return GST_PAD_PROBE_REMOVE;
    me->Keep();
    // A restarted task may run on another thread: it keeps to the processor too.
    gst_task_set_enter_callback(task, OnEnter, new Holder(*static_cast<Holder*>(holder)),
                                DeleteHolder);
    gst_task_set_leave_callback(task, OnLeave, new Holder(*static_cast<Holder*>(holder)),
                                DeleteHolder);
    gst_object_unref(task);
    return GST_PAD_PROBE_REMOVE;
}

void CopyCore::OnEnter(GstTask*, GThread*, gpointer holder) {
    static_cast<Holder*>(holder)->get()->Keep();
}

void CopyCore::OnLeave(GstTask*, GThread*, gpointer holder) {
    static_cast<Holder*>(holder)->get()->Release();
}

void CopyCore::Keep() {
    int expected = -1;
    // Only the first caller's processor is stored: a thread on 3 writes 3, and a later one on 5
    // finds 3 and moves there.
    core_.compare_exchange_strong(expected, sched_getcpu());
    const int core = core_;
    if (core < 0 || !CPU_ISSET(core, &allowed_)) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        GST_DEBUG("the copy's streaming thread could not keep to processor %d", core);
}

// The thread goes back to the pool that lends it to other tasks, with all its processors.
void CopyCore::Release() {
    if (CPU_COUNT(&allowed_) > 0) sched_setaffinity(0, sizeof allowed_, &allowed_);
}

}  // namespace media
