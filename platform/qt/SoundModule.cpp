/*
 * Tries each directory in order for the sound module and returns the output of the first one that
 * loads, has the entry point and accepts this interface. Each failure is noted and the search goes
 * on, so null means that no directory served. The caller owns the returned output.
 */
#include "platform/qt/SoundModule.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSoundModule, "kvarlet.sound", QtWarningMsg)

bool g_loaded = false;

} // namespace

namespace platform {

std::unique_ptr<SoundOutput> LoadSoundOutput(const std::vector<QString>& dirs)
{
    QStringList tried;
    for (const QString& dir : dirs) {
        const QString path = dir + QStringLiteral("/" KVSOUND_FILE);
        if (!QFileInfo::exists(path)) {
            tried << path + QStringLiteral(": missing");
            continue;
        }
        QLibrary library(path); // never unloaded: its destructor leaves it loaded
        if (!library.load()) {
            tried << library.errorString();
            continue;
        }
        // Set before the entry point is checked, so it stays true even if this module is then
        // turned down.
        g_loaded = true;
        const auto entry = reinterpret_cast<SoundModuleEntry>(library.resolve(KVSOUND_ENTRY));
        if (entry == nullptr) {
            tried << path + QStringLiteral(": no " KVSOUND_ENTRY);
            continue;
        }
        // The module is told which interface the program speaks and answers null if it cannot
        // serve it.
        if (SoundOutput* output = entry(kSoundModuleInterface))
            return std::unique_ptr<SoundOutput>(output);
        tried << path + QStringLiteral(": made for another interface");
    }
    // The category's threshold is warning, so the collected reasons show only when its debug
    // output is switched on.
    qCDebug(lcSoundModule) << "no sound module:" << tried.join(QStringLiteral("; "));
    return nullptr;
}

std::vector<QString> DefaultSoundModuleDirs()
{
    std::vector<QString> dirs;
    // The program's own directory is known only once the application object exists; it goes first
    // and so wins over the configured one.
    if (QCoreApplication::instance() != nullptr)
        dirs.push_back(QCoreApplication::applicationDirPath());
    dirs.push_back(QStringLiteral(KVARLET_SOUND_MODULE_DIR));
    return dirs;
}

bool SoundModuleLoaded()
{
    return g_loaded;
}

} // namespace platform
