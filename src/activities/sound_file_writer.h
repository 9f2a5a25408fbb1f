#pragma once
// The sound files of a study set, written in order on a thread of their own while the launch
// reads the next phrases: the reading does not wait for the disk, nor the disk for the reading.

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lrv {

class SoundFileWriter {
public:
    // A file that could not be written: its path, the reason, and errno of the call that failed.
    struct Failure {
        QString path;
        QString reason;
        int error = 0;
    };

    SoundFileWriter();
    ~SoundFileWriter();  // waits for what was given
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;

    // The files are removed before anything given later is written.
    void remove(QStringList paths);
    // Written whole and flushed, or removed again. After a failure nothing more is written
    // until finish().
    void write(QString path, std::vector<unsigned char> bytes);
    // Waits until everything given is done; the first failure since the last finish().
    std::optional<Failure> finish();

private:
    using Job = std::function<std::optional<Failure>()>;
    void post(Job job);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;  // work or the end for the thread
    std::condition_variable m_done;  // the queue emptied, for finish()
    std::deque<Job> m_jobs;
    bool m_working = false;
    bool m_ending = false;
    std::optional<Failure> m_failure;
    std::thread m_thread;
};

}  // namespace lrv
