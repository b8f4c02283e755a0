#pragma once

#include "app/PreviewBank.h"
#include "catalogue/DownLoadModel.h"
#include "session/Session.h"
#include "shell/AppDelegate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The application opened on a bank that is not published, so that its
// editor sees each question as a candidate will. The source's bank is built
// in a throwaway home (the data, caches and preferences folders of this run
// all lie in one temporary folder) and installed as the current subject of
// one local account, which is signed in on the home screen without the
// account service. The launch reaches no service: no catalogue, download or
// update check. The home, and with it everything the run wrote, is removed
// at the end; the user's own home, settings, credentials and running
// instance are never touched.
class Preview {
public:
    // "--preview SOURCE" among the arguments: the source (empty when the
    // option ends the arguments); nothing when no preview is asked for.
    static std::optional<QString> requestedSource(int argc, char** argv);

    // The whole run: the report on standard error, and the window unless the
    // source gave no bank. The exit code.
    static int run(int& argc, char** argv, const QString& source);

    // Makes the throwaway home and points the application's folders at it
    // for as long as the preview lives.
    explicit Preview(QString source);
    ~Preview();
    Preview(const Preview&) = delete;
    Preview& operator=(const Preview&) = delete;

    QString homeFolder() const { return m_home.path(); }
    // "Orvane — 预览：<source's name>".
    QString windowName() const;

    // Builds and installs the source's bank and makes it the preview
    // account's subject; what it says is the report orvane-bank gives.
    PreviewBank::Built build();
    // Signs the preview account in on app: its window opens on the home screen.
    void open(AppDelegate& app);
    // The account's session ends (its bank and store close) and the
    // downloads go: once the window is closed, before the application object.
    void close();

    const std::shared_ptr<Session>& session() const { return m_session; }

private:
    QString m_source;
    QTemporaryDir m_home;
    std::optional<QByteArray> m_previousHome;
    QByteArray m_passphrase;
    std::unique_ptr<DownLoadModel> m_downloads;
    std::shared_ptr<Session> m_session;
};
