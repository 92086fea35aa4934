// The timeline and its nodes. A node is a group, a track or a source; it answers the
// interfaces of its kind only. The timeline only records; the render engine builds from it.
#include <cmath>
#include <vector>

#include "com/com_ptr.h"
#include "com/object.h"
#include "media/graph/internal.h"
#include "media/timeline/timeline_plan.h"

namespace media {

// Records an edit as a tree: the timeline holds groups, a group holds tracks and a track holds
// sources. CreateEmptyNode makes a loose node, which SrcAdd, VTrackInsBefore or AddGroup then
// attaches, and Plan flattens the tree into plain values for the render engine. No media file is
// opened here, so a wrong path or range shows up only when the engine builds. Times are checked on
// entry by this function: NaN, infinity and negative starts are refused, while stop equal to start
// passes.
bool ValidTimes(double start, double stop) {
    return std::isfinite(start) && std::isfinite(stop) && start >= 0 && stop >= start;
}

namespace {

// One class serves all three kinds of node. The type is fixed at construction and decides which
// interfaces FindInterface hands out; fields that belong to another kind keep their defaults.
class Node final : public com::Object<IAMTimelineObj, IAMTimelineSrc, IAMTimelineTrack,
                                      IAMTimelineComp, IAMTimelineGroup> {
public:
    explicit Node(TIMELINE_MAJOR_TYPE type) noexcept : Object(nullptr), type_(type) {}

    // IAMTimelineObj
    HRESULT SetStartStop2(double start, double stop) override {
        // Both times are checked before either is stored, so a refused call keeps the old range.
        if (!ValidTimes(start, stop)) return E_INVALIDARG;
        start_ = start;
        stop_ = stop;
        return S_OK;
    }
    HRESULT GetStartStop2(double* start, double* stop) override {
        if (!start || !stop) return E_POINTER;
        *start = start_;
        *stop = stop_;
        return S_OK;
    }
    HRESULT GetTimelineType(TIMELINE_MAJOR_TYPE* type) override {
        if (!type) return E_POINTER;
        *type = type_;
        return S_OK;
    }
    // IAMTimelineSrc
    HRESULT SetMediaTimes2(double start, double stop) override {
        if (!ValidTimes(start, stop)) return E_INVALIDARG;
        media_start_ = start;
        media_stop_ = stop;
        return S_OK;
    }
    HRESULT GetMediaTimes2(double* start, double* stop) override {
        if (!start || !stop) return E_POINTER;
        *start = media_start_;
        *stop = media_stop_;
        return S_OK;
    }
    HRESULT SetMediaName(BSTR name) override {
        // A null name clears the stored one.
        name_ = name ? Utf8(name) : std::string();
        return S_OK;
    }
    HRESULT GetMediaName(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = SysAllocString(Utf16(name_.c_str()).c_str());
        return S_OK;
    }
    // IAMTimelineTrack
    HRESULT SrcAdd(IAMTimelineObj* source) override {
        return Adopt(source, TIMELINE_MAJOR_TYPE_SOURCE);
    }
    HRESULT GetSourcesCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(children_.size());
        return S_OK;
    }
    // IAMTimelineComp
    HRESULT VTrackInsBefore(IAMTimelineObj* track, LONG priority) override {
        // With two tracks, -1 to 2 are accepted: 0 inserts in front, while 2 and -1 both append.
        if (priority < -1 || priority > static_cast<LONG>(children_.size())) return E_INVALIDARG;
        size_t at = priority < 0 ? children_.size() : static_cast<size_t>(priority);
        return Adopt(track, TIMELINE_MAJOR_TYPE_TRACK, at);
    }
    // A group's children are all tracks, so the same count serves.
    HRESULT VTrackGetCount(LONG* count) override { return GetSourcesCount(count); }
    // IAMTimelineGroup
    HRESULT SetMediaTypeForVB(LONG kind) override {
        if (kind != 0 && kind != 1) return E_INVALIDARG;
        kind_ = kind;
        return S_OK;
    }
    HRESULT GetMediaTypeForVB(LONG* kind) override {
        if (!kind) return E_POINTER;
        *kind = kind_;
        // While no kind is set, the caller gets -1 together with the failure code.
        return kind_ < 0 ? E_UNEXPECTED : S_OK;
    }
    HRESULT SetRecompFormatFromSource(IAMTimelineSrc* source) override {
        if (!source) return E_POINTER;
        BSTR name = nullptr;
        HRESULT hr = source->GetMediaName(&name);
        if (FAILED(hr)) return hr;
        // The path is copied now, so renaming the source node later does not change the group. An
        // empty name replaces an earlier path too, and the call then returns E_INVALIDARG.
        recomp_path_ = name ? Utf8(name) : std::string();
        SysFreeString(name);
        return recomp_path_.empty() ? E_INVALIDARG : S_OK;
    }

