/*
 * A single worker thread, started in the constructor, runs the jobs that remove and write add to a
 * queue, strictly in order. finish blocks until the queue is empty and the worker is idle, then
 * returns the first failure and clears it for the next batch. The destructor sets m_ending, but
 * the worker returns only once the queue is empty, so every job already given still runs or is
 * dropped by the failure rule.
 */
#include "activities/sound_file_writer.h"

#include <QFile>
#include <cerrno>
#include <utility>

namespace lrv {

// m_thread is declared last, so every other member is built before run starts using it.
SoundFileWriter::SoundFileWriter() : m_thread([this] { run(); }) {}

SoundFileWriter::~SoundFileWriter() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SoundFileWriter::remove(QStringList paths) {
    post([paths = std::move(paths)]() -> std::optional<Failure> {
        for (const QString& path : paths) {
            QFile::remove(path);
        }
        return std::nullopt;
    });
}

void SoundFileWriter::write(QString path, std::vector<unsigned char> bytes) {
    post([path = std::move(path), bytes = std::move(bytes)]() -> std::optional<Failure> {
        QFile out(path);
        // Flushed here: a write that only filled the buffer has not reached the disk yet.
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
                qint64(bytes.size()) ||
            !out.flush()) {
            // errno is saved before close and remove can overwrite it.
            const int error = errno;
            Failure failure{path, out.errorString(), error};
            out.close();
            QFile::remove(path);
            return failure;
        }
        return std::nullopt;
    });
}

std::optional<SoundFileWriter::Failure> SoundFileWriter::finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: the last job is taken out of the queue before it runs, and
    // m_working covers that time.
    m_done.wait(lock, [this] { return m_jobs.empty() && !m_working; });
    return std::exchange(m_failure, std::nullopt);
}

void SoundFileWriter::post(Job job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SoundFileWriter::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || !m_jobs.empty(); });
        // The thread only ends once the queue is empty, so work given before destruction still
        // runs.
        if (m_jobs.empty()) {
            return;  // ending, with nothing left to do
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // After a failure the rest is dropped: the launch removes what was written.
        if (!m_failure) {
            m_working = true;
            lock.unlock();
            std::optional<Failure> failure = job();
            job = nullptr;  // its bytes are let go outside the lock
            lock.lock();
            m_working = false;
            if (failure && !m_failure) {
                m_failure = std::move(failure);
            }
        }
        // By this point m_working is false, so finish sees both of its conditions together.
        if (m_jobs.empty()) {
            m_done.notify_all();
        }
    }
}

}  // namespace lrv
