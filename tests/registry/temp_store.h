// A private folder for a registry store that a test owns; QV_REGISTRY (or QV_SYSTEM_REGISTRY,
// for a system store) points at it meanwhile.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempStoreFolder {
public:
    explicit TempStoreFolder(const char* variable = "QV_REGISTRY") : variable_(variable) {
        char pattern[] = "/tmp/qv-registry-test-XXXXXX";
        folder_ = mkdtemp(pattern);
        if (const char* old = std::getenv(variable_)) saved_ = old;
        setenv(variable_, StorePath().c_str(), 1);
    }
    TempStoreFolder(const TempStoreFolder&) = delete;
    TempStoreFolder& operator=(const TempStoreFolder&) = delete;
    ~TempStoreFolder() {
        if (saved_.empty())
            unsetenv(variable_);
        else
            setenv(variable_, saved_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& Folder() const { return folder_; }
    std::string StorePath() const { return folder_ + "/store/registry.db"; }

private:
    const char* variable_;
    std::string folder_;
    std::string saved_;
};

/// A system store's place: QV_SYSTEM_REGISTRY names <folder>/store/registry.db, in a folder
/// everyone may enter, as an installation's library folder.
class TempSystemStore : public TempStoreFolder {
public:
    TempSystemStore() : TempStoreFolder("QV_SYSTEM_REGISTRY") { chmod(Folder().c_str(), 0755); }
};
