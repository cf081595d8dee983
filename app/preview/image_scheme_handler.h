// Serves the preview's "nibbet-asset" and "nibbet-remote" requests. Each
// request is answered at most once and only while the web engine still wants
// it: a stopped request's job is gone, and so is any late answer for it.
#pragma once

#include <QNetworkAccessManager>
#include <QWebEngineUrlSchemeHandler>

#include <chrono>
#include <filesystem>
#include <optional>

class QWebEngineProfile;

namespace agendo::ui {

class ImageSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    static constexpr qint64 remoteSizeLimit = 20 * 1024 * 1024;

    explicit ImageSchemeHandler(QObject* parent = nullptr);

    // Installs a new handler for both served schemes on the profile, which owns it.
    static ImageSchemeHandler* install(QWebEngineProfile& profile);

    void setNotesFolder(std::optional<std::filesystem::path> folder) { notesFolder_ = std::move(folder); }
    const std::optional<std::filesystem::path>& notesFolder() const { return notesFolder_; }
    void setRemoteImagesAllowed(bool allowed) { remoteImagesAllowed_ = allowed; }
    void setRemoteTimeout(std::chrono::milliseconds timeout) { remoteTimeout_ = timeout; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

signals:
    // Every refusal, with the reason; also logged.
    void refused(const QString& message);

private:
    void serveFile(QWebEngineUrlRequestJob* job);
    void fetchRemote(QWebEngineUrlRequestJob* job);
    void fail(QWebEngineUrlRequestJob* job, const QString& message);

    std::optional<std::filesystem::path> notesFolder_;
    bool remoteImagesAllowed_ = false;
    std::chrono::milliseconds remoteTimeout_{30000};
    QNetworkAccessManager network_;
};

}  // namespace agendo::ui
