#include "common/util/library.h"

#include <dlfcn.h>

Library Library::open(const std::string& path)
{
    Library library;
    library.handle_.reset(::dlopen(path.c_str(), RTLD_LAZY));
    return library;
}

void* Library::address(const char* name) const
{
    return handle_ ? ::dlsym(handle_.get(), name) : nullptr;
}

void Library::Unload::operator()(void* handle) const
{
    ::dlclose(handle);
}