    /// The group's plan: its clips, track by track.
    GroupPlan GroupOf() const {
        // Clips follow track order, then their order within the track; start times do not sort
        // them. Tracks holding A, B and C, D give A, B, C, D.
        GroupPlan plan{kind_, recomp_path_, {}};
        for (const auto& track : children_)
            for (const auto& clip : track->children_)
                plan.clips.push_back({clip->name_, clip->start_, clip->stop_, clip->media_start_,
                                      clip->media_stop_});
        return plan;
    }
    static Node* Of(IUnknown* object);

protected:
    void* FindInterface(REFIID riid) override {
        if (riid == IAMTimelineObj::iid) return static_cast<IAMTimelineObj*>(this);
        // Must be the Node pointer itself, not one of its interfaces: Of casts the void pointer
        // straight back to Node, and an interface base can lie at another address.
        if (riid == kNodeIid) return this;
        if (type_ == TIMELINE_MAJOR_TYPE_SOURCE && riid == IAMTimelineSrc::iid)
            return static_cast<IAMTimelineSrc*>(this);
        if (type_ == TIMELINE_MAJOR_TYPE_TRACK && riid == IAMTimelineTrack::iid)
            return static_cast<IAMTimelineTrack*>(this);
        if (type_ == TIMELINE_MAJOR_TYPE_GROUP && riid == IAMTimelineComp::iid)
            return static_cast<IAMTimelineComp*>(this);
        if (type_ == TIMELINE_MAJOR_TYPE_GROUP && riid == IAMTimelineGroup::iid)
            return static_cast<IAMTimelineGroup*>(this);
        return nullptr;
    }

private:
    // Known only to Node, so a query for it tells our own nodes from other implementations of the
    // same interfaces.
    static constexpr IID kNodeIid = MakeGuid("3F1D6C31-8B47-4E55-9A0C-51E2B7D40A11");

    // Attaches a child of the wanted type. Groups take only tracks and tracks take only sources,
    // so the tree cannot form a cycle. A node is placed once: placed_ is never cleared, and a
    // second attempt gives E_UNEXPECTED. All checks come before any change.
    HRESULT Adopt(IAMTimelineObj* child, TIMELINE_MAJOR_TYPE want, size_t at = SIZE_MAX) {
        Node* node = Of(child);
        if (!node || node->type_ != want) return E_INVALIDARG;
        if (node->placed_) return E_UNEXPECTED;
        node->placed_ = true;
        // The default SIZE_MAX is cut down to the child count, which means append: with three
        // children it becomes 3.
        at = std::min(at, children_.size());
        children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), ComPtr<Node>(node));
        return S_OK;
    }

    TIMELINE_MAJOR_TYPE type_;
    double start_ = 0, stop_ = 0, media_start_ = 0, media_stop_ = 0;
    std::string name_;
    std::string recomp_path_;
    // Stays -1 until SetMediaTypeForVB, and goes into the plan as it is.
    LONG kind_ = -1;
    bool placed_ = false;
    std::vector<ComPtr<Node>> children_;  // tracks of a group, sources of a track
};

// Gives null for a null object or one that is not a Node; callers answer both with E_INVALIDARG.
// The pointer is borrowed, so whoever keeps it must take a reference, as Adopt does through
// ComPtr.
Node* Node::Of(IUnknown* object) {
    if (!object) return nullptr;
    void* node = nullptr;
    if (FAILED(object->QueryInterface(kNodeIid, &node))) return nullptr;
    static_cast<Node*>(node)->Release();  // the caller holds the node
    return static_cast<Node*>(node);
}

class Timeline final : public com::Object<IAMTimeline, ITimelinePlan> {
public:
    explicit Timeline(IUnknown* outer) noexcept : Object(outer) {}

    HRESULT CreateEmptyNode(IAMTimelineObj** node, TIMELINE_MAJOR_TYPE type) override {
        if (!node) return E_POINTER;
        *node = nullptr;
        // A composite is refused although the enum lists it.
        if (type != TIMELINE_MAJOR_TYPE_GROUP && type != TIMELINE_MAJOR_TYPE_TRACK &&
            type != TIMELINE_MAJOR_TYPE_SOURCE)
            return E_INVALIDARG;
        // No AddRef here, unlike GetGroup: the object is new and the timeline keeps no pointer to
        // it until it is attached.
        auto* made = new Node(type);
        *node = made;
        return S_OK;
    }
    HRESULT AddGroup(IAMTimelineObj* group) override {
        Node* node = Node::Of(group);
        TIMELINE_MAJOR_TYPE type{};
        if (!node || FAILED(node->GetTimelineType(&type)) || type != TIMELINE_MAJOR_TYPE_GROUP)
            return E_INVALIDARG;
        // Groups do not go through Adopt, so placed_ says nothing about them; a repeat is found by
        // comparing pointers.
        for (const auto& g : groups_)
            if (g.Get() == node) return E_INVALIDARG;
        groups_.emplace_back(node);
        return S_OK;
    }
    HRESULT GetGroupCount(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(groups_.size());
        return S_OK;
    }
    HRESULT GetGroup(IAMTimelineObj** group, LONG index) override {
        if (!group) return E_POINTER;
        *group = nullptr;
        // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
        if (index < 0 || index >= static_cast<LONG>(groups_.size())) return E_INVALIDARG;
        *group = groups_[static_cast<size_t>(index)].Get();
        (*group)->AddRef();
        return S_OK;
    }
    std::vector<GroupPlan> Plan() override {
        std::vector<GroupPlan> plan;
        // Entry i is group i, in the order added. The values are copies, so later edits to the
        // nodes do not touch a plan already taken.
        for (const auto& g : groups_) plan.push_back(g->GroupOf());
        return plan;
    }

protected:
    void* FindInterface(REFIID riid) override {
        if (riid == IAMTimeline::iid) return static_cast<IAMTimeline*>(this);
        if (riid == ITimelinePlan::iid) return static_cast<ITimelinePlan*>(this);
        return nullptr;
    }

private:
    std::vector<ComPtr<Node>> groups_;
};

}  // namespace
}  // namespace media

HRESULT CreateTimeline(REFIID riid, void** ppv) {
    return com::CreateObject<media::Timeline>(nullptr, riid, ppv);
}
