#pragma once
// The one way a refused action reaches the user: a critical message box with the Russian text
// (lines joined with "\r\n" shown as plain line breaks). Handlers that can fail are connected
// with connectGuarded, so no exception leaves a slot into Qt; the application's notify() only
// catches what slips through. Tests replace the box with a ScopedErrorReporter.

#include <QObject>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace tralvex {

using ErrorReporterFunction = std::function<void(QWidget* parent, const QString& text)>;

// The text of an exception as the user reads it.
QString errorText(const std::exception& error);

// Shows the text in a critical message box titled with the application's name (or calls the
// replacement).
void reportError(QWidget* parent, const QString& text);
void reportError(QWidget* parent, const std::exception& error);

// Replaces the box; an empty function restores it. Returns the previous replacement.
ErrorReporterFunction setErrorReporter(ErrorReporterFunction function);

// Collects the reported texts while it lives (tests).
class ScopedErrorReporter {
public:
    explicit ScopedErrorReporter(std::function<void(const QString&)> sink)
        : previous_(setErrorReporter([sink = std::move(sink)](QWidget*, const QString& text) { sink(text); })) {}
    ~ScopedErrorReporter() { setErrorReporter(std::move(previous_)); }
    ScopedErrorReporter(const ScopedErrorReporter&) = delete;
    ScopedErrorReporter& operator=(const ScopedErrorReporter&) = delete;

private:
    ErrorReporterFunction previous_;
};

// A slot that reports what it throws instead of letting it into Qt. `slot` is a member function
// of receiver or a callable; it gets the signal's arguments when it takes them, none otherwise.
//
// The returned callable takes only arguments the slot accepts (or none): Qt then passes no more
// than that, and never the null stand-in of a private signal's QPrivateSignal argument.
template <class Receiver, class Slot> auto guarded(Receiver* receiver, Slot slot) {
    return [ receiver, slot ]<class... Args>(Args && ... args) requires(
        sizeof...(Args) == 0 || (std::is_member_function_pointer_v<Slot> ? std::is_invocable_v<Slot, Receiver*, Args...>
                                                                         : std::is_invocable_v<Slot, Args...>)) {
        try {
            if constexpr (std::is_member_function_pointer_v<Slot>) {
                if constexpr (std::is_invocable_v<Slot, Receiver*, decltype(args)...>)
                    std::invoke(slot, receiver, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(slot, receiver);
            } else {
                if constexpr (std::is_invocable_v<Slot, decltype(args)...>)
                    std::invoke(slot, std::forward<decltype(args)>(args)...);
                else
                    std::invoke(slot);
            }
        } catch (const std::exception& error) {
            QWidget* parent = nullptr;
            if constexpr (std::is_base_of_v<QWidget, Receiver>)
                parent = receiver->window();
            reportError(parent, error);
        }
    };
}

// QObject::connect through guarded().
template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(sender, signal, receiver, guarded(receiver, std::move(slot)), type);
}

} // namespace tralvex
