/*
 * Reads Qt resources by paths given without the ":/" prefix, which is added here, so "a/b" is
 * looked up as ":/a/b".
 */
#include "platform/ResourceStore.h"

#include <QDir>
#include <QResource>

namespace {

// isFile() is protected; a directory is no resource.
class FileResource : public QResource {
public:
    using QResource::QResource;
    using QResource::isFile;
};

} // namespace

namespace platform {

std::optional<std::uint32_t> ResourceSize(const std::string& path)
{
    const FileResource res(QString::fromStdString(":/" + path));
    if (!res.isValid() || !res.isFile())
        return std::nullopt;
    // The unpacked size, so it matches the length of what ResourceText returns even for a
    // compressed entry.
    return static_cast<std::uint32_t>(res.uncompressedSize());
}

std::optional<std::string> ResourceText(const std::string& path)
{
    const QResource res(QString::fromStdString(":/" + path));
    if (!res.isValid())
        return std::nullopt;
    const QByteArray bytes = res.uncompressedData();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::vector<std::string> ResourceNames(const std::string& folder)
{
    std::vector<std::string> names;
    // Subfolders are left out, and the names come without the folder; a missing folder gives an
    // empty list.
    for (const QString& name : QDir(QString::fromStdString(":/" + folder)).entryList(QDir::Files))
        names.push_back(name.toStdString());
    return names;
}

std::optional<std::span<const std::uint8_t>> ResourceBytes(const std::string& path)
{
    const QResource res(QString::fromStdString(":/" + path));
    // A compressed entry has no plain bytes to point at; ResourceText unpacks it into a copy
    // instead.
    if (!res.isValid() || res.compressionAlgorithm() != QResource::NoCompression)
        return std::nullopt;
    return std::span<const std::uint8_t>(res.data(), static_cast<std::size_t>(res.size()));
}

} // namespace platform
