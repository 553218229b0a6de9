#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Severities of the engine's log.
enum class LogType { Error, Assert, Warning, Log, Exception };

/// The engine's log. Every message goes to each subscriber on the main thread (messages
/// written on other threads are handed over through the application's dispatcher) and to
/// standard error when its severity reaches the console level.
class Log {
public:
    using Subscriber =
        std::function<void(std::string_view message, std::string_view stackTrace, LogType type)>;

    static void Info(std::string_view message) { Write(LogType::Log, message); }
    static void Warning(std::string_view message) { Write(LogType::Warning, message); }
    static void Error(std::string_view message) { Write(LogType::Error, message); }
    static void Assert(std::string_view message) { Write(LogType::Assert, message); }
    static void Exception(std::string_view message) { Write(LogType::Exception, message); }
    static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

    /// Returns an id for `Unsubscribe`.
    static int Subscribe(Subscriber subscriber);
    static void Unsubscribe(int id);

    /// Console output: `Log` prints everything, `Warning` warnings and worse (the default),
    /// `Error` errors, exceptions and assertions only.
    static void SetConsoleLevel(LogType level);
    static void SetConsoleEnabled(bool enabled);

    static const char* TypeName(LogType type);
};

}  // namespace engine
