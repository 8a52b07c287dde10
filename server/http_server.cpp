#include "server/http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "server/http_session.h"

namespace zqc::server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

}  // namespace

// One thread with an io_context and an acceptor of its own on the shared
// port: the system spreads the connections over them, and the handlers of a
// connection never meet another thread, so no strand, lock or wake-up is needed.
struct Worker {
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    asio::steady_timer retry{context};
    tcp::endpoint peer;  ///< the address of the connection being accepted
};

struct HttpServer::Impl {
    Impl(RequestHandler& handlerIn, HttpServerOptions optionsIn, Logger loggerIn)
        : options(std::move(optionsIn)),
          logger(std::move(loggerIn)),
          shared{handlerIn, options, logger, SpoolDirectory(options)} {
        const unsigned count = std::max(1u, options.threads);
        for (unsigned i = 0; i < count; ++i) workers.push_back(std::make_unique<Worker>());
    }

    static std::string SpoolDirectory(const HttpServerOptions& options) {
        if (!options.spoolDirectory.empty()) return options.spoolDirectory;
        std::error_code ignored;
        const auto system = std::filesystem::temp_directory_path(ignored);
        return ignored ? std::string("/tmp") : system.string();
    }

    void Accept(Worker& worker) {
        try {
            worker.acceptor.async_accept(worker.peer, [this, &worker](beast::error_code error, tcp::socket socket) {
                if (error == asio::error::operation_aborted) return;
                if (error) return RetryAccept(worker);
                try {
                    ServeConnection(std::move(socket), worker.peer, shared);
                } catch (const std::exception&) {
                    // Out of memory for one more connection: it is closed, the others go on.
                    beast::error_code ignored;
                    socket.close(ignored);
                }
                Accept(worker);
            });
        } catch (const std::exception&) {
            RetryAccept(worker);
        }
    }

    // Out of descriptors or memory, for example: try again shortly rather than spin.
    void RetryAccept(Worker& worker) {
        try {
            worker.retry.expires_after(std::chrono::milliseconds(50));
            worker.retry.async_wait([this, &worker](beast::error_code error) {
                if (!error) Accept(worker);
            });
        } catch (const std::exception&) {
            // This thread takes no more connections; closing its acceptor
            // sends the new ones to the others.
            beast::error_code ignored;
            worker.acceptor.close(ignored);
        }
    }

    HttpServerOptions options;
    Logger logger;
    Shared shared;
    std::vector<std::unique_ptr<Worker>> workers;
};

HttpServer::HttpServer(RequestHandler& handler, HttpServerOptions options, Logger logger)
    : impl_(std::make_unique<Impl>(handler, std::move(options), std::move(logger))) {}

HttpServer::~HttpServer() = default;

bool HttpServer::Bind(std::string& error) {
    const std::string& host = impl_->options.host;
    const std::string where = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                              std::to_string(impl_->options.port);
    asio::io_context& context = impl_->workers.front()->context;
    beast::error_code code;
    tcp::endpoint endpoint;
    const auto address = asio::ip::make_address(host, code);
    if (!code) {
        endpoint = tcp::endpoint(address, impl_->options.port);
    } else {
        tcp::resolver resolver(context);
        const auto found = resolver.resolve(host, std::to_string(impl_->options.port),
                                            tcp::resolver::passive | tcp::resolver::numeric_service, code);
        if (code || found.empty()) {
            error = "cannot resolve " + host + (code ? ": " + code.message() : std::string());
            return false;
        }
        endpoint = found.begin()->endpoint();
    }
    const auto failed = [&] {
        error = "cannot listen on " + where + ": " + code.message();
        for (auto& worker : impl_->workers) worker->acceptor.close(code);
        return false;
    };
    // A plain socket first: it finds the port taken by anyone, a server of
    // the same user included, which could otherwise join the shared port.
    {
        tcp::acceptor probe(context);
        probe.open(endpoint.protocol(), code);
        if (!code) probe.set_option(asio::socket_base::reuse_address(true), code);
        if (!code) probe.bind(endpoint, code);
        if (code) return failed();
        endpoint.port(probe.local_endpoint().port());
    }
    using ReusePort = asio::detail::socket_option::boolean<SOL_SOCKET, SO_REUSEPORT>;
    for (auto& worker : impl_->workers) {
        auto& acceptor = worker->acceptor;
        acceptor.open(endpoint.protocol(), code);
        if (!code) acceptor.set_option(asio::socket_base::reuse_address(true), code);
        if (!code) acceptor.set_option(ReusePort(true), code);
        if (!code) acceptor.bind(endpoint, code);
        if (!code) acceptor.listen(asio::socket_base::max_listen_connections, code);
        if (code) return failed();
    }
    return true;
}

std::string HttpServer::BoundAddress() const {
    beast::error_code ignored;
    const auto endpoint = impl_->workers.front()->acceptor.local_endpoint(ignored);
    const std::string host = endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                        : endpoint.address().to_string();
    return host + ":" + std::to_string(endpoint.port());
}

void HttpServer::Run(bool stopOnSignals) {
    asio::signal_set signals(impl_->workers.front()->context);
    if (stopOnSignals) {
        signals.add(SIGINT);
        signals.add(SIGTERM);
        signals.async_wait([this](beast::error_code error, int) {
            if (!error) Stop();
        });
    }
    for (auto& worker : impl_->workers) impl_->Accept(*worker);
    // A handler that still throws ends its own work, not the thread.
    const auto run = [](asio::io_context& context) {
        for (;;) {
            try {
                context.run();
                return;
            } catch (const std::exception&) {
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(impl_->workers.size() - 1);
    for (std::size_t i = 1; i < impl_->workers.size(); ++i) {
        pool.emplace_back(run, std::ref(impl_->workers[i]->context));
    }
    run(impl_->workers.front()->context);
    for (std::thread& thread : pool) thread.join();
}

void HttpServer::Stop() {
    for (auto& worker : impl_->workers) worker->context.stop();
}

}  // namespace zqc::server
