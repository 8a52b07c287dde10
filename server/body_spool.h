#pragma once
// A request body written to a spool file as it arrives, so that a body costs
// no memory until the whole of it is there; nothing is reserved from the
// announced length. A Beast body type, with the parser that fills it.

#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/optional.hpp>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/request_body.h"

namespace zqc::server {

struct SpoolBody {
    struct value_type {
        value_type() = default;
        value_type(const value_type&) = delete;
        value_type& operator=(const value_type&) = delete;
        ~value_type() {
            if (fd >= 0) ::close(fd);
        }
        const std::string* directory = nullptr;
        int fd = -1;
        std::uint64_t size = 0;
        int writeError = 0;  ///< errno of a failed spool write, 0 when none failed
    };

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& error) { error = {}; }

        template <class Buffers>
        std::size_t put(const Buffers& buffers, boost::beast::error_code& error) {
            std::size_t written = 0;
            for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers); ++it) {
                const boost::asio::const_buffer piece = *it;
                if (!Write(static_cast<const char*>(piece.data()), piece.size())) {
                    error = boost::beast::error_code(body_.writeError, boost::system::generic_category());
                    return written;
                }
                written += piece.size();
            }
            error = {};
            return written;
        }

        void finish(boost::beast::error_code& error) { error = {}; }

    private:
        bool Write(const char* data, std::size_t size) {
            if (size == 0) return true;
            if (body_.fd < 0) {
                body_.fd = OpenSpoolFile(*body_.directory);
                if (body_.fd < 0) return Failed();
            }
            while (size > 0) {
                const ssize_t count = ::write(body_.fd, data, size);
                if (count < 0 && errno == EINTR) continue;
                if (count <= 0) return Failed();
                data += count;
                size -= static_cast<std::size_t>(count);
                body_.size += static_cast<std::uint64_t>(count);
            }
            return true;
        }
        bool Failed() {
            body_.writeError = errno ? errno : EIO;
            return false;
        }

        value_type& body_;
    };
};

using SpoolParser = boost::beast::http::request_parser<SpoolBody>;

}  // namespace zqc::server
