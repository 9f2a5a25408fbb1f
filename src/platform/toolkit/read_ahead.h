#pragma once
// A value read on a thread of its own while the program goes on with other work, taken once.
// A read that failed gives nothing: the caller then reads where it would have, so that errors
// are reported where and as they always were.

#include <QThread>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace lrv {

template <class T>
class ReadAhead {
public:
    explicit ReadAhead(std::function<T()> read)
        : m_thread(QThread::create([this, read = std::move(read)] {
              try {
                  m_value = read();
              } catch (const std::exception&) {
                  // Read again by the caller.
              }
          })) {
        m_thread->start();
    }
    ~ReadAhead() { m_thread->wait(); }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Waits for the read; the value once, nothing after a failure or a second time.
    std::optional<T> take() {
        m_thread->wait();
        return std::exchange(m_value, std::nullopt);
    }

private:
    std::optional<T> m_value;
    std::unique_ptr<QThread> m_thread;
};

}  // namespace lrv
