// The single-instance lock: an advisory lock on a file in the working folder,
// held while the game runs and dropped by the system if it dies.
#pragma once

#include <string>

namespace sdlgl {

constexpr const char* kInstanceLockFile = "velmora.lock";

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False when another holder has the lock (or the file cannot be made).
    bool Acquire(const std::string& path = kInstanceLockFile);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace sdlgl
