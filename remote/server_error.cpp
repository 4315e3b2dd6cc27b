#include "remote/server_error.h"

namespace tavrik::remote {

std::string ServerError::text() const {
    switch (kind) {
        case Kind::Unreachable: return "Couldn't reach the server: " + message;
        case Kind::SignedOut:
        case Kind::Answered: return message;
        case Kind::NotServer: return "That doesn't look like a tavrik server (" + message + ").";
    }
    return message;
}

ServerError unreachable(std::string why) { return {ServerError::Kind::Unreachable, std::move(why)}; }
ServerError signed_out(std::string why) { return {ServerError::Kind::SignedOut, std::move(why)}; }
ServerError not_server(std::string why) { return {ServerError::Kind::NotServer, std::move(why)}; }

}  // namespace tavrik::remote
