// The facts and the opened stream a copy's probe learnt, kept for the copy of the same
// unchanged file while a keeper lives.
#include <mutex>

#include "media/file_stamp.h"
#include "media/stream_copy/stored_probe.h"

namespace media {
namespace {

struct KeptProbe {
    std::string path;
    FileStamp stamp;
    PictureFacts facts;
    std::unique_ptr<StoredVideo> video;  // null once taken
};

std::mutex g_mutex;
int g_keepers = 0;
std::optional<KeptProbe> g_kept;

/// The kept probe of `path` when the file is as it was; locked by the caller.
KeptProbe* FindKept(const std::string& path) {
    if (!g_kept || g_kept->path != path || StampOf(path) != g_kept->stamp) return nullptr;
    return &*g_kept;
}

}  // namespace

void KeepStoredProbe(const std::string& path, const PictureFacts& facts,
                     std::unique_ptr<StoredVideo> video) {
    const std::optional<FileStamp> stamp = StampOf(path);
    std::optional<KeptProbe> dropped;  // closes outside the lock
    std::lock_guard lock(g_mutex);
    dropped = std::exchange(g_kept, std::nullopt);
    if (g_keepers > 0 && stamp) g_kept = KeptProbe{path, *stamp, facts, std::move(video)};
}

std::optional<PictureFacts> KeptStoredFacts(const std::string& path) {
    std::lock_guard lock(g_mutex);
    const KeptProbe* kept = FindKept(path);
    return kept ? std::optional<PictureFacts>(kept->facts) : std::nullopt;
}

std::unique_ptr<StoredVideo> TakeKeptStoredVideo(const std::string& path) {
    std::lock_guard lock(g_mutex);
    KeptProbe* kept = FindKept(path);
    return kept ? std::move(kept->video) : nullptr;
}

void KeepStoredMovieFor(int change) {
    std::optional<KeptProbe> dropped;
    std::lock_guard lock(g_mutex);
    g_keepers += change;
    if (g_keepers <= 0) dropped = std::exchange(g_kept, std::nullopt);
}

}  // namespace media
