#pragma once
// A system port for the benchmarks that hands everything to the real one; a benchmark overrides
// what it must see or change (the clock of a pause, the moment a sound starts).

#include "platform/system_port.h"

namespace lrv::bench {

class ForwardingPort : public SystemPort {
public:
    explicit ForwardingPort(SystemPort& real) : m_real(real) {}

    MsgAnswer messageBox(const MessageRequest& request) override {
        return m_real.messageBox(request);
    }
    void runModal(Form& form) override { m_real.runModal(form); }
    bool playSoundFile(const QString& path, int flags) override {
        return m_real.playSoundFile(path, flags);
    }
    void playSoundMemory(std::shared_ptr<const QByteArray> wave, int flags) override {
        m_real.playSoundMemory(std::move(wave), flags);
    }
    void prepareSound(const QByteArray& wave) override { m_real.prepareSound(wave); }
    void openUrl(const QUrl& url) override { m_real.openUrl(url); }
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder, std::function<void()> ended) override {
        return m_real.startProgram(program, arguments, workingFolder, std::move(ended));
    }
    bool isOnline() override { return m_real.isOnline(); }
    bool download(const QString& url, const QString& path) override {
        return m_real.download(url, path);
    }
    double monotonicSeconds() override { return m_real.monotonicSeconds(); }
    QSize screenSizePixels() override { return m_real.screenSizePixels(); }
    void endProgram(int exitCode) override { m_real.endProgram(exitCode); }

protected:
    SystemPort& m_real;
};

}  // namespace lrv::bench
