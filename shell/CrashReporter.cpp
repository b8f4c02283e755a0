#include "shell/CrashReporter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace CrashReporter {
namespace {

// Everything the handler touches is prepared beforehand: it may only use
// async-signal-safe calls.
char g_reportPath[4096];

void writeText(int fd, const char* text)
{
    const ssize_t ignored = ::write(fd, text, std::strlen(text));
    (void)ignored;
}

void onCrash(int signalNumber)
{
    const int fd = ::open(g_reportPath, O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd >= 0) {
        char header[64] = "Orvane crashed with signal ";
        char digits[8];
        int n = signalNumber, i = 0;
        do {
            digits[i++] = char('0' + n % 10);
            n /= 10;
        } while (n > 0 && i < 7);
        size_t length = std::strlen(header);
        while (i > 0)
            header[length++] = digits[--i];
        header[length] = '\0';
        writeText(fd, header);
        writeText(fd, "\n\n");
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
        ::close(fd);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

void install(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return;
    const QString name =
        QStringLiteral("crash-%1-%2.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
            .arg(QCoreApplication::applicationPid());
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
    if (path.size() >= qsizetype(sizeof g_reportPath))
        return;
    std::memcpy(g_reportPath, path.constData(), size_t(path.size()) + 1);
    void* warmUp[1];
    backtrace(warmUp, 1); // loads the unwinder now, not inside the handler
    for (int signalNumber : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signalNumber, onCrash);
}

} // namespace CrashReporter
