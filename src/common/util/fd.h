// A file descriptor that closes itself.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept
    {
        reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { reset(); }

    static Fd open(const std::string& path, int flags, mode_t mode = 0666)
    {
        return Fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    // Keeps errno, so that the reason for a failure outlives the descriptor it happened on.
    void reset(int fd = -1)
    {
        const int error = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
        errno = error;
    }

private:
    int fd_ = -1;
};
