#include "app/process/jobs/named_thread.h"

#include <pthread.h>

#include <system_error>
#include <thread>
#include <utility>

namespace tavrik {

bool start_named_thread(const char* name, std::function<void()> body) {
    try {
        std::thread([name, body = std::move(body)]() mutable {
            pthread_setname_np(pthread_self(), name);
            body();
            body = nullptr;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace tavrik
