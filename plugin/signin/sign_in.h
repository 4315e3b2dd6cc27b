#pragma once
// The browser half of a plugin account's sign-in (OAuth 2 authorization code with PKCE): a
// short-lived HTTP listener on the loopback interface, the authorize address, and the wait
// for the browser's redirect that brings the code.

#include <chrono>
#include <string>

#include "plugin/manifest_reader/raw_manifest.h"
#include "shared/result.h"

namespace tavrik {

// Owns its listening socket; moved, never shared, between threads.
class SignInListener {
public:
    SignInListener(SignInListener&& other) noexcept;
    SignInListener& operator=(SignInListener&& other) noexcept;
    SignInListener(const SignInListener&) = delete;
    SignInListener& operator=(const SignInListener&) = delete;
    ~SignInListener();

    std::string verifier;      // 43 characters
    std::string state;         // 22 characters
    std::string redirect_uri;  // http://127.0.0.1:PORT/callback
    int listener = -1;         // bound to 127.0.0.1, non-blocking

private:
    SignInListener() = default;
    friend Result<SignInListener> listen_for_sign_in();
};

Result<SignInListener> listen_for_sign_in();

std::string authorize_url(const SignInListener& listener, const AccountSpec& account);

// Blocks until the redirect with the right state brings a code, the service says no, the
// time runs out or accepting fails; stray requests get a 404 page. Closes the listener.
Result<std::string> await_sign_in_callback(SignInListener listener, std::chrono::milliseconds timeout);

}  // namespace tavrik
