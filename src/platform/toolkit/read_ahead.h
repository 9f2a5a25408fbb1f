#pragma once
// A value read on a thread of its own while the program goes on with other work, taken once.
// A read that failed gives nothing: the caller then reads where it would have, so that errors
// are reported where and as they always were.

#include <exception>
#include <functional>
#include <future>
#include <optional>

namespace lrv {

template <class T>
class ReadAhead {
public:
    explicit ReadAhead(std::function<T()> read)
        : m_value(std::async(std::launch::async, std::move(read))) {}

    // Waits for the read; the value once, nothing after a failure or a second time.
    std::optional<T> take() {
        if (!m_value.valid()) {
            return std::nullopt;
        }
        try {
            return m_value.get();
        } catch (const std::exception&) {
            return std::nullopt;  // read again by the caller
        }
    }

private:
    std::future<T> m_value;  // dropping it waits for the read
};

}  // namespace lrv
