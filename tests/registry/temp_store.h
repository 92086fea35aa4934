// A private folder for a registry store that a test owns; QV_REGISTRY points at it meanwhile.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class TempStoreFolder {
public:
    TempStoreFolder() {
        char pattern[] = "/tmp/qv-registry-test-XXXXXX";
        folder_ = mkdtemp(pattern);
        if (const char* old = std::getenv("QV_REGISTRY")) saved_ = old;
        setenv("QV_REGISTRY", StorePath().c_str(), 1);
    }
    TempStoreFolder(const TempStoreFolder&) = delete;
    TempStoreFolder& operator=(const TempStoreFolder&) = delete;
    ~TempStoreFolder() {
        if (saved_.empty())
            unsetenv("QV_REGISTRY");
        else
            setenv("QV_REGISTRY", saved_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& Folder() const { return folder_; }
    std::string StorePath() const { return folder_ + "/store/registry.db"; }

private:
    std::string folder_;
    std::string saved_;
};
