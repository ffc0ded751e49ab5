// A shared library that the program loads at run time, and unloads with its owner.
#pragma once

#include <memory>
#include <string>

class Library {
public:
    Library() = default;
    // Binds lazily. Nothing is loaded when the dynamic loader cannot open `path`.
    static Library open(const std::string& path);

    explicit operator bool() const { return handle_ != nullptr; }

    // The library's `Function` of that name; nullptr when it has none.
    template <class Function>
    Function* find(const char* name) const
    {
        return reinterpret_cast<Function*>(address(name));
    }

private:
    struct Unload {
        void operator()(void* handle) const;
    };

    void* address(const char* name) const;

    std::unique_ptr<void, Unload> handle_;
};
