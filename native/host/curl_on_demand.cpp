// libcurl, loaded by the host's first HTTP request instead of at process start. With the TLS,
// LDAP and SSH libraries it brings, linking it added about 20 ms to every start and 5 MiB of
// resident pages, for requests that come, if at all, once the interface is up. The HTTP service
// and the updater keep calling the curl_* functions: these definitions stand in for the library's
// and forward to it once loaded. Without the library a request fails to start and says so.
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace {

struct CurlLibrary {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;

    [[nodiscard]] bool complete() const {
        return global_init && easy_init && easy_setopt && easy_perform && easy_getinfo &&
               easy_cleanup && easy_strerror && slist_append && slist_free_all;
    }
};

template <class Function>
void resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
}

/// The library's functions, every one of them or none.
const CurlLibrary& curl_library() {
    static const CurlLibrary loaded = [] {
        CurlLibrary found;
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return found;
        resolve(library, "curl_global_init", found.global_init);
        resolve(library, "curl_easy_init", found.easy_init);
        resolve(library, "curl_easy_setopt", found.easy_setopt);
        resolve(library, "curl_easy_perform", found.easy_perform);
        resolve(library, "curl_easy_getinfo", found.easy_getinfo);
        resolve(library, "curl_easy_cleanup", found.easy_cleanup);
        resolve(library, "curl_easy_strerror", found.easy_strerror);
        resolve(library, "curl_slist_append", found.slist_append);
        resolve(library, "curl_slist_free_all", found.slist_free_all);
        // Initialised here, once, so that callers on several threads never race in it; their own
        // curl_global_init calls only count up. The handle stays open for the process.
        if (!found.complete() || found.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return CurlLibrary{};
        return found;
    }();
    return loaded;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    const CurlLibrary& curl = curl_library();
    return curl.complete() ? curl.global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    const CurlLibrary& curl = curl_library();
    return curl.complete() ? curl.easy_init() : nullptr;
}

// Only reached with a handle, so with the library loaded. The one argument's type follows from
// the option's number range, as libcurl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    va_list arguments;
    va_start(arguments, option);
    CURLcode code = CURLE_OK;
    const auto setopt = curl_library().easy_setopt;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = setopt(handle, option, va_arg(arguments, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        code = setopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        code = setopt(handle, option, va_arg(arguments, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        code = setopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        code = setopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return code;
}

CURLcode curl_easy_perform(CURL* handle) {
    return curl_library().easy_perform(handle);
}

// Every piece of information is written through the one pointer that follows.
CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    va_list arguments;
    va_start(arguments, info);
    void* out = va_arg(arguments, void*);
    va_end(arguments);
    return curl_library().easy_getinfo(handle, info, out);
}

void curl_easy_cleanup(CURL* handle) {
    if (handle != nullptr)
        curl_library().easy_cleanup(handle);
}

const char* curl_easy_strerror(CURLcode code) {
    const CurlLibrary& curl = curl_library();
    return curl.complete() ? curl.easy_strerror(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    const CurlLibrary& curl = curl_library();
    return curl.complete() ? curl.slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (list != nullptr)
        curl_library().slist_free_all(list);
}

}  // extern "C"
